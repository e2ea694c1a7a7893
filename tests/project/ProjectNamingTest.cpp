// Save as suggestions, the rename table and draft names.
#include "project/ProjectNaming.h"
#include "core/PathNames.h"
#include "support/WithoutRoot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ProjectNamingTest_cpp {

namespace {

// Creates the file or empties an existing one, and hands the path back so that a test can name and
// create a file in one expression. The content matters only where a test passes its own bytes.
QString touch(const QString& path, const QByteArray& bytes = "{}") {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// A file that cannot be opened reads as empty, so a project that vanished during a rename fails
// the comparison with "project".
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(ProjectNaming, SaveAsSuggestsTheFirstFreeNumber) {
    QTemporaryDir dir;
    EXPECT_EQ(MakeUniqueProjectName(dir.path(), "base"), "base_1.pve");
    touch(dir.filePath("base_1.pve"));
    touch(dir.filePath("base_2.pve"));
    EXPECT_EQ(MakeUniqueProjectName(dir.path(), "base"), "base_3.pve");
    // The same folder with a trailing slash has to find the same taken names.
    EXPECT_EQ(pj::SuggestSaveAsName(dir.path() + "/", "base"), "base_3.pve");
    EXPECT_EQ(pj::SuggestSaveAsName(QString(), "base"), "base_1.pve") << "no remembered folder";
}

TEST(ProjectNaming, ExtensionInAnyCase) {
    for (const char* name : {"a.pve", "a.PVE", "a.Pve", "/x/y/a.pVe"})
        EXPECT_TRUE(pj::HasProjectExtension(name)) << name;
    // Near misses: a cut extension, one that is not last, a bare word without a dot, and an
    // underscore in the dot's place.
    for (const char* name : {"a.pv", "a.pve.bak", "pve", "a_pve"})
        EXPECT_FALSE(pj::HasProjectExtension(name)) << name;
    EXPECT_EQ(pj::WithProjectExtension("/x/a"), "/x/a.pve");
    // An extension already there in another case is kept as typed, not doubled to a.PVE.pve.
    EXPECT_EQ(pj::WithProjectExtension("/x/a.PVE"), "/x/a.PVE");
    // Only the last extension comes off, so dots inside a title survive.
    EXPECT_EQ(GetFileTitle("/x/Trip.v2.pve"), "Trip.v2");
    EXPECT_EQ(GetCleanFileTitle("/x/Tr?ip.pve"), "Trip");
}

TEST(ProjectNaming, RenameTable) {
    QTemporaryDir dir;
    struct Case {
        const char* newName;
        int result;
        const char* fileAfter; // the project file's name afterwards
    };
    // The rows depend on their order, because each starts from the name the row before left: Trip
    // becomes Holiday, then Summer, and every refused row must still find Summer.pve. A row moved
    // or added in between changes what the later ones expect.
    const Case cases[] = {
        {"trip", pj::kRenameDone, "Trip.pve"},           // the same name in another case: unchanged
        {"  Holiday  ", pj::kRenameDone, "Holiday.pve"}, // trimmed
        {"Summer.PVE", pj::kRenameDone, "Summer.pve"},   // a typed extension is taken off
        {"Taken", pj::kRenameExists, "Summer.pve"},      // another project has that name
        {"../escape", pj::kRenameRefused, "Summer.pve"}, // no way out of the folder
        {"sub/dir", pj::kRenameRefused, "Summer.pve"},   // no separators
        {"back\\slash", pj::kRenameRefused, "Summer.pve"},
        {"..", pj::kRenameRefused, "Summer.pve"},
        {"a..b", pj::kRenameRefused, "Summer.pve"},
        {"旅行 2024", pj::kRenameDone, "旅行 2024.pve"},
    };
    // The two files differ in content, so a rename that wrote over the wrong one would show in the
    // bytes.
    QString project = touch(dir.filePath("Trip.pve"), "project");
    touch(dir.filePath("Taken.pve"), "other");
    for (const Case& c : cases) {
        // The call also updates the path in project when it renames, which is why the next lines
        // look the file up through that variable.
        EXPECT_EQ(pj::ChangeProjectName(project, QString::fromUtf8(c.newName)), c.result) << c.newName;
        EXPECT_EQ(QFileInfo(project).fileName(), QString::fromUtf8(c.fileAfter)) << c.newName;
        EXPECT_EQ(bytesOf(project), "project") << c.newName;
    }
    EXPECT_EQ(bytesOf(dir.filePath("Taken.pve")), "other") << "never overwritten";
    // Still two files after all the renames: a rename moves the project and leaves no copy under
    // the old name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(ProjectNaming, RenameWithoutAFileOrWithAFailedMove) {
    QString none;
    EXPECT_EQ(pj::ChangeProjectName(none, "x"), pj::kRenameNoProject);
    QTemporaryDir dir;
    QString project = touch(dir.filePath("a.pve"));
    // A read-only folder, as a user (not root) meets it.
    EXPECT_TRUE(vetest::RunWithoutRoot(dir.path(), [&] {
        // Renaming changes the folder's entries, so taking away the folder's write permission is
        // enough to make the move fail; the file's own permissions stay as they were.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const int result = pj::ChangeProjectName(project, "b");
        // Write permission comes back before anything is judged, so that the temporary folder can
        // be removed whatever the result.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A failed move must leave both sides alone: the caller's path as well as the files on
        // disk.
        const bool stays = project == dir.filePath("a.pve") && QFileInfo::exists(project) &&
                           !QFileInfo::exists(dir.filePath("b.pve"));
        if (result != pj::kRenameFailed || !stays)
            std::fprintf(stderr, "result %d, the name stays: %d\n", result, int(stays));
        return result == pj::kRenameFailed && stays;
    }));
}

TEST(ProjectNaming, DraftNames) {
    QTemporaryDir dir;
    const QDateTime when(QDate(2024, 3, 1), QTime(9, 15, 2));
    // The project must exist on disk for its title to be used; the last check below passes a path
    // with no file and gets the time stamp alone.
    const QString project = touch(dir.filePath("Trip.pve"));
    EXPECT_EQ(pj::DraftFileName("/cfg/Draft/", project, when), "/cfg/Draft/Trip_20240301_091502.pve");
    EXPECT_EQ(pj::DraftFileName("/cfg/Draft/", QString(), when), "/cfg/Draft/20240301_091502.pve");
    EXPECT_EQ(pj::DraftFileName("/cfg/Draft/", dir.filePath("gone.pve"), when),
              "/cfg/Draft/20240301_091502.pve");
}

// A title that takes most of a file name's room is shortened by whole characters, so that the
// draft's name stays within the system's 255 bytes; one that fits is kept whole.
TEST(ProjectNaming, DraftNamesOfLongTitlesFitTheNameLimit) {
    QTemporaryDir dir;
    const QDateTime when(QDate(2024, 3, 1), QTime(9, 15, 2));
    // The tail takes 20 bytes: 16 for the stamp with its two underscores and 4 for the extension.
    // That leaves 255 - 20 = 235 bytes for the title.
    const QString tail = "_20240301_091502.pve";
    struct Case {
        QString title;
        QString expectedTitle;
    };
    const QString chinese82(82, QChar(0x65C5)); // 246 bytes
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Each title plus ".pve" must itself fit in 255 bytes, since the project file is really
    // created; 251 is therefore the longest possible. For the emoji, 58 × 4 = 232 bytes fit, while
    // a 59th would need 236.
    const Case cases[] = {
        {QString(235, u'n'), QString(235, u'n')}, // exactly fits
        {QString(251, u'n'), QString(235, u'n')}, // cut by bytes
        {chinese82, QString(78, QChar(0x65C5))},  // 78 × 3 = 234: no half character
        {emoji.repeated(62), emoji.repeated(58)}, // 4 bytes (two UTF-16 units) each
    };
    for (const Case& c : cases) {
        const QString project = touch(dir.filePath(c.title + ".pve"));
        const QString draft = pj::DraftFileName("/cfg/Draft/", project, when);
        EXPECT_EQ(draft, "/cfg/Draft/" + c.expectedTitle + tail) << c.title.size();
        // The limit counts encoded bytes, not the UTF-16 units that QString::size() gives.
        EXPECT_LE(QFile::encodeName(QFileInfo(draft).fileName()).size(), 255);
        QFile::remove(project);
    }
}

} // namespace ProjectNamingTest_cpp
