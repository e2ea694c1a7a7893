// Writing a file that must not exist yet, and the clean-up of temporary files left by killed writes.
#include "core/NewFileWrite.h"
#include "core/WriteTempNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace NewFileWriteTest_cpp {

namespace {
QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(NewFileWrite, WritesOnlyWhereNoFileIsAndLeavesNothingElse) {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.pve");
    QString error;
    ASSERT_TRUE(WriteNewFileAtomic(path, "{\"a\":1}", &error)) << error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("{\"a\":1}"));
    EXPECT_FALSE(WriteNewFileAtomic(path, "{\"b\":2}", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readAll(path), QByteArray("{\"a\":1}")) << "an existing file is never replaced";
    EXPECT_FALSE(WriteNewFileAtomic(dir.filePath("missing/p.pve"), "x", &error));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"p.pve"}))
        << "no temporary file stays";
    EXPECT_TRUE(FileHoldsBytes(path, "{\"a\":1}", &error));
    EXPECT_FALSE(FileHoldsBytes(path, "{\"a\":2}", &error));
    EXPECT_FALSE(FileHoldsBytes(dir.filePath("none.pve"), "", &error)) << "a missing file holds nothing";
}

// Temporary files of writes killed in an earlier run go at the next start; nothing else does:
// names without the program's mark stay, however much they look like a temporary file.
TEST(NewFileWrite, StaleTemporaryFilesOfKilledWritesAreRemoved) {
    QTemporaryDir dir;
    const QStringList ours = {".20240101_000000.pve.vtmp-AbC123", ".Trip.pve.vtmp-x1Y2z3"};
    const QStringList others = {"Trip.pve",        "notes.txt.AbC123", "Trip.pve.abc",
                                "Trip.pve.AbC12_", "Trip.pve.AbC123",  "20240101_000000.pve.x1Y2z3"};
    for (const QString& name : ours + others) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(RemoveStaleWriteTemps(dir.path()), 2);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected = others;
    expected.sort();
    EXPECT_EQ(left, expected);
}

} // namespace NewFileWriteTest_cpp
