// The plain rules of the start pages: list reading, durations, names, the commands' effect on
// disk and on the list files, and the layout numbers.
#include "StartPageFixtures.h"
#include "core/DataPaths.h"
#include "core/FoundationGlobals.h"
#include "project/CoverHistory.h"
#include "project/ProjectNaming.h"
#include "startpage/HistoryCommands.h"
#include "startpage/HistoryEntries.h"
#include "startpage/StartPageRules.h"
#include "support/FileSizeLimit.h"
#include "support/ShellTestSupport.h"

#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace HistoryRulesTest_cpp {

using namespace sptest;

namespace {

// Gives a test its own temporary directory, deleted with the fixture, so its list files and
// projects cannot leak into another test. config and projects end in a slash because the tests
// build paths by plain concatenation, as in projects + "gone.pve".
struct Folder : ::testing::Test {
    QTemporaryDir tmp;
    QString config, projects, list, covers;
    void SetUp() override {
        config = tmp.filePath("config/");
        projects = tmp.filePath("projects/");
        QDir().mkpath(config);
        QDir().mkpath(projects);
        // Both list paths are asked of pj with the private config folder, so the tests do not
        // depend on what the files are called.
        list = pj::RecentListFile(config);
        covers = pj::CoverListFile(config);
    }
    // total is in microseconds, so the default is five seconds. The returned path is the one the
    // tests write into the lists and compare with afterwards.
    QString project(const QString& name, qint64 total = 5000000) {
        return writeProject(projects + name + ".pve", total);
    }
};

} // namespace

