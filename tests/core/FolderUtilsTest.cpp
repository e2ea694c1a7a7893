#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/time.h>
#include <unistd.h>

namespace FolderUtilsTest_cpp {

namespace {

void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Restores an environment variable when it goes out of scope.
class EnvGuard {
public:
    EnvGuard(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~EnvGuard() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace

TEST(FolderUtils, DeleteFolderRemovesTheTreeButNeverFollowsLinks) {
    QTemporaryDir root;
    const QString outside = root.filePath("outside");
    touch(outside + "/keep.txt");
    const QString work = root.filePath("work");
    touch(work + "/a.txt");
    touch(work + "/.hidden");
    touch(work + "/sub/deeper/b.mp4");
    ASSERT_TRUE(QFile::link(outside, work + "/sub/link-to-outside"));
    ASSERT_TRUE(QFile::link(outside + "/keep.txt", work + "/file-link"));

    DeleteFolder(work);
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(QFileInfo::exists(outside + "/keep.txt"));

    const QString tree = root.filePath("tree");
    touch(tree + "/x/y/z.txt");
    DeleteFolderTree(tree);
    EXPECT_FALSE(QFileInfo::exists(tree));
    DeleteFolder(root.filePath("never-made")); // nothing happens
}

TEST(FolderUtils, ClearFolderContentsKeepsTheFolder) {
    QTemporaryDir root;
    touch(root.filePath("c/one.txt"));
    touch(root.filePath("c/two/three.txt"));
    ClearFolderContents(root.filePath("c"));
    EXPECT_TRUE(QFileInfo(root.filePath("c")).isDir());
    EXPECT_TRUE(QDir(root.filePath("c")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

TEST(FolderUtils, AnEmptyPathDeletesNothing) {
    QTemporaryDir root;
    touch(root.filePath("stay.txt"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));
    DeleteFolder(QString());
    ClearFolderContents(QString());
    DeleteFolder(QStringLiteral(" "));
    QDir::setCurrent(before);
    EXPECT_TRUE(QFileInfo::exists(root.filePath("stay.txt")));
}

TEST(FolderUtils, FindsAFileDepthFirstIgnoringCase) {
    QTemporaryDir root;
    touch(root.filePath("pack/a/b/Config.JSON"));
    touch(root.filePath("pack/other.txt"));
    EXPECT_EQ(FindFileRecursive(root.filePath("pack"), "config.json"),
              QFileInfo(root.filePath("pack/a/b/Config.JSON")).absoluteFilePath());
    EXPECT_EQ(FindFileRecursive(root.filePath("pack"), "missing.json"), "");
    EXPECT_EQ(FindFileRecursive(root.filePath("nope"), "other.txt"), "");
    EXPECT_EQ(FindFileRecursive(root.filePath("pack"), ""), "");
    EXPECT_EQ(FindFileRecursive("", "other.txt"), "");
    // A link back up the tree does not make the search loop.
    ASSERT_TRUE(QFile::link(root.filePath("pack"), root.filePath("pack/a/loop")));
    EXPECT_EQ(FindFileRecursive(root.filePath("pack"), "nothing-here"), "");
}

TEST(FolderUtils, WritableFolderIsCreatedAndLeftClean) {
    QTemporaryDir root;
    const QString folder = root.filePath("new/out");
    EXPECT_TRUE(IsFolderWritable(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QDir(folder).isEmpty());
    touch(root.filePath("plain-file"));
    EXPECT_FALSE(IsFolderWritable(root.filePath("plain-file/sub")));
    EXPECT_FALSE(IsFolderWritable(QString()));
}

TEST(FolderUtils, TempFoldersArePrivateAndUnique) {
    QTemporaryDir tmp;
    EnvGuard env("TMPDIR", QFile::encodeName(tmp.path()));
    const QString a = GetTempFolder();
    const QString b = GetTempFolder();
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith('/'));
    EXPECT_TRUE(QFileInfo(a).fileName().isEmpty() && QDir(a).dirName().startsWith("gs_"));
    EXPECT_EQ(QFileInfo(QDir(a).absolutePath()).path(), QDir(tmp.path()).absolutePath());
}

// The folders this process made stay held: the start-up sweep of another run removes only what
// no live process holds (here, a folder left as a killed run leaves it), and nothing that is not
// a work folder's name.
TEST(FolderUtils, TheSweepRemovesOnlyUnheldWorkFolders) {
    QTemporaryDir tmp;
    EnvGuard env("TMPDIR", QFile::encodeName(tmp.path()));
    const QString mine = GetTempFolder();
    ASSERT_FALSE(mine.isEmpty());
    touch(mine + "inside.png");
    ASSERT_TRUE(QDir(tmp.path()).mkpath("gs_Qw12Er/sub"));
    touch(tmp.filePath("gs_Qw12Er/sub/caption.png"));
    ASSERT_TRUE(QDir(tmp.path()).mkpath("gs_too_long_name"));
    ASSERT_TRUE(QFile::link(tmp.filePath("gs_too_long_name"), tmp.filePath("gs_Lk34Mn")));
    EXPECT_EQ(RemoveUnheldWorkFolders(tmp.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath("gs_Qw12Er")));
    EXPECT_TRUE(QFileInfo::exists(mine + "inside.png"));
    EXPECT_TRUE(QFileInfo(tmp.filePath("gs_too_long_name")).isDir());
    EXPECT_TRUE(QFileInfo(tmp.filePath("gs_Lk34Mn")).isSymLink());
    // No half-made folder is left under the name the sweep never looks at.
    EXPECT_TRUE(QDir(tmp.path()).entryList({"gsnew_*"}, QDir::AllEntries | QDir::Hidden).isEmpty());

    // The work folder, removed (as the close does) and needed again, is made again held.
    const QString savedWork = g_strTempWorkDir;
    g_strTempWorkDir.clear();
    const QString work = GetTempWorkDir();
    ASSERT_FALSE(work.isEmpty());
    ASSERT_TRUE(QDir(work).removeRecursively());
    EXPECT_EQ(GetTempWorkDir(), work);
    EXPECT_TRUE(QFileInfo(work).isDir());
    EXPECT_EQ(RemoveUnheldWorkFolders(tmp.path()), 0);
    EXPECT_TRUE(QFileInfo(work).isDir());
    g_strTempWorkDir = savedWork;
}

// A run killed between making its folder and renaming it leaves an empty "gsnew_" folder: the
// sweep removes it once it is a minute old and nobody holds it, never one a run is making now,
// one with anything inside, or one a live run holds.
TEST(FolderUtils, TheSweepRemovesInterimFoldersAKilledRunLeft) {
    QTemporaryDir tmp;
    const auto make = [&](const char* name, bool old) {
        const QString path = tmp.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QDir().mkpath(path));
        if (old) {
            const struct timeval twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
            EXPECT_EQ(::utimes(QFile::encodeName(path).constData(), twoMinutesAgo), 0);
        }
        return path;
    };
    const QString left = make("gsnew_Ab12Cd", true);
    const QString justMade = make("gsnew_Ef34Gh", false);
    const QString withInside = make("gsnew_Ij56Kl", false);
    touch(withInside + "/keep.txt");
    make("gsnew_Ij56Kl", true);
    const QString held = make("gsnew_Mn78Op", true);
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const QString notOurs = make("gsnew_too_long", true);

    EXPECT_EQ(RemoveUnheldWorkFolders(tmp.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(left));
    for (const QString& kept : {justMade, withInside, held, notOurs})
        EXPECT_TRUE(QFileInfo(kept).isDir()) << kept.toStdString();
    EXPECT_TRUE(QFileInfo::exists(withInside + "/keep.txt"));
    ::close(fd);
}

TEST(FolderUtils, WorkFolderNeverFallsBackToTheSharedTempFolder) {
    QTemporaryDir tmp;
    const QString notAFolder = tmp.filePath("file-not-folder");
    touch(notAFolder);
    g_strTempWorkDir.clear();
    {
        EnvGuard env("TMPDIR", QFile::encodeName(notAFolder));
        EXPECT_EQ(GetTempWorkDir(), "");
        EXPECT_EQ(g_strTempWorkDir, "");
        DeleteFolder(g_strTempWorkDir); // the shutdown step: must touch nothing
        EXPECT_TRUE(QFileInfo::exists(notAFolder));
    }
    EnvGuard env("TMPDIR", QFile::encodeName(tmp.path()));
    const QString work = GetTempWorkDir();
    ASSERT_FALSE(work.isEmpty());
    EXPECT_EQ(GetTempWorkDir(), work) << "kept for the run";
    DeleteFolder(work);
    EXPECT_EQ(GetTempWorkDir(), work);
    EXPECT_TRUE(QFileInfo(work).isDir()) << "re-created when missing";
    DeleteFolder(work);
    g_strTempWorkDir.clear();
}

TEST(FolderUtils, ConfigFolderFollowsTheLanguageFile) {
    QTemporaryDir root;
    const QString appData = root.filePath("appdata");
    EXPECT_EQ(GetConfigDir(appData + "/", QString()), appData + "/Tollbay/Osprel Editor/");
    EXPECT_TRUE(QFileInfo(appData + "/Tollbay/Osprel Editor").isDir());

    const QString lang = root.filePath("English.ini");
    {
        QFile f(lang);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[msgMain]\r\nstrConfigPath=\\Tollbay\\Osprel Editor EN\\\r\n");
    }
    EXPECT_EQ(GetConfigDir(appData, lang), appData + "/Tollbay/Osprel Editor EN/");
    EXPECT_TRUE(QFileInfo(appData + "/Tollbay/Osprel Editor EN").isDir());
}

} // namespace FolderUtilsTest_cpp
