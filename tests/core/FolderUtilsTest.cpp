#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/time.h>
#include <sys/wait.h>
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

TEST(FolderUtils, TempFoldersArePrivateMarkedAndUnique) {
    QTemporaryDir tmp;
    EnvGuard env("TMPDIR", QFile::encodeName(tmp.path()));
    const QString a = GetTempFolder();
    const QString b = GetTempFolder();
    ASSERT_FALSE(a.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.endsWith('/'));
    EXPECT_TRUE(QDir(a).dirName().startsWith(".vantelo-work-")) << a.toStdString();
    EXPECT_EQ(QFileInfo(QDir(a).absolutePath()).path(), QDir(tmp.path()).absolutePath());
    EXPECT_TRUE(QFileInfo(a + ".vantelo-work-mark").isFile());
    EXPECT_TRUE(IsProvenWorkFolder(a));
    EXPECT_TRUE(IsProvenWorkFolder(b));
    EXPECT_EQ(QFileInfo(a).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0) << "private";
}

// A work folder of a run that was killed: made by a child process through the program's own
// routine, a drawn caption and a subfolder written into it, then the child killed.
QString killedRunsFolder() {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const QByteArray folder = QFile::encodeName(GetTempFolder());
        QDir().mkpath(QFile::decodeName(folder) + "VoiceToText");
        QFile caption(QFile::decodeName(folder) + "text_1_0_big.png");
        if (caption.open(QIODevice::WriteOnly))
            caption.write("a drawn caption");
        caption.close();
        const QByteArray line = folder + '\n';
        if (::write(pipeFds[1], line.constData(), size_t(line.size())) != line.size())
            ::_exit(2);
        for (;;)
            ::pause();
    }
    ::close(pipeFds[1]);
    QByteArray line;
    char c = 0;
    while (::read(pipeFds[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(pipeFds[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return QFile::decodeName(line);
}

// The sweep takes a folder only when the program can prove it made it and no live run holds it:
// its own hidden name, a real folder of this user, the mark written for that very folder. Every
// look-alike stays with all it holds.
TEST(FolderUtils, TheSweepRemovesOnlyWorkFoldersItCanProveAndNobodyHolds) {
    QTemporaryDir tmp;
    EnvGuard env("TMPDIR", QFile::encodeName(tmp.path()));
    const QString mine = GetTempFolder(); // held by this process, as a live editor holds its own
    ASSERT_FALSE(mine.isEmpty());
    touch(mine + "inside.png");
    const QString killed = killedRunsFolder();
    ASSERT_TRUE(IsProvenWorkFolder(killed)) << killed.toStdString();

    // A real mark of the killed run's kind, to copy into the look-alikes.
    QFile markFile(killed + ".vantelo-work-mark");
    ASSERT_TRUE(markFile.open(QIODevice::ReadOnly));
    const QByteArray killedMark = markFile.readAll();
    markFile.close();
    const QString killedName = QDir(killed).dirName();
    const auto put = [&](const QString& folder, const QByteArray& mark) {
        touch(tmp.filePath(folder + "/user file.txt"));
        if (!mark.isNull()) {
            QFile f(tmp.filePath(folder + "/.vantelo-work-mark"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(mark);
        }
    };
    const auto markFor = [&](const char* random) {
        return QByteArray(killedMark).replace(killedName.right(6).toLatin1(), random);
    };
    put("gs_Qw12Er", {});                     // an old-style name, a user's or another program's
    put(".vantelo-work-Ab12Cd", {});          // our name, no mark
    put(".vantelo-work-Ef34Gh", killedMark);  // a mark copied from another folder
    put(".vantelo-work-Ij56Kl", "something"); // a file of that name that is no mark
    put(".vantelo-work-too-long", markFor("too-long"));
    put("users-folder", markFor("Mn78Op")); // reached through a link of our name
    ASSERT_TRUE(QFile::link(tmp.filePath("users-folder"), tmp.filePath(".vantelo-work-Mn78Op")));
    // A folder with a proper mark whose mark is a link to one elsewhere.
    touch(tmp.filePath(".vantelo-work-Lk90Zz/user file.txt"));
    put("elsewhere", markFor("Lk90Zz"));
    ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere/.vantelo-work-mark"),
                            tmp.filePath(".vantelo-work-Lk90Zz/.vantelo-work-mark")));
    const QStringList lookAlikes = {"gs_Qw12Er",
                                    ".vantelo-work-Ab12Cd",
                                    ".vantelo-work-Ef34Gh",
                                    ".vantelo-work-Ij56Kl",
                                    ".vantelo-work-too-long",
                                    "users-folder",
                                    ".vantelo-work-Lk90Zz",
                                    "elsewhere"};

    EXPECT_EQ(RemoveUnheldWorkFolders(tmp.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(killed)) << "the killed run's folder goes, with what it held";
    EXPECT_TRUE(QFileInfo::exists(mine + "inside.png")) << "a live run holds its own";
    for (const QString& folder : lookAlikes)
        EXPECT_TRUE(QFileInfo::exists(tmp.filePath(folder + "/user file.txt"))) << folder.toStdString();
    EXPECT_TRUE(QFileInfo(tmp.filePath(".vantelo-work-Mn78Op")).isSymLink());
    // No half-made folder is left under the interim name.
    EXPECT_TRUE(QDir(tmp.path()).entryList({".vantelo-new-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

// What the sweep cannot remove from a proven folder (a file of another user) keeps the folder and
// its mark; the close removes its own folder the same way and refuses any other.
TEST(FolderUtils, AProvenFolderKeepsWhatIsNotThisUsers) {
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir tmp;
    EnvGuard env("TMPDIR", QFile::encodeName(tmp.path()));
    const QString killed = killedRunsFolder();
    ASSERT_TRUE(IsProvenWorkFolder(killed));
    touch(killed + "VoiceToText/other.wav");
    ASSERT_EQ(::chown(QFile::encodeName(killed + "VoiceToText/other.wav").constData(), 65534, 65534), 0);
    EXPECT_EQ(RemoveUnheldWorkFolders(tmp.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(killed + "VoiceToText/other.wav"));
    EXPECT_FALSE(QFileInfo::exists(killed + "text_1_0_big.png")) << "what is ours inside goes";
    EXPECT_TRUE(IsProvenWorkFolder(killed)) << "the mark stays with what is kept";

    // A folder of another user, with our name and a proper mark, is not ours.
    const QString other = killedRunsFolder();
    ASSERT_EQ(::chown(QFile::encodeName(other).constData(), 65534, 65534), 0);
    EXPECT_FALSE(IsProvenWorkFolder(other));
    EXPECT_FALSE(RemoveOwnWorkFolder(other));
    EXPECT_EQ(RemoveUnheldWorkFolders(tmp.path()), 0);
    EXPECT_TRUE(QFileInfo::exists(other + "text_1_0_big.png"));
}

// The work folder, removed (as the close does) and needed again, is made again marked and held.
TEST(FolderUtils, TheWorkFolderIsMadeAgainMarkedAndHeld) {
    QTemporaryDir tmp;
    EnvGuard env("TMPDIR", QFile::encodeName(tmp.path()));
    const QString savedWork = g_strTempWorkDir;
    g_strTempWorkDir.clear();
    const QString work = GetTempWorkDir();
    ASSERT_FALSE(work.isEmpty());
    touch(work + "sub/caption.png");
    ASSERT_TRUE(RemoveOwnWorkFolder(work));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_EQ(GetTempWorkDir(), work);
    EXPECT_TRUE(IsProvenWorkFolder(work));
    EXPECT_EQ(RemoveUnheldWorkFolders(tmp.path()), 0) << "held again";
    EXPECT_TRUE(QFileInfo(work).isDir());
    // Taken meanwhile by a folder that is not ours: never written into, a new one is made.
    ASSERT_TRUE(RemoveOwnWorkFolder(work));
    touch(work + "someone else's.txt");
    const QString next = GetTempWorkDir();
    EXPECT_NE(next, work);
    EXPECT_TRUE(IsProvenWorkFolder(next));
    EXPECT_FALSE(IsProvenWorkFolder(work));
    g_strTempWorkDir = savedWork;
}

// A run killed between making its folder and renaming it leaves a ".vantelo-new-" folder with
// only its mark: the sweep removes it once it is a minute old and nobody holds it, never one a
// run is making now, one with anything else inside, or one a live run holds.
void makeTwoMinutesOld(const QString& path) {
    const struct timeval twoMinutesAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    EXPECT_EQ(::utimes(QFile::encodeName(path).constData(), twoMinutesAgo), 0);
}

// The mark a run writes into the folder it makes: it names the six characters of that folder.
QByteArray interimMark(const QString& folder) {
    return "Vantelo work folder " + QFile::encodeName(folder.right(6)) + '\n';
}

TEST(FolderUtils, TheSweepRemovesInterimFoldersAKilledRunLeft) {
    QTemporaryDir tmp;
    const auto make = [&](const char* name, bool old) {
        const QString path = tmp.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QDir().mkpath(path));
        QFile mark(path + "/.vantelo-work-mark");
        EXPECT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write(interimMark(path));
        mark.close();
        if (old)
            makeTwoMinutesOld(path);
        return path;
    };
    const QString left = make(".vantelo-new-Ab12Cd", true);
    const QString justMade = make(".vantelo-new-Ef34Gh", false);
    const QString withInside = make(".vantelo-new-Ij56Kl", false);
    touch(withInside + "/keep.txt");
    make(".vantelo-new-Ij56Kl", true);
    const QString held = make(".vantelo-new-Mn78Op", true);
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    const QString notOurs = make(".vantelo-new-too_long", true);
    const QString oldStyle = make("gsnew_Qr90St", true);

    EXPECT_EQ(RemoveUnheldWorkFolders(tmp.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(left));
    for (const QString& kept : {justMade, withInside, held, notOurs, oldStyle})
        EXPECT_TRUE(QFileInfo(kept).isDir()) << kept.toStdString();
    EXPECT_TRUE(QFileInfo::exists(withInside + "/keep.txt"));
    ::close(fd);
}

// A user's folder that merely looks like an interim one (the name, a file named like the mark) is
// not the program's: neither its files nor its "mark" are touched. Only a folder holding exactly
// the mark, with exactly the text written for that folder's name, goes.
TEST(FolderUtils, TheSweepLeavesInterimLookAlikesWhole) {
    QTemporaryDir tmp;
    struct Case {
        const char* name;
        QByteArray mark;   // the text of the file named like the mark
        const char* other; // another file inside, or nullptr
        bool removed;
    };
    const Case cases[] = {
        {".vantelo-new-Notes1", "shopping list\n", "diary.txt", false},
        {".vantelo-new-Notes2", "keep me\n", nullptr, false},
        {".vantelo-new-Copy12", "Vantelo work folder Ab12Cd\n", nullptr, false}, // another folder's
        {".vantelo-new-Extra1", "Vantelo work folder Extra1\n", "diary.txt", false},
        {".vantelo-new-Longer", "Vantelo work folder Longer\n\n", nullptr, false},
        {".vantelo-new-Proven", "Vantelo work folder Proven\n", nullptr, true},
    };
    for (const Case& c : cases) {
        const QString path = tmp.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(path));
        QFile mark(path + "/.vantelo-work-mark");
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        mark.write(c.mark);
        mark.close();
        if (c.other) {
            QFile other(path + "/" + c.other);
            ASSERT_TRUE(other.open(QIODevice::WriteOnly));
            other.write("my diary\n");
        }
        makeTwoMinutesOld(path);
    }

    EXPECT_EQ(RemoveUnheldWorkFolders(tmp.path()), 1);
    for (const Case& c : cases) {
        const QString path = tmp.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(QFileInfo::exists(path), !c.removed) << c.name;
        if (c.removed)
            continue;
        QFile mark(path + "/.vantelo-work-mark");
        EXPECT_TRUE(mark.open(QIODevice::ReadOnly)) << c.name << ": the file named like the mark stays";
        EXPECT_EQ(mark.readAll(), c.mark) << c.name;
        if (c.other) {
            EXPECT_TRUE(QFileInfo::exists(path + "/" + c.other)) << c.name;
        }
    }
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
        EXPECT_FALSE(RemoveOwnWorkFolder(g_strTempWorkDir)); // the shutdown step: must touch nothing
        EXPECT_TRUE(QFileInfo::exists(notAFolder));
    }
    EnvGuard env("TMPDIR", QFile::encodeName(tmp.path()));
    const QString work = GetTempWorkDir();
    ASSERT_FALSE(work.isEmpty());
    EXPECT_EQ(GetTempWorkDir(), work) << "kept for the run";
    EXPECT_TRUE(RemoveOwnWorkFolder(work));
    EXPECT_EQ(GetTempWorkDir(), work);
    EXPECT_TRUE(QFileInfo(work).isDir()) << "re-created when missing";
    EXPECT_TRUE(RemoveOwnWorkFolder(work));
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
