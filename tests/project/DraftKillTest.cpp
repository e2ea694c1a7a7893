// A process killed at any moment while it writes drafts leaves a draft that Info.ini names and
// that loads whole; the project file is never touched.
#include "ProjectSamples.h"
#include "project/DraftSaver.h"
#include "project/ProjectReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace DraftKillTest_cpp {

TEST(DraftKill, KilledWhileDraftingLeavesALoadableDraft) {
    QTemporaryDir dir;
    const QString root = dir.path();
    const QString drafts = root + "/Draft/";
    QDir().mkpath(drafts);
    const QString project = root + "/Trip.pve";
    QFile p(project);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write("{\"TimeLine\":[]}");
    p.close();
    const int items = int(pjtest::largeProject(root, 2000).tracks.value(0).items.size());
    for (int round = 0; round < 20; ++round) {
        QProcess child;
        child.start(PROJECT_DRAFT_CHILD, {drafts, root, project});
        ASSERT_TRUE(child.waitForStarted(10000));
        if (round == 0) {
            // The first round waits for one whole draft so that one exists.
            ASSERT_TRUE(child.waitForReadyRead(60000));
        }
        QThread::msleep(QRandomGenerator::global()->bounded(5, 150));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        pj::DraftRecord record;
        ASSERT_TRUE(pj::ReadDraftInfo(drafts, record)) << "round " << round;
        EXPECT_EQ(record.projectFile, project);
        ASSERT_FALSE(record.draftFile.isEmpty()) << "round " << round;
        pj::LoadEnvironment env;
        env.folders = pjtest::sampleFolders(root);
        const pj::LoadResult r = pj::ReadProjectFile(record.draftFile, env);
        ASSERT_EQ(r.status, pj::LoadStatus::Loaded) << "round " << round;
        EXPECT_EQ(r.doc.tracks.value(0).items.size(), items);
        EXPECT_LE(QDir(drafts).entryList({"*.pve"}, QDir::Files).size(), 2) << "round " << round;
    }
    QFile back(project);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("{\"TimeLine\":[]}"));
}

} // namespace DraftKillTest_cpp
