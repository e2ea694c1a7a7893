// The recent and draft list files byte by byte, the listing rules and the submenu's choice.
#include "project/RecentLists.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace RecentListsTest_cpp {

namespace {

// Most of these tests work on real files: each makes its own temporary folder, which serves as the
// config folder and also holds the project files. The first test pins the byte format with an
// encoder of its own, so later tests can take pj::ProjectListBytes as the expected content. Lines
// run oldest first in a list file and newest first in the menu, so expected values change
// direction between the two. The last test leaves the disk out and answers the existence question
// from a set, which also lets it count the questions.
QByteArray utf16le(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        // Low byte first: 旅 is U+65C5 and becomes C5 65. A character beyond U+FFFF arrives as two
        // surrogates and so takes four bytes.
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// A file that cannot be opened reads as an empty array, just like an empty file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The folder and all in it go when the test ends. project() really creates the file, because
// adding to a list drops lines whose file does not exist and the menu leaves them out.
struct ListFolder {
    QTemporaryDir dir;
    QString config() const { return dir.path() + "/"; }
    QString project(const QString& name) const {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("{}");
        return path;
    }
};

} // namespace

TEST(RecentLists, BytesAreUtf16WithBomAndCrLfAfterEveryLine) {
    const QStringList paths{"/home/u/a.pve", QStringLiteral("/home/u/Überblick 旅行.pve")};
    const QByteArray expected = QByteArray("\xFF\xFE", 2) +
                                utf16le(QStringLiteral("/home/u/a.pve\r\n/home/u/Überblick 旅行.pve\r\n"));
    EXPECT_EQ(pj::ProjectListBytes(paths), expected);
    // An empty list is still two bytes long: the mark is written even without lines.
    EXPECT_EQ(pj::ProjectListBytes({}), QByteArray("\xFF\xFE", 2));
}

TEST(RecentLists, ReadsWhatItWritesAndSkipsBlankLines) {
    ListFolder f;
    const QString list = f.dir.filePath("Recently.ini");
    // Neither path exists on disk, yet both come back: plain writing and reading do not check for
    // the file, only adding and the menu do.
    ASSERT_TRUE(pj::WriteProjectList(list, {"/x/a b.pve", QStringLiteral("/x/é.pve")}));
    EXPECT_EQ(pj::ReadProjectList(list), (QStringList{"/x/a b.pve", QStringLiteral("/x/é.pve")}));
    QFile out(list);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A blank first line, a blank line in the middle and a last line without its ending, as a file
    // edited by hand may have.
    out.write(QByteArray("\xFF\xFE", 2) + utf16le("\r\n/x/a.pve\r\n\r\n/x/b.pve"));
    out.close();
    EXPECT_EQ(pj::ReadProjectList(list), (QStringList{"/x/a.pve", "/x/b.pve"})) << "no CR LF after the last";
    EXPECT_TRUE(pj::ReadProjectList(f.dir.filePath("missing.ini")).isEmpty());
}

TEST(RecentLists, FortyFirstAddKeepsFortyNewestLast) {
    ListFolder f;
    const QString list = pj::RecentListFile(f.config());
    QStringList files;
    for (int i = 0; i < 41; ++i)
        files << f.project(QStringLiteral("p%1.pve").arg(i));
    for (const QString& p : files)
        ASSERT_TRUE(pj::AddToProjectList(list, p));
    // p0 to p40 were added, so only the oldest, p0, falls out and p1 to p40 remain in the order of
    // adding.
    const QStringList expected = files.mid(1);
    EXPECT_EQ(pj::ReadProjectList(list), expected) << "40 lines remain, not 39";
    EXPECT_EQ(fileBytes(list), pj::ProjectListBytes(expected));
    // The length is given because the text holds zero bytes; without it the array would end after
    // the carriage return.
    EXPECT_TRUE(fileBytes(list).endsWith(QByteArray("\r\0\n\0", 4)));
}

TEST(RecentLists, DuplicatesMoveToTheEndAndMissingFilesGo) {
    ListFolder f;
    const QString list = pj::RecentListFile(f.config());
    const QString a = f.project("a.pve"), b = f.project("b.pve"), c = f.project("c.pve");
    for (const QString& p : {a, b, c})
        ASSERT_TRUE(pj::AddToProjectList(list, p));
    QFile::remove(b);
    // One add does both jobs. The list a, b, c loses b, whose file is gone, and a moves from the
    // first place to the last, which leaves c, a.
    ASSERT_TRUE(pj::AddToProjectList(list, a));
    EXPECT_EQ(pj::ReadProjectList(list), (QStringList{c, a}));
    // Another letter case is another file on this file system.
    const QString upper = f.project("A.pve");
    ASSERT_TRUE(pj::AddToProjectList(list, upper));
    EXPECT_EQ(pj::ReadProjectList(list), (QStringList{c, a, upper}));
}

TEST(RecentLists, AnEmptyPathIsNeverListed) {
    ListFolder f;
    const QString list = pj::RecentListFile(f.config());
    const QString a = f.project("a.pve");
    ASSERT_TRUE(pj::AddToProjectList(list, a));
    // Taken after a successful add, so the comparison below is against a list with a line in it.
    const QByteArray before = fileBytes(list);
    EXPECT_FALSE(pj::AddToProjectList(list, QString()));
    EXPECT_EQ(pj::ListOpenedProject(f.config(), QString(), true), pj::ListedIn::Nothing);
    EXPECT_EQ(fileBytes(list), before);
}

TEST(RecentLists, UnlistedProjectGoesToTheDraftListOnlyWhenAskedAndTheRecentListExists) {
    ListFolder f;
    const QString a = f.project("a.pve"), b = f.project("b.pve");
    // No Recently.ini: the path starts a new one whatever the flag.
    EXPECT_EQ(pj::ListOpenedProject(f.config(), a, false), pj::ListedIn::Recent);
    EXPECT_EQ(pj::ReadProjectList(pj::RecentListFile(f.config())), QStringList{a});
    // Listed already: stays in the recent list.
    EXPECT_EQ(pj::ListOpenedProject(f.config(), a, false), pj::ListedIn::Recent);
    // Not listed: the draft list, Recently.ini untouched.
    const QByteArray recent = fileBytes(pj::RecentListFile(f.config()));
    EXPECT_EQ(pj::ListOpenedProject(f.config(), b, false), pj::ListedIn::Draft);
    EXPECT_EQ(fileBytes(pj::RecentListFile(f.config())), recent);
    EXPECT_EQ(fileBytes(pj::DraftListFile(f.config())), pj::ProjectListBytes({b}));
    // With the flag set, a project outside the recent list is appended there, even though the
    // draft list already took it.
    EXPECT_EQ(pj::ListOpenedProject(f.config(), b, true), pj::ListedIn::Recent);
    EXPECT_EQ(pj::ReadProjectList(pj::RecentListFile(f.config())), (QStringList{a, b}));
}

TEST(RecentLists, MenuShowsTheNewestTenExistingFiles) {
    ListFolder f;
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files << f.project(QStringLiteral("p%1.pve").arg(i));
    ASSERT_TRUE(pj::WriteProjectList(pj::RecentListFile(f.config()), files));
    QStringList newest;
    // Of p0 to p11 the newest ten are p11 down to p2; p1 and p0 are beyond the limit.
    for (int i = 11; i >= 2; --i)
        newest << files[i];
    EXPECT_EQ(pj::RecentMenuPaths(f.config()), newest);
    // Three of the newest are gone: older ones fill up the ten.
    for (int i : {11, 9, 7})
        QFile::remove(files[i]);
    // Nine of the twelve files are left, fewer than ten, so all are shown. The limit counts
    // existing files: cutting to ten lines first would lose p1 and p0 and show seven.
    EXPECT_EQ(pj::RecentMenuPaths(f.config()), (QStringList{files[10], files[8], files[6], files[5], files[4],
                                                            files[3], files[2], files[1], files[0]}));
    EXPECT_EQ(pj::RecentMenuCaption(1, files[10]), "1  " + files[10]);
}

TEST(RecentLists, ClearingDeletesOnlyTheRecentList) {
    ListFolder f;
    const QString a = f.project("a.pve"), b = f.project("b.pve");
    pj::ListOpenedProject(f.config(), a, true);
    // The order matters: a has already started the recent list, so b goes to the draft list.
    // Listed first, b would have started the recent list itself.
    pj::ListOpenedProject(f.config(), b, false);
    ASSERT_TRUE(QFileInfo::exists(pj::DraftListFile(f.config())));
    EXPECT_TRUE(pj::ClearRecentList(f.config()));
    EXPECT_FALSE(QFileInfo::exists(pj::RecentListFile(f.config())));
    EXPECT_TRUE(QFileInfo::exists(pj::DraftListFile(f.config())));
    EXPECT_TRUE(pj::RecentMenuPaths(f.config()).isEmpty());
    EXPECT_TRUE(pj::ClearRecentList(f.config())) << "nothing left to delete";
}

// The one rule for the submenu's entries, fed with lines as a list file may hold them.
TEST(RecentLists, MenuEntriesSkipEmptyMissingAndRepeatedLinesWithoutUsingANumber) {
    // Stands in for the disk. The two spellings of a.pve are separate members, and gone.pve is
    // left out on purpose.
    const QSet<QString> existing{"/p/a.pve", "/p/b.pve", "/p/c.pve", "/p/A.pve"};
    int asked = 0;
    const auto exists = [&](const QString& p) {
        ++asked;
        return existing.contains(p);
    };
    struct Case {
        QStringList lines; // oldest first
        int max;
        QList<QPair<int, QString>> want; // line index and path, newest first
    };
    // Each case gives the lines, the limit and the expected entries. In the last one the limit of
    // 2 cuts off a.pve, the oldest line.
    const Case cases[] = {
        {{}, 10, {}},
        {{"", "/p/gone.pve"}, 10, {}},
        {{"/p/a.pve", "/p/gone.pve", "", "/p/b.pve"}, 10, {{3, "/p/b.pve"}, {0, "/p/a.pve"}}},
        // a repeat is shown once, at its newest line; another letter case is another project
        {{"/p/a.pve", "/p/b.pve", "/p/a.pve", "/p/A.pve"},
         10,
         {{3, "/p/A.pve"}, {2, "/p/a.pve"}, {1, "/p/b.pve"}}},
        {{"/p/a.pve", "/p/b.pve", "/p/c.pve"}, 2, {{2, "/p/c.pve"}, {1, "/p/b.pve"}}},
    };
    for (const Case& c : cases) {
        asked = 0;
        const QList<pj::RecentMenuEntry> got = pj::RecentMenuEntries(c.lines, exists, c.max);
        const std::string what = c.lines.join(",").toStdString();
        // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.want.size()) << what;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].number, i + 1) << what;
            EXPECT_EQ(got[i].lineIndex, c.want[i].first) << what;
            EXPECT_EQ(got[i].path, c.want[i].second) << what;
            EXPECT_EQ(got[i].caption(), pj::RecentMenuCaption(i + 1, c.want[i].second)) << what;
        }
        const QSet<QString> distinct(c.lines.begin(), c.lines.end());
        // The fourth case has four lines but three distinct paths, so at most three questions. The
        // empty line must not be asked about at all. It is an upper bound because a full menu may
        // end the search early.
        EXPECT_LE(asked, distinct.size() - (distinct.contains("") ? 1 : 0))
            << what; // no file looked at twice
    }
}

} // namespace RecentListsTest_cpp
