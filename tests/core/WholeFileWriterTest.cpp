// The one writer of whole files: a file is replaced whole or not at all, and a failed write says
// why and leaves the old file byte for byte.
#include "core/WholeFileWriter.h"
#include "core/MemIniFile.h"
#include "support/FullDiskTable.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace WholeFileWriterTest_cpp {

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void writeRaw(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray pattern(qsizetype size, char seed) {
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        b[i] = char(seed + i % 61);
    return b;
}

QStringList filesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(WholeFileWriter, ReplacesTheFileWholeKeepingItsPermissionsAndLeavesNothingElse) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Setting_UTF8.ini");
    FileWriteOutcome out = WriteFileWhole(path, "[Common]\r\nA=1\r\n");
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_TRUE(out.error.isEmpty());
    EXPECT_EQ(readAll(path), QByteArray("[Common]\r\nA=1\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    out = WriteFileWhole(path, "B");
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(readAll(path), QByteArray("B"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "a replaced file keeps its permissions";
    out = WriteFileWhole(path, QByteArray());
    ASSERT_TRUE(out.ok);
    EXPECT_TRUE(readAll(path).isEmpty()) << "empty content is written as an empty file";
    EXPECT_EQ(filesIn(dir.path()), QStringList({"Setting_UTF8.ini"})) << "no temporary file stays";
}

TEST(WholeFileWriter, ALinkStaysAndTheFileItNamesIsReplaced) {
    QTemporaryDir dir;
    const QString real = dir.filePath("real.json");
    const QString link = dir.filePath("link.json");
    writeRaw(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(WriteFileWhole(link, "new").ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(real), QByteArray("new"));
}

TEST(WholeFileWriter, WhatCannotBeWrittenFailsWithItsReason) {
    QTemporaryDir dir;
    const FileWriteOutcome missing = WriteFileWhole(dir.filePath("no/such/folder/x.ini"), "x");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.systemError, ENOENT);
    EXPECT_TRUE(missing.error.contains("x.ini")) << missing.error.toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const FileWriteOutcome folder = WriteFileWhole(dir.filePath("folder"), "x");
    EXPECT_FALSE(folder.ok);
    EXPECT_FALSE(folder.error.isEmpty());
    EXPECT_TRUE(QFileInfo(dir.filePath("folder")).isDir());
    EXPECT_FALSE(WriteFileWhole(QString(), "x").ok);
    EXPECT_EQ(filesIn(dir.path()), QStringList());
}

// A full disk (a file size limit below the new content): small files, which a buffered writer
// reports as written, and large ones fail alike; the old file is byte-identical, no temporary
// file stays, and the reason says the disk is full.
TEST(WholeFileWriter, AFullDiskFailsAndKeepsTheOldFileByteForByte) {
    struct Case {
        const char* name;
        qsizetype oldSize;
        qsizetype newSize;
        rlim_t limit;
    };
    const Case cases[] = {
        {"small file, no room at all", 300, 5900, 0},
        {"small file, room for part", 300, 5900, 4096},
        {"small file shrinking below the limit's edge", 6000, 5000, 1000},
        {"large file", 200000, 400000, 65536},
        {"large file, room for all but the end", 200000, 400000, 399999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("Recently.ini");
        const QByteArray old = pattern(c.oldSize, 'A');
        writeRaw(path, old);
        FileWriteOutcome out;
        {
            FileSizeLimit full(c.limit);
            ASSERT_TRUE(full.set());
            out = WriteFileWhole(path, pattern(c.newSize, 'a'));
        }
        EXPECT_FALSE(out.ok);
        EXPECT_TRUE(out.diskFull()) << out.error.toStdString();
        EXPECT_TRUE(out.error.startsWith(path)) << out.error.toStdString();
        EXPECT_EQ(readAll(path), old);
        EXPECT_EQ(filesIn(dir.path()), QStringList({"Recently.ini"}));
        // With room again the same write goes through.
        ASSERT_TRUE(WriteFileWhole(path, pattern(c.newSize, 'a')).ok);
        EXPECT_EQ(readAll(path), pattern(c.newSize, 'a'));
    }
}

// The settings file (and every INI file written through MemIniFile) met by a full disk.
TEST(WholeFileWriter, TheSettingsFileReportsAFullDiskAndKeepsTheOldFile) {
    RunFullDiskRow({"Setting_UTF8.ini",
                    [](const QString& d) {
                        MemIniFile ini(d + "/Setting_UTF8.ini");
                        ini.writeString("Common", "SaveDir", "/old/");
                        ASSERT_TRUE(ini.updateFile());
                    },
                    [](const QString& d) {
                        MemIniFile ini(d + "/Setting_UTF8.ini");
                        for (int i = 0; i < 40; ++i)
                            ini.writeString("Common", QStringLiteral("Key%1").arg(i),
                                            "a value of some length");
                        return ini.updateFile();
                    }});
}

// A drawn text's picture in the program's temporary folder: a PNG that reads back with every
// pixel of the picture (text pictures have soft, partly transparent edges); a name already taken
// is refused and that file left alone; a full disk leaves no file and says so.
TEST(WholeFileWriter, AScratchPictureReadsBackPixelForPixelAndFailsLeavingNothing) {
    QImage picture(97, 23, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int a = (x * 7 + y * 13) % 256;
            picture.setPixelColor(x, y, QColor((x * 5) % 256, (y * 11) % 256, (x + y) % 256, a));
        }
    QTemporaryDir dir;
    const QString path = dir.filePath("text_1_0.png");
    ASSERT_TRUE(WriteScratchPicture(path, picture).ok);
    QImage back(path);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32_Premultiplied), picture);

    const QByteArray before = readAll(path);
    const FileWriteOutcome taken = WriteScratchPicture(path, QImage(4, 4, QImage::Format_ARGB32));
    EXPECT_FALSE(taken.ok);
    EXPECT_EQ(readAll(path), before);

    EXPECT_FALSE(WriteScratchPicture(dir.filePath("nothing.png"), QImage()).ok);
    FileWriteOutcome full;
    {
        FileSizeLimit limit(100);
        ASSERT_TRUE(limit.set());
        full = WriteScratchPicture(dir.filePath("text_2_0.png"), picture);
    }
    EXPECT_FALSE(full.ok);
    EXPECT_TRUE(full.diskFull()) << full.error.toStdString();
    EXPECT_EQ(filesIn(dir.path()), QStringList({"text_1_0.png"}));
}

} // namespace WholeFileWriterTest_cpp
