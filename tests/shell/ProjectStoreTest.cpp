/*
 * Checks, on real files in temporary folders, the helper that turns a date and time into an unused
 * project path, and the pair that adds to and reads back the recent-projects list, which runs from
 * oldest to newest.
 */
#include "shell/ProjectStore.h"
#include "support/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace ProjectStoreTest_cpp {

TEST(ProjectStore, DatedNameNeverPointsAtAnExistingFile) {
    QTemporaryDir dir;
    const QDateTime when(QDate(2024, 3, 1), QTime(9, 15, 2));
    const QString first = DatedProjectPath(dir.path(), when);
    EXPECT_EQ(first, dir.filePath("20240301_091502.pve"));
    // The clash is found on disk, so this file has to exist before the same time is asked for
    // again and yields the suffix _2.
    writeTextFile(first, "taken");
    EXPECT_EQ(DatedProjectPath(dir.path() + "/", when), dir.filePath("20240301_091502_2.pve"));
}

TEST(ProjectStore, RecentListDropsDuplicatesAndMissingFilesAndKeepsForty) {
    QTemporaryDir dir;
    const QString list = dir.filePath("Recently.ini");
    QStringList files;
    for (int i = 0; i < 45; ++i) {
        files << dir.filePath(QStringLiteral("p%1.pve").arg(i));
        // Each file must exist, since entries without one are dropped from the list.
        writeTextFile(files.last(), "{}");
    }
    for (const QString& f : files)
        ASSERT_TRUE(AddToRecentList(list, f));
    QStringList recent = ReadRecentList(list);
    ASSERT_EQ(recent.size(), 40);
    EXPECT_EQ(recent.last(), files.last());
    EXPECT_TRUE(readTextFile(list).startsWith("\xFF\xFE")) << "UTF-16 text";

    QFile::remove(files.at(10));
    // Adding a listed file again moves it to the end instead of repeating it.
    ASSERT_TRUE(AddToRecentList(list, files.at(20)));
    recent = ReadRecentList(list);
    EXPECT_FALSE(recent.contains(files.at(10))) << "its file is gone";
    EXPECT_EQ(recent.count(files.at(20)), 1) << "no duplicate";
    EXPECT_EQ(recent.last(), files.at(20));

    // On a case-sensitive file system another letter case names another file.
    const QString upper = dir.filePath(QStringLiteral("P20.PVE"));
    writeTextFile(upper, "{}");
    // With p10 gone the list holds 39 entries, so this one fits under the cap of 40 without
    // pushing another out.
    ASSERT_TRUE(AddToRecentList(list, upper));
    recent = ReadRecentList(list);
    EXPECT_TRUE(recent.contains(files.at(20)));
    EXPECT_EQ(recent.last(), upper);
}

} // namespace ProjectStoreTest_cpp
