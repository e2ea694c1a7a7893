// Saving is atomic: a process killed in the middle of saving leaves the old or the new file.
#include "ProjectSamples.h"
#include "project/ProjectFile.h"
#include "project/ProjectReader.h"
#include "project/ProjectWriter.h"
#include "support/WithoutRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace ProjectSaveKillTest_cpp {

using namespace pj;

TEST(ProjectSave, WritesFoldersAndReportsFailures) {
    QTemporaryDir dir;
    const ProjectDocument d = pjtest::sampleProject(dir.path());
    const QString file = dir.path() + "/a/b/c/p.pve";
    const SaveOutcome ok = WriteProjectFile(d, file, pjtest::sampleFolders(dir.path()), false);
    ASSERT_TRUE(ok.ok) << ok.error.toStdString();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), WriteProjectBytes(d, pjtest::sampleFolders(dir.path()), false));
    f.close();
    // A folder that cannot be written (as a user meets it, not root): the old file stays and an
    // error comes back.
    const QByteArray old = WriteProjectBytes(d, pjtest::sampleFolders(dir.path()), false);
    EXPECT_TRUE(vetest::RunWithoutRoot(dir.path(), [&] {
        QFile::setPermissions(dir.path() + "/a/b/c", QFile::ReadOwner | QFile::ExeOwner);
        ProjectDocument changed = d;
        changed.settings.totalTime = 1;
        const SaveOutcome fail = WriteProjectFile(changed, file, pjtest::sampleFolders(dir.path()), false);
        QFile::setPermissions(dir.path() + "/a/b/c", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile kept(file);
        const bool same = kept.open(QIODevice::ReadOnly) && kept.readAll() == old;
        if (fail.ok || fail.error.isEmpty() || !same)
            std::fprintf(stderr, "saved: %d, error: \"%s\", the old file kept: %d\n", int(fail.ok),
                         qPrintable(fail.error), int(same));
        return !fail.ok && !fail.error.isEmpty() && same;
    }));
    EXPECT_FALSE(WriteProjectFile(d, QString(), {}, false).ok);
    // A path below a file is no folder.
    EXPECT_FALSE(WriteProjectFile(d, file + "/x.pve", {}, false).ok);
}

TEST(ProjectSave, KilledDuringSaveLeavesOldOrNewFile) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString file = root + "/proj/big.pve";
    // The two versions the child alternates between (built the same way it builds them).
    ProjectDocument docs[2] = {pjtest::largeProject(root, 2000), pjtest::largeProject(root, 2000)};
    docs[1].settings.totalTime = 1;
    docs[1].tracks[0].items.removeLast();
    const QByteArray versions[2] = {WriteProjectBytes(docs[0], pjtest::sampleFolders(root), false),
                                    WriteProjectBytes(docs[1], pjtest::sampleFolders(root), false)};
    ASSERT_NE(versions[0].size(), versions[1].size());
    int sawNew = 0, sawOld = 0;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.start(PROJECT_SAVE_CHILD, {file, root});
        ASSERT_TRUE(child.waitForStarted(10000));
        if (round == 0) {
            // The first round waits for one whole save so that a file exists.
            ASSERT_TRUE(child.waitForReadyRead(60000));
        }
        QThread::msleep(QRandomGenerator::global()->bounded(5, 120));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "round " << round;
        const QByteArray bytes = f.readAll();
        const bool isOld = bytes == versions[0], isNew = bytes == versions[1];
        ASSERT_TRUE(isOld || isNew) << "round " << round << ": " << bytes.size() << " bytes";
        sawOld += isOld;
        sawNew += isNew;
        LoadEnvironment env;
        env.folders = pjtest::sampleFolders(root);
        EXPECT_EQ(ReadProjectFile(file, env).status, LoadStatus::Loaded);
    }
    EXPECT_EQ(sawOld + sawNew, 25);
}

// A never-saved project gets a new file: killed at any moment, the folder holds only whole
// projects, and a name that is taken is never written over.
TEST(ProjectSave, KilledDuringAFirstSaveLeavesNoPartialFile) {
    QTemporaryDir dir;
    const QString root = dir.path();
    QDir().mkpath(root + "/saves");
    const QByteArray whole =
        WriteProjectBytes(pjtest::largeProject(root, 2000), pjtest::sampleFolders(root), false);
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.start(PROJECT_SAVE_CHILD, {QStringLiteral("%1/saves/r%2").arg(root).arg(round), root, "new"});
        ASSERT_TRUE(child.waitForStarted(10000));
        if (round == 0) // the first round waits for one whole save
            ASSERT_TRUE(child.waitForReadyRead(60000));
        QThread::msleep(QRandomGenerator::global()->bounded(5, 120));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
    }
    const QDir saves(root + "/saves");
    int projects = 0;
    for (const QString& name : saves.entryList(QDir::Files | QDir::Hidden)) {
        ASSERT_TRUE(name.endsWith(".pve")) << "a temporary file left behind: " << name.toStdString();
        QFile f(saves.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), whole) << name.toStdString();
        ++projects;
    }
    EXPECT_GT(projects, 0);

    // A taken name: refused, and the file there is untouched.
    const QString taken = saves.filePath("taken.pve");
    QFile t(taken);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("mine");
    t.close();
    EXPECT_FALSE(WriteProjectBytesToFile(whole, taken, SaveTarget::NewOnly).ok);
    QFile back(taken);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("mine"));
}

} // namespace ProjectSaveKillTest_cpp