// Lengths are microseconds cut to whole seconds, not rounded: 999999 still reads as zero.
// 3661000000 is 3661 s, which is 1 h + 1 min + 1 s. The hours have two digits, so anything from
// 100 hours (360000000000) up stays at 99:59:59; the case just before it is one microsecond short
// of that limit.
TEST(StartPageRules, DurationsAsTheListsShowThem) {
    const struct {
        qint64 us;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {999999, "00:00:00"},
        {3661000000LL, "01:01:01"},
        {359999999999LL, "99:59:59"},
        {360000000000LL, "99:59:59"},
        {9000000000000LL, "99:59:59"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sp::FormatProjectDuration(c.us), QString::fromLatin1(c.text)) << c.us;
}

// The key is compared as text, not as a number: "01" equals 1 in value and still does not choose
// the classic page.
TEST(StartPageRules, PageChoiceFollowsTheLanguageKey) {
    EXPECT_TRUE(sp::UseClassicStartPage("1"));
    for (const char* other : {"0", "2", "", "01", "true"})
        EXPECT_FALSE(sp::UseClassicStartPage(QString::fromLatin1(other))) << other;
}

TEST(StartPageRules, ToolGridOfFiveColumns) {
    // An ASSERT, because the rest of the test counts on fourteen tiles.
    ASSERT_EQ(sp::ClassicToolTiles().size(), 14);
    EXPECT_EQ(sp::TabbedToolTiles().size(), 5);
    // At the design width the columns are 200 wide and the rows 117 apart: rows of 5, 5 and 4.
    QList<int> perRow(3, 0);
    for (int n = 0; n < 14; ++n) {
        // The width 1000 gives five columns of 200, and a tile 176 wide is centred in its column:
        // (200 - 176) / 2 = 12. Tile 7 is in column 2, so its x is 2 * 200 + 12 = 412.
        const QPoint p = sp::ToolTilePos(n, 1000, 117, 176, 0);
        EXPECT_EQ(p.x(), (n % 5) * 200 + 12) << n;
        // The row number indexes perRow, which has three counters, so a tile below the third row
        // has to end the test before the increment. Dividing by 117 finds the row even if y has a
        // small offset within it.
        ASSERT_LT(p.y() / 117, 3);
        ++perRow[p.y() / 117];
    }
    EXPECT_EQ(perRow, QList<int>({5, 5, 4}));
    // Codes are distinct and cover 0..13.
    QSet<int> codes;
    // The set drops duplicates, so a size equal to the number of tiles shows that no two tiles
    // share a code.
    for (const sp::TToolTile& t : sp::ClassicToolTiles())
        codes.insert(t.code);
    EXPECT_EQ(codes.size(), 14);
}

// Numbers in the names are ordered by value, so "2.png" precedes "10.png", where a plain text sort
// would put "10.png" second. Names that start with a letter come after the numbers, the text file
// is left out, and a missing folder gives an empty list, not an error.
TEST(StartPageRules, AnimationFramesInNameOrder) {
    QTemporaryDir dir;
    for (const char* name : {"10.png", "2.png", "1.png", "notes.txt", "frame_3.png"})
        writeBytes(dir.filePath(name), "x");
    QStringList names;
    for (const QString& p : sp::ListFrameFiles(dir.path()))
        names << QFileInfo(p).fileName();
    EXPECT_EQ(names, QStringList({"1.png", "2.png", "10.png", "frame_3.png"}));
    EXPECT_TRUE(sp::ListFrameFiles(dir.filePath("missing")).isEmpty());
}

// Where the page goes after a display change.
TEST(StartPageRules, DisplayChangeGeometry) {
    struct Case {
        QRect area;
        double dpi;
        QRect current;
        QRect expected;
    };
    // The wanted size is 850 x 526 times the factor. At 1.5 that is 1275 x 789; centred in 1920 x
    // 1040 it leaves (1920 - 1275) / 2 = 322 and (1040 - 789) / 2 = 125, and adding the area's
    // origin (100, 50) gives (422, 175). An area too small for the size keeps the window's
    // position and takes the area less 20 each way: 780 x 480. A window that already has the
    // wanted size keeps its position even when it is off centre.
    const Case cases[] = {
        {{0, 0, 800, 500}, 1.0, {10, 10, 1000, 700}, {10, 10, 780, 480}},    // too small both ways
        {{0, 0, 1920, 1040}, 1.0, {0, 0, 1000, 700}, {535, 257, 850, 526}},  // centred, halves down
        {{100, 50, 1920, 1040}, 1.5, {0, 0, 10, 10}, {422, 175, 1275, 789}}, // factor, offset area
        {{0, 0, 1920, 1040}, 1.0, {3, 4, 850, 526}, {3, 4, 850, 526}},       // same size: not moved
        {{0, 0, 1000, 600}, 1.0, {0, 0, 10, 10}, {75, 37, 850, 526}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sp::DisplayChangeGeometry(c.area, c.dpi, c.current), c.expected)
            << c.area.width() << "x" << c.area.height() << " @" << c.dpi;
}

// Frames count from 1. The old panel fades out over frames 1 to 5, and the new one fades in over 6
// to 10. The swap comes right after frame 5, where transparency is 100, so the change of panel is
// not seen as a jump.
TEST(StartPageRules, CrossFadeFrames) {
    const int trans[] = {20, 40, 60, 80, 100, 80, 60, 40, 20, 0};
    for (int a = 1; a <= 10; ++a) {
        const sp::TFadeFrame f = sp::CrossFadeFrame(a);
        EXPECT_EQ(f.showsOldPanel, a <= 5) << a;
        EXPECT_EQ(f.transparency, trans[a - 1]) << a;
    }
}

TEST_F(Folder, ListsAreReadInEveryEncodingNewestFirst) {
    const QString a = project("a", 3661000000LL), b = project("b"), c = project("c");
    const QString gone = projects + "gone.pve";
    // The vanished project stands between two good ones, so skipping it must not end the reading
    // or shift the entries after it.
    const QString text = a + "\r\n" + gone + "\r\n" + b + "\r\n" + c + "\r\n";
    // The length is given explicitly so that exactly the two bytes of the little-endian byte order
    // mark are taken.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar ch : text) {
        // Little-endian order: the low byte of each UTF-16 unit goes first, then the high one.
        utf16.append(char(ch.unicode() & 0xFF));
        utf16.append(char(ch.unicode() >> 8));
    }
    // The same text in three forms: UTF-16 with a mark, UTF-8 with a mark, and UTF-8 without one,
    // which the reader has to accept with no hint at the start.
    const QList<QByteArray> forms = {utf16, QByteArray("\xEF\xBB\xBF") + text.toUtf8(), text.toUtf8()};
    for (int i = 0; i < forms.size(); ++i) {
        writeBytes(list, forms[i]);
        const QList<sp::THistoryEntry> entries = sp::ReadHistoryEntries(list, covers);
        ASSERT_EQ(entries.size(), 3) << "form " << i << ": the missing project is skipped";
        // The file holds the oldest project first and the entries come back reversed: c, the last
        // line, is entry 0, and a, the first line, is entry 2.
        EXPECT_EQ(entries[0].path, c);
        EXPECT_EQ(entries[2].path, a);
        EXPECT_EQ(entries[2].name, "a");
        EXPECT_EQ(entries[2].duration, "01:01:01");
        EXPECT_TRUE(entries[2].bReadable);
    }
}

TEST_F(Folder, UnreadableOrNegativeProjectsKeepTheirEntryWithoutARow) {
    const QString good = project("good");
    const QString negative = project("negative", -1);
    const QString broken = projects + "broken.pve";
    writeBytes(broken, "not a project");
    // Read in reverse, this makes broken entry 0, negative entry 1 and good entry 2. Unlike a file
    // that is gone, a file that exists but cannot be shown keeps its entry and is marked by
    // bReadable, so the count stays three.
    pj::WriteProjectList(list, {good, negative, broken});
    const QList<sp::THistoryEntry> e = sp::ReadHistoryEntries(list, covers);
    ASSERT_EQ(e.size(), 3);
    EXPECT_FALSE(e[0].bReadable);
    EXPECT_EQ(e[0].duration, "---");
    EXPECT_FALSE(e[1].bReadable);
    EXPECT_TRUE(e[2].bReadable);
}

TEST_F(Folder, CoversFromTheCoverListAndTheSampleCover) {
    const QString p = project("p");
    const QString picture = tmp.filePath("cover.png");
    writeBytes(picture, "png");
    // Only p goes into the cover list. The sample gets no line there, so its cover can only come
    // from the picture that lies beside it.
    ASSERT_TRUE(pj::SetProjectCover(p, picture, covers));
    const QString sampleProject = writeProject(config + "Sample file/示例.pve", 1000000);
    writeBytes(config + "Sample file/示例.png", "png");
    pj::WriteProjectList(list, {sampleProject, p});
    const sp::TSampleFiles sample = sp::SampleFiles(config, QString());
    EXPECT_EQ(sample.project, sampleProject);
    // The sample is passed in so that the reader can tell which entry it is and take its cover
    // from there. It is the older line, hence entry 1.
    const QList<sp::THistoryEntry> e = sp::ReadHistoryEntries(list, covers, sample);
    ASSERT_EQ(e.size(), 2);
    EXPECT_EQ(e[0].cover, picture);
    EXPECT_EQ(e[1].cover, config + "Sample file/示例.png");
}

TEST_F(Folder, CopyNamesAndTheCopiedEntry) {
    const QString a = project("a");
    writeBytes(projects + "a-副本.pve", "{}");
    // A taken name gets the suffix once more instead of a number, and this repeats until the name
    // is free: "a-副本" exists, so the result is "a-副本-副本".
    EXPECT_EQ(sp::CopyTargetPath(a), projects + "a-副本-副本.pve");

    // Twelve listed projects: the copy is added and no other line is lost.
    QStringList listed;
    for (int i = 0; i < 12; ++i)
        listed << project(QString("p%1").arg(i));
    pj::WriteProjectList(list, listed);
    const QString picture = tmp.filePath("p3.png");
    writeBytes(picture, "png");
    pj::SetProjectCover(listed[3], picture, covers);
    // The copied project stands in the middle of the list, yet its copy is added at the end, the
    // newest place. The copy is byte for byte the same and takes over the original's cover picture
    // under its own path.
    const sp::TCommandResult r = sp::CopyListedProject(list, covers, listed[3]);
    ASSERT_EQ(r.outcome, sp::TOutcome::Done);
    EXPECT_EQ(r.path, projects + "p3-副本.pve");
    EXPECT_EQ(readBytes(r.path), readBytes(listed[3]));
    EXPECT_EQ(lines(list), listed + QStringList{r.path});
    EXPECT_EQ(pj::GetProjectCover(r.path, covers), picture);
}

// The sample, stored as "Sample file/示例.pve" in every language, goes by the name of the language in
// use in the list (also where its folder is neither the settings nor the save folder: a list
// written by an earlier run), and its copy is named in that language; another project keeps its
// file title.
TEST_F(Folder, TheSampleAndItsCopyAreNamedInTheLanguageInUse) {
    const QString sampleProject = writeProject(projects + "Sample file/示例.pve", 1000000);
    const QString other = project("Trip");
    pj::WriteProjectList(list, {sampleProject, other});
    const QString saved = g_strLangFile;
    struct Case {
        const char* file;
        QString sample, sampleCopy, otherCopy;
    };
    const QList<Case> cases = {
        {"English.ini", "Sample", "Sample - Copy.pve", "Trip - Copy.pve"},
        {"Chinese(Simplified).ini", "示例", "示例-副本.pve", "Trip-副本.pve"},
    };
    for (const Case& c : cases) {
        // Nothing but this global changes between the rounds, so titles and copy names must be
        // worked out from the language at each call; a title remembered from the first round would
        // fail the second.
        g_strLangFile = ProgramDataDir() + "Lang/" + c.file;
        SCOPED_TRACE(c.file);
        EXPECT_EQ(pj::ProjectTitle(sampleProject), c.sample);
        EXPECT_EQ(pj::ProjectTitle(other), "Trip");
        const QList<sp::THistoryEntry> e =
            sp::ReadHistoryEntries(list, covers, sp::SampleFiles(config, QString()));
        ASSERT_EQ(e.size(), 2);
        EXPECT_EQ(e[1].name, c.sample);
        EXPECT_EQ(e[0].name, "Trip");
        // The copy stays in the sample's own folder, but its name is built from the translated
        // title and not from the file's name: in English "示例.pve" gives "Sample - Copy.pve".
        EXPECT_EQ(sp::CopyTargetPath(sampleProject), projects + "Sample file/" + c.sampleCopy);
        EXPECT_EQ(sp::CopyTargetPath(other), projects + c.otherCopy);
    }
    g_strLangFile = saved;
}

TEST_F(Folder, RenameMovesFirstAndKeepsEveryOtherLine) {
    QStringList listed;
    for (int i = 0; i < 12; ++i)
        listed << project(QString("p%1").arg(i));
    // This project exists on disk but is not in the list, so the clash has to be found by looking
    // at the files, not at the list's lines.
    const QString other = project("taken");
    pj::WriteProjectList(list, listed);
    // Kept as raw bytes, so that a refused rename which merely rewrote the list in another form
    // would show too.
    const QByteArray before = readBytes(list);
    const struct {
        const char* name;
        sp::TOutcome outcome;
    } refused[] = {
        {"a/b", sp::TOutcome::Refused},  {"..", sp::TOutcome::Refused},   {"", sp::TOutcome::Refused},
        {"x\\y", sp::TOutcome::Refused}, {"taken", sp::TOutcome::Exists},
    };
    for (const auto& c : refused) {
        // Separators, ".." and an empty name are refused as names, while a usable name that is
        // taken reports Exists. In either case the file and the list must be untouched.
        const sp::TCommandResult r = sp::RenameListedProject(list, covers, listed[5], c.name, QString());
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_TRUE(QFileInfo::exists(listed[5])) << c.name;
        EXPECT_EQ(readBytes(list), before) << c.name << ": the list stays";
    }
    EXPECT_TRUE(QFileInfo::exists(other));

    // Spaces around the name are trimmed, which is why the file becomes "Holiday.pve". The picture
    // given here is recorded as the cover for the new path.
    const sp::TCommandResult r = sp::RenameListedProject(list, covers, listed[5], "  Holiday  ", "/c.png");
    ASSERT_EQ(r.outcome, sp::TOutcome::Done);
    EXPECT_EQ(r.path, projects + "Holiday.pve");
    EXPECT_FALSE(QFileInfo::exists(listed[5]));
    EXPECT_TRUE(QFileInfo::exists(r.path));
    QStringList expected = listed;
    // A rename keeps the line's position, so the project does not become the newest one, unlike a
    // copy, which is appended.
    expected[5] = r.path;
    EXPECT_EQ(lines(list), expected) << "all twelve lines, the renamed one in its place";
    EXPECT_EQ(pj::GetProjectCover(r.path, covers), "/c.png");

    // A project gone meanwhile: nothing moves, the list stays.
    QFile::remove(listed[0]);
    // The outcome is Missing and the stale line remains; TrashListedProject differs here, as it
    // drops the line of a project that is gone.
    EXPECT_EQ(sp::RenameListedProject(list, covers, listed[0], "new", QString()).outcome,
              sp::TOutcome::Missing);
    EXPECT_EQ(lines(list), expected);
}

TEST_F(Folder, DeleteMovesTheProjectToTheTrashAndDropsItsLineOnly) {
    IsolatedUserFolders home; // the desktop's trash of a private home
    QDir().mkpath(home.path() + "/XDG_DATA_HOME");
    QDir().mkpath(home.path() + "/HOME");
    const QString keep = project("keep"), victim = project("victim");
    // The third line names a file that does not exist. It has to survive, since deleting one
    // project must not tidy other lines away.
    pj::WriteProjectList(list, {keep, victim, keep + ".other"});
    const sp::TCommandResult r = sp::TrashListedProject(list, victim);
    ASSERT_EQ(r.outcome, sp::TOutcome::Done);
    EXPECT_FALSE(QFileInfo::exists(victim));
    bool inTrash = false;
    // The pattern leaves room for a trash that adds something to the name, and the search covers
    // the whole private home because the trash's exact place in it depends on the environment.
    for (QDirIterator it(home.path(), {"victim*.pve"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        inTrash = inTrash || it.next().contains("/Trash/");
    EXPECT_TRUE(inTrash) << "moved to the trash, never deleted";
    EXPECT_EQ(lines(list), QStringList({keep, keep + ".other"}));

    // Gone before the delete: only the line goes.
    pj::WriteProjectList(list, {keep, victim});
    EXPECT_EQ(sp::TrashListedProject(list, victim).outcome, sp::TOutcome::Missing);
    EXPECT_EQ(lines(list), QStringList({keep}));
}

TEST_F(Folder, ClearEmptiesTheListAndNeverTouchesAProject) {
    const QString a = project("a"), b = project("b");
    pj::WriteProjectList(list, {a, b});
    EXPECT_TRUE(sp::ClearProjectList(list));
    // Clearing removes the list file itself instead of leaving an empty one, so a second call
    // finds nothing to remove and must still report success.
    EXPECT_FALSE(QFileInfo::exists(list));
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_TRUE(sp::ClearProjectList(list)) << "a missing list is cleared already";
}

TEST_F(Folder, SampleProjectIsInstalledOnceAsTheNewestLine) {
    const QString source = tmp.filePath("program/Sample file/");
    writeProject(source + "示例.pve", 2000000);
    writeBytes(source + "示例.png", "png");
    QDir().mkpath(source + "素材");
    writeBytes(source + "素材/clip.mp4", "media");
    const QString save = tmp.filePath("save/");
    const QString older = project("older");
    pj::WriteProjectList(list, {older});
    // Copies the project, its cover and the media subfolder below save, then appends the project
    // as the last line, which the lists show as the newest.
    const QString installed = sp::InstallSampleProject(source, save, list);
    EXPECT_EQ(installed, save + "Sample file/示例.pve");
    EXPECT_TRUE(QFileInfo::exists(save + "Sample file/素材/clip.mp4"));
    EXPECT_EQ(lines(list), QStringList({older, installed}));
    // A repeated install returns to the same target, so it must find its line and not add a second
    // one.
    sp::InstallSampleProject(source, save, list);
    EXPECT_EQ(lines(list), QStringList({older, installed})) << "listed once";
    EXPECT_EQ(sp::SampleFiles(config, save).project, installed);
    // With no sample at the source the result is an empty path, even though an installed sample
    // already stands in the save folder.
    EXPECT_TRUE(sp::InstallSampleProject(tmp.filePath("none/"), save, list).isEmpty());
}

// A first run after the settings were reset finds the user's own sample in the save folder: what
// stands there is kept byte for byte (the edited project, a replaced cover, a replaced piece of
// media), only what is missing is put in, and the project is listed all the same.
TEST_F(Folder, SampleInstallKeepsWhatTheUserHasAndAddsOnlyWhatIsMissing) {
    const QString source = tmp.filePath("program/Sample file/");
    writeProject(source + "示例.pve", 2000000);
    writeBytes(source + "示例.png", "shipped cover");
    QDir().mkpath(source + "素材");
    writeBytes(source + "素材/a.png", "shipped a");
    writeBytes(source + "素材/b.wav", "shipped b");
    const QString save = tmp.filePath("save/");
    const QString target = save + "Sample file/";
    QDir().mkpath(target + "素材");
    // These bytes are not a valid project and differ in size from the shipped one, so neither the
    // content nor the size may be taken as a reason to replace the file.
    const QByteArray edited(80 * 1024, 'e'); // hours of the user's work
    const struct {
        const char* name;
        QByteArray userBytes; // empty: the user has no such file
        QByteArray expected;
    } cases[] = {
        {"示例.pve", edited, edited},
        {"示例.png", "my own cover", "my own cover"},
        {"素材/a.png", "my picture", "my picture"},
        {"素材/b.wav", {}, "shipped b"},
    };
    // A row without user bytes writes nothing, so "素材/b.wav" is missing before the install and has
    // to arrive from the source.
    for (const auto& c : cases)
        if (!c.userBytes.isEmpty())
            writeBytes(target + c.name, c.userBytes);
    const QString installed = sp::InstallSampleProject(source, save, list);
    EXPECT_EQ(installed, target + "示例.pve");
    for (const auto& c : cases)
        EXPECT_EQ(readBytes(target + c.name), c.expected) << c.name;
    EXPECT_EQ(lines(list), QStringList({installed})) << "the user's sample is listed";
}

// The save folder has no room (a file size limit below the sample's size): the user's sample and
// whatever else stands there are whole afterwards, and no half file is left under a sample's name.
TEST_F(Folder, SampleInstallIntoAFullSaveFolderLosesNothing) {
    const QString source = tmp.filePath("program/Sample file/");
    QDir().mkpath(source);
    writeBytes(source + "示例.pve", QByteArray(6000, 'p'));
    writeBytes(source + "示例.png", QByteArray(6000, 'c'));
    const QString save = tmp.filePath("save/");
    const QString target = save + "Sample file/";
    QDir().mkpath(target);
    // Written before the limit is set, as its 80 KB would not fit under 1000 bytes. The shipped
    // files of 6000 bytes are also too large for it.
    const QByteArray edited(80 * 1024, 'e');
    writeBytes(target + "示例.pve", edited);
    {
        // The limit holds for this block only, so the checks and the test's own file work that
        // follow run without it.
        FileSizeLimit full(1000);
        ASSERT_TRUE(full.set());
        // The user's project is in place, so the install still returns its path although the cover
        // could not be written.
        EXPECT_EQ(sp::InstallSampleProject(source, save, list), target + "示例.pve");
    }
    EXPECT_EQ(readBytes(target + "示例.pve"), edited);
    EXPECT_FALSE(QFileInfo::exists(target + "示例.png")) << "no half cover";
    // Hidden files are listed as well, so that a temporary file left by a failed copy would be
    // noticed.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList({"示例.pve"}))
        << "nothing left behind";

    // Without a sample of the user's, a project that cannot be written is not listed.
    QFile::remove(target + "示例.pve");
    // The first install may have listed the sample, so the list is removed to make the last check
    // speak for the second install alone.
    QFile::remove(list);
    {
        FileSizeLimit full(1000);
        ASSERT_TRUE(full.set());
        EXPECT_TRUE(sp::InstallSampleProject(source, save, list).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(target + "示例.pve"));
    EXPECT_TRUE(lines(list).isEmpty());
}

// A name of blanks counts as empty. Checking has a side effect: missing folders are created,
// parents included. "plain" is a file, so no folder can be made below it and the answer is
// NotCreatable.
TEST_F(Folder, SaveFolderMustBeWritable) {
    EXPECT_EQ(sp::CheckSaveFolder("  "), sp::TSaveFolderCheck::Empty);
    EXPECT_EQ(sp::CheckSaveFolder(tmp.filePath("new/deeper")), sp::TSaveFolderCheck::Ok);
    EXPECT_TRUE(QFileInfo(tmp.filePath("new/deeper")).isDir());
    writeBytes(tmp.filePath("plain"), "x");
    EXPECT_EQ(sp::CheckSaveFolder(tmp.filePath("plain/sub")), sp::TSaveFolderCheck::NotCreatable);
}

// A "TotalTime" beyond 64 bits is the longest length (or, negative, no row), never a cast.
TEST_F(Folder, LengthsBeyondSixtyFourBitsAreTheLongestOne) {
    const QString huge = projects + "huge.pve", negative = projects + "negative.pve";
    // 1e19 is above the largest signed 64-bit value, about 9.22e18, and converting such a double
    // to an integer is undefined in C++. The length therefore has to be limited while it is still
    // a double.
    writeBytes(huge, "{\"TotalTime\":1e19,\"TimeLine\":[]}");
    writeBytes(negative, "{\"TotalTime\":-1e19,\"TimeLine\":[]}");
    pj::WriteProjectList(list, {negative, huge});
    const QList<sp::THistoryEntry> entries = sp::ReadHistoryEntries(list, covers);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].path, huge);
    EXPECT_EQ(entries[0].duration, "99:59:59");
    EXPECT_TRUE(entries[0].bReadable);
    EXPECT_EQ(entries[1].path, negative);
    EXPECT_FALSE(entries[1].bReadable) << "a negative length gets no row";
}

// The tabbed page's one list: works keep their order, a draft comes before the works written
// earlier than it, a draft that is also a work is shown once.
TEST(StartPageRules, WorksAndDraftsMergeByTheirWriteTimes) {
    const QDateTime t0 = QDateTime(QDate(2026, 1, 1), QTime(10, 0));
    // Builds an entry with just a path and a write time, given in minutes after t0, so that larger
    // numbers mean newer.
    auto entry = [&](const char* path, int minutes) {
        sp::THistoryEntry e;
        e.path = QString::fromLatin1(path);
        e.written = t0.addSecs(60 * minutes);
        return e;
    };
    // Works newest first by the list; the opened-but-unchanged "w-old" is first, written long ago.
    const QList<sp::THistoryEntry> works = {entry("w-old", 0), entry("w2", 20), entry("w1", 10)};
    // "w2" is also among the works, so its draft is dropped. The other drafts were written at 30,
    // 15 and 5, all later than "w-old" at 0, which heads the works, so they all come before it.
    // The works are not sorted again: "w-old" stays ahead of "w2" although it is older.
    const QList<sp::THistoryEntry> drafts = {entry("d-new", 30), entry("w2", 20), entry("d-mid", 15),
                                             entry("d-old", 5)};
    QStringList order, kinds;
    for (const sp::TListedEntry& e : sp::MergeWorksAndDrafts(works, drafts)) {
        order << e.entry.path;
        kinds << (e.bDraft ? "draft" : "work");
    }
    EXPECT_EQ(order, QStringList({"d-new", "d-mid", "d-old", "w-old", "w2", "w1"}));
    EXPECT_EQ(kinds, QStringList({"draft", "draft", "draft", "work", "work", "work"}));
    EXPECT_TRUE(sp::MergeWorksAndDrafts({}, {}).isEmpty());
    // With no works there is no double to drop, so "w2" stays and all four drafts are shown.
    EXPECT_EQ(sp::MergeWorksAndDrafts({}, drafts).size(), 4);
}

} // namespace HistoryRulesTest_cpp
