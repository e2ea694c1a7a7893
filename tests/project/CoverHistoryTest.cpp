// The cover list "RecentlyConver.js": recording, replacing, lookup and the list's bounds.
#include "project/CoverHistory.h"
#include "project/SavedProjectBook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace CoverHistoryTest_cpp {

namespace {

// Gives a test its own scratch folder, which QTemporaryDir removes with its contents when the
// object goes out of scope. The list, the projects and the pictures share that folder, so tests
// can't see each other's files.
struct Covers {
    QTemporaryDir dir;
    QString list() const { return dir.filePath("RecentlyConver.js"); }
    // Creates or truncates the file and returns its full path; f is closed by its destructor
    // before the caller goes on. The default single byte is enough where a project or picture
    // merely has to exist, and a test can pass its own bytes to plant a damaged list.
    QString file(const QString& name, const QByteArray& bytes = "x") const {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return dir.filePath(name);
    }
    // A list that can't be opened reads as empty bytes.
    QByteArray bytes() const {
        QFile f(list());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Bytes that don't parse give a null document, whose object, value and array all come out
    // empty. A size of 0 therefore means missing, unparsable or empty alike, and a test that must
    // tell these apart compares bytes().
    QJsonArray entries() const {
        return QJsonDocument::fromJson(bytes()).object().value("HistoryList").toArray();
    }
};

} // namespace

TEST(CoverHistory, RecordsReplacesAndDeletesTheOldPicture) {
    Covers c;
    // The project has to exist on disk, because recording a cover drops list entries whose project
    // file is gone.
    const QString project = c.file("Trip.pve");
    const QString first = c.file("1.png"), second = c.file("2.png");
    ASSERT_TRUE(pj::SetProjectCover(project, first, c.list()));
    EXPECT_EQ(pj::GetProjectCover(project, c.list()), first);
    EXPECT_EQ(c.entries().size(), 1);
    ASSERT_TRUE(pj::SetProjectCover(project, second, c.list()));
    EXPECT_EQ(pj::GetProjectCover(project, c.list()), second);
    EXPECT_FALSE(QFileInfo::exists(first)) << "the previous picture goes";
    // Still one element: a second cover for the same project replaces the value and doesn't
    // append.
    EXPECT_EQ(c.entries().size(), 1);
    // The very picture recorded again stays on disk.
    ASSERT_TRUE(pj::SetProjectCover(project, second, c.list()));
    // Old and new path are equal here, so deleting the old picture without comparing the two would
    // remove the one just recorded.
    EXPECT_TRUE(QFileInfo::exists(second));
    // An empty cover keeps the element and deletes the picture.
    ASSERT_TRUE(pj::SetProjectCover(project, QString(), c.list()));
    EXPECT_FALSE(QFileInfo::exists(second));
    ASSERT_EQ(c.entries().size(), 1);
    // A null QString equals an empty one, and a missing key also gives an empty string, so this
    // checks that no cover is left, not how that is stored.
    EXPECT_EQ(c.entries().at(0).toObject().value("ProjectConverPath").toString(), QString());
}

TEST(CoverHistory, FileIsOneEscapedLineWithoutBom) {
    Covers c;
    // The two characters outside ASCII make the escaping visible; a plain name would pass without
    // it.
    const QString project = c.file(QStringLiteral("旅行.pve"));
    // No such picture exists. The path is recorded as text, and the call still succeeds.
    ASSERT_TRUE(pj::SetProjectCover(project, "/c/x.png", c.list()));
    const QByteArray b = c.bytes();
    EXPECT_FALSE(b.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(b.contains('\n'));
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison, hence
    // the cast to uchar.
    for (const char ch : b)
        EXPECT_LT(uchar(ch), 0x80);
    // The two characters are U+65C5 and U+884C, each written as one escape with lower-case hex
    // digits. The doubled backslash in the literal matches a single one in the file.
    EXPECT_TRUE(b.contains("\\u65c5\\u884c")) << b.constData();
    EXPECT_EQ(pj::GetProjectCover(project, c.list()), "/c/x.png");
}

TEST(CoverHistory, PathsCompareWithCaseAndDuplicatesAreAllUpdated) {
    Covers c;
    // The two paths differ in case alone.
    const QString lower = c.file("a.pve"), upper = c.file("A.pve");
    QFile f(c.list());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QJsonObject e{{"ProjectPath", lower}, {"ProjectConverPath", ""}};
    // The list is written by hand with the same element twice, a state that SetProjectCover
    // doesn't produce when it replaces an entry.
    f.write(QJsonDocument(QJsonObject{{"HistoryList", QJsonArray{e, e}}}).toJson(QJsonDocument::Compact));
    // Closing flushes the bytes; f lives until the end of the test, and the next call has to read
    // the full list.
    f.close();
    ASSERT_TRUE(pj::SetProjectCover(lower, "/c/new.png", c.list()));
    // Duplicates are updated in place and not merged, so two stay two.
    ASSERT_EQ(c.entries().size(), 2);
    for (const QJsonValue& v : c.entries())
        EXPECT_EQ(v.toObject().value("ProjectConverPath").toString(), "/c/new.png");
    EXPECT_EQ(pj::GetProjectCover(upper, c.list()), QString()) << "another project";
    ASSERT_TRUE(pj::SetProjectCover(upper, "/c/up.png", c.list()));
    // The upper-case path matches neither duplicate and is appended: 2 + 1 = 3.
    EXPECT_EQ(c.entries().size(), 3);
}

TEST(CoverHistory, EntriesOfProjectsThatAreGoneAreDropped) {
    Covers c;
    const QString kept = c.file("kept.pve"), gone = c.file("gone.pve");
    ASSERT_TRUE(pj::SetProjectCover(gone, QString(), c.list()));
    ASSERT_TRUE(pj::SetProjectCover(kept, QString(), c.list()));
    // Removing the project leaves the list as it is; the entry goes when the next cover is
    // recorded.
    QFile::remove(gone);
    const QString fresh = c.file("fresh.pve");
    ASSERT_TRUE(pj::SetProjectCover(fresh, QString(), c.list()));
    QStringList projects;
    for (const QJsonValue& v : c.entries())
        projects << v.toObject().value("ProjectPath").toString();
    // Remaining entries keep their order and the new one comes last. The extra parentheses keep
    // the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(projects, (QStringList{kept, fresh}));
}

TEST(CoverHistory, AnUnparsableListIsNeverOverwritten) {
    Covers c;
    const QString project = c.file("a.pve");
    // The JSON breaks off in the middle of a key, as a half-written file would.
    c.file("RecentlyConver.js", "{\"HistoryList\":[{\"Proj");
    EXPECT_FALSE(pj::SetProjectCover(project, "/c/x.png", c.list()));
    EXPECT_EQ(c.bytes(), QByteArray("{\"HistoryList\":[{\"Proj"));
    EXPECT_EQ(pj::GetProjectCover(project, c.list()), QString());
    // A missing list and an unparsable one give the reader the same answer, an empty cover.
    EXPECT_EQ(pj::GetProjectCover(project, c.dir.filePath("none.js")), QString());
}

// After a save the project is listed and its cover is the picture the timeline offers, written
// into the configuration folder; a main track without clips clears the cover, no main track
// leaves it, and a second save replaces the picture file.
TEST(CoverHistory, ASavedProjectIsListedWithTheTimelinesCover) {
    Covers c;
    // The folder is used as a plain string prefix, so it has to end with a slash.
    const QString config = c.dir.path() + "/";
    const QString project = c.file("Trip.pve");
    QImage red(32, 24, QImage::Format_RGB32);
    red.fill(Qt::red);
    pj::TimelineCover cover{true, red};
    ASSERT_EQ(pj::RecordSavedProject(config, project, true, &cover), pj::ListedIn::Recent);
    const QString first = pj::GetProjectCover(project, pj::CoverListFile(config));
    ASSERT_TRUE(first.startsWith(config + "ProjectConver/")) << first.toStdString();
    EXPECT_EQ(QImage(first).pixelColor(5, 5), QColor(Qt::red));

    // At once, within the same millisecond on a fast machine: a picture of its own all the same.
    ASSERT_EQ(pj::RecordSavedProject(config, project, true, &cover), pj::ListedIn::Recent);
    const QString second = pj::GetProjectCover(project, pj::CoverListFile(config));
    // With a reused name the new path would equal the recorded one, and the deletion of the old
    // picture could not be seen.
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFileInfo::exists(first)) << "the old picture goes";

    // Default-constructed, so it reports no main track; the recorded cover must survive the save.
    const pj::TimelineCover noMainRow;
    pj::RecordSavedProject(config, project, true, &noMainRow);
    EXPECT_EQ(pj::GetProjectCover(project, pj::CoverListFile(config)), second);
    // Here the main track exists but its picture is null, which clears the cover and deletes the
    // file.
    const pj::TimelineCover emptyMainRow{true, QImage()};
    pj::RecordSavedProject(config, project, true, &emptyMainRow);
    EXPECT_TRUE(pj::GetProjectCover(project, pj::CoverListFile(config)).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(second));
    // An empty project path is listed nowhere, even with a cover at hand.
    EXPECT_EQ(pj::RecordSavedProject(config, QString(), true, &cover), pj::ListedIn::Nothing);
}

// One save's bookkeeping as one step: the file becomes the current project, it is listed (a recent
// work, or a draft when closed back to the start page while the recent list does not hold it)
// with the timeline's cover, and the crash-restore draft it supersedes goes with its folder.
TEST(CoverHistory, OneStepAfterASaveListsCoversAndDropsTheDraft) {
    struct Case {
        const char* name;
        bool listRecently;
        pj::ListedIn where;
    };
    for (const Case& k : {Case{"saved", true, pj::ListedIn::Recent},
                          Case{"closed to the start page", false, pj::ListedIn::Draft}}) {
        SCOPED_TRACE(k.name);
        Covers c;
        const QString config = c.dir.path() + "/";
        const QString project = c.file("Trip.pve");
        // The recent list holds another project, so the draft case is decided by Trip.pve being
        // absent from it and not by the list being empty.
        ASSERT_TRUE(pj::AddToProjectList(pj::RecentListFile(config), c.file("Other.pve")));
        const QString drafts = config + "Draft/";
        ASSERT_TRUE(QDir().mkpath(drafts));
        const QString draft = drafts + "Trip_20240301.pve";
        // The temporary QFile creates an empty file and closes it at the end of the statement.
        QFile(draft).open(QIODevice::WriteOnly);
        QFile(drafts + "Info.ini").open(QIODevice::WriteOnly);
        ASSERT_TRUE(QFileInfo::exists(draft));
        QImage red(32, 24, QImage::Format_RGB32);
        red.fill(Qt::red);
        const pj::TimelineCover cover{true, red};
        // Both start with values that differ from the expected ones, so a call that left them
        // alone would fail below.
        QString current = c.file("Before.pve"), draftFile = draft;
        pj::SavedProjectBookkeeping book;
        book.configDir = config;
        book.draftDir = drafts;
        book.bListRecently = k.listRecently;
        // The bookkeeping holds a pointer, so the cover must outlive the call.
        book.cover = &cover;

        // The last argument gives the call access to both locals: it sets current to the project
        // and empties draftFile.
        EXPECT_EQ(pj::RecordProjectSave(project, book, {current, draftFile}), k.where);
        EXPECT_EQ(current, project);
        EXPECT_TRUE(draftFile.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(draft));
        EXPECT_FALSE(QFileInfo::exists(drafts)) << "the draft folder and its record go";
        // The list is chosen by the expected outcome, so the entry itself is checked and not just
        // the returned value.
        const QString list =
            k.where == pj::ListedIn::Recent ? pj::RecentListFile(config) : pj::DraftListFile(config);
        EXPECT_TRUE(pj::ReadProjectList(list).contains(project));
        const QString picture = pj::GetProjectCover(project, pj::CoverListFile(config));
        ASSERT_FALSE(picture.isEmpty());
        EXPECT_EQ(QImage(picture).pixelColor(5, 5), QColor(Qt::red));
    }
}

} // namespace CoverHistoryTest_cpp
