// The temporary files of the program's writes: a mark of their own, short whatever the target's
// name, and a start-up sweep that takes only what a killed write left.
#include "core/WriteTempNames.h"
#include "core/NewFileWrite.h"
#include "core/WholeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace WriteTempNamesTest_cpp {

namespace {

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("the user's");
}

QStringList filesIn(const QString& dir) {
    QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

} // namespace

// Short enough for any target, whole UTF-8 characters, and told apart from every user's name.
TEST(WriteTempNames, TheNameIsMarkedAndShortWhateverTheTarget) {
    const QByteArray chinese = QString(85, QChar(0x65C5)).toUtf8(); // 85 × 3 = 255 bytes
    for (const QByteArray& target : {QByteArray("Trip.pve"), QByteArray(255, 'n'), chinese}) {
        const QByteArray name = WriteTempName(target, "Ab12Cd");
        EXPECT_LE(name.size(), 255) << target.size();
        EXPECT_TRUE(name.startsWith('.' + target.left(10))) << name.constData();
        EXPECT_TRUE(name.endsWith(".vtmp-Ab12Cd")) << name.constData();
        EXPECT_EQ(QString::fromUtf8(name).toUtf8(), name) << "cut on a whole character";
        EXPECT_TRUE(IsWriteTempName(name)) << name.constData();
    }
    for (const char* user :
         {"Trip.pve.backup", "Trip.pve.201612", "x.pve.orig01", "Setting_UTF8.ini.before",
          "mylist.json.backup", "Trip.pve.AbC123", ".Trip.pve.AbC123", "Trip.pve.vtmp-Ab12Cd",
          ".Trip.pve.vtmp-Ab12C", ".Trip.pve.vtmp-Ab_2Cd", ".Trip.pve.vtmp-Ab12Cd.partial", ".vtmp-Ab12Cd"})
        EXPECT_FALSE(IsWriteTempName(user)) << user;
}

// The sweep at start takes the marked files of killed writes and nothing of the user's, however
// much it looks like a copy; a link or a folder of a marked name stays.
TEST(WriteTempNames, TheSweepTakesOnlyMarkedFiles) {
    QTemporaryDir dir;
    const QStringList users = {"Trip.pve",
                               "Trip.pve.backup",
                               "Trip.pve.201612",
                               "x.pve.orig01",
                               "Setting_UTF8.ini.before",
                               "mylist.json.backup",
                               "Trip.pve.AbC123",
                               "notes.txt.AbC123",
                               ".Trip.pve.AbC123",
                               "Trip.pve.vtmp-Ab12Cd",
                               ".hidden"};
    for (const QString& name : users)
        touch(dir.filePath(name));
    const QString ours = dir.filePath(".Trip.pve.vtmp-x1Y2z3"),
                  ours2 = dir.filePath(".Setting_UTF8.in.vtmp-AbC123");
    touch(ours);
    touch(ours2);
    ASSERT_TRUE(QDir(dir.path()).mkdir(".Folder.vtmp-AbC123"));
    ASSERT_TRUE(QFile::link(dir.filePath("Trip.pve"), dir.filePath(".Link.pve.vtmp-AbC123")));

    EXPECT_EQ(RemoveStaleWriteTemps(dir.path()), 2);
    QStringList expected = users;
    expected << ".Link.pve.vtmp-AbC123";
    expected.sort();
    EXPECT_EQ(filesIn(dir.path()), expected);
    EXPECT_TRUE(QFileInfo(dir.filePath(".Folder.vtmp-AbC123")).isDir());
}

// A name of 255 bytes (the most a name may have) is written and replaced, and a new file of that
// length is made, with nothing left beside it.
TEST(WriteTempNames, TheLongestNamesAreWritten) {
    QTemporaryDir dir;
    const QString chinese = QString(81, QChar(0x65C5)) + ".pve"; // 243 + 4 bytes
    for (const QString& name : {QString(251, u'n') + ".pve", chinese}) {
        const QString path = dir.filePath(name);
        ASSERT_TRUE(WriteFileWhole(path, "first")) << name.size();
        const FileWriteOutcome again = WriteFileWhole(path, "second");
        EXPECT_TRUE(again) << again.error.toStdString();
        EXPECT_EQ(filesIn(dir.path()), QStringList({name}));
        QFile::remove(path);
        QString error;
        EXPECT_TRUE(WriteNewFileAtomic(path, "new", &error)) << error.toStdString();
        EXPECT_EQ(filesIn(dir.path()), QStringList({name}));
        QFile::remove(path);
    }
}

// Not a case of its own: the write that AKilledWritesLeftoverGoes kills midway in a child process.
TEST(WriteTempNames, ChildWriteToBeKilled) {
    const QByteArray target = qgetenv("VANTELO_WRITE_TO_KILL");
    if (target.isEmpty())
        GTEST_SKIP() << "run by AKilledWritesLeftoverGoes";
    // Enough that writing and syncing it last far longer than the parent takes to see the file
    // and kill the writer: the kill comes while the file is under way, before it takes its name.
    WriteFileWhole(QFile::decodeName(target), QByteArray(qsizetype(128) << 20, 'x'));
}

// A write killed midway leaves its temporary file: held by the living writer, the sweep leaves it
// alone; once the writer is gone, the sweep removes it, and the old file is as it was.
TEST(WriteTempNames, AKilledWritesLeftoverGoes) {
    QTemporaryDir dir;
    const QString target = dir.filePath("Trip.pve");
    touch(target);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VANTELO_WRITE_TO_KILL", target);
    env.insert("ASAN_OPTIONS", "detect_leaks=0:allocator_may_return_null=1");
    child.setProcessEnvironment(env);
    child.start(QFileInfo("/proc/self/exe").symLinkTarget(),
                {"--gtest_filter=WriteTempNames.ChildWriteToBeKilled"});
    ASSERT_TRUE(child.waitForStarted(10000));
    QString leftover;
    for (int i = 0; i < 6000 && leftover.isEmpty(); ++i) { // a hang guard, not a speed goal
        for (const QString& name : filesIn(dir.path()))
            if (name != "Trip.pve" && QFileInfo(dir.filePath(name)).size() > 0)
                leftover = name;
        if (leftover.isEmpty())
            QThread::msleep(10);
    }
    ASSERT_FALSE(leftover.isEmpty()) << "the child wrote nothing";
    EXPECT_TRUE(leftover.startsWith(".Trip.pve.vtmp-")) << leftover.toStdString();
    EXPECT_EQ(RemoveStaleWriteTemps(dir.path()), 0) << "a running write keeps its file";
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(leftover))) << "the kill left it";
    EXPECT_EQ(RemoveStaleWriteTemps(dir.path()), 1);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"Trip.pve"}));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the user's"));
}

} // namespace WriteTempNamesTest_cpp
