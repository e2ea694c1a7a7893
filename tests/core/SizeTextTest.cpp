/*
 * Checks the two size formatters against each other's conventions: the one that takes a path
 * writes "1.5KB", the one that takes a byte count writes "1.5 KB". The file cases create files of
 * a set length in a temporary folder and pass their paths on, so the size lookup and the
 * formatting are tested together. The remaining cases cover the size estimates and the free space
 * of a folder.
 */
#include "core/SizeText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace SizeTextTest_cpp {

namespace {

// Sets the length with resize, so no content is written. An empty string reports failure, and the
// caller decides whether that fails or skips the test.
QString makeFile(const QTemporaryDir& dir, const QString& name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
        return QString();
    return path;
}

} // namespace

TEST(SizeText, FileSizeTextTable) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        qint64 size;
        const char* text;
    } const cases[] = {
        {0, "0B"},           {1023, "1023B"},  {1024, "1KB"},      {1536, "1.5KB"},
        {1048575, "1024KB"}, {1048576, "1MB"}, {1572864, "1.5MB"}, {1153434, "1.1MB"}, // 1.1000003 MiB
        {1310720, "1.2MB"}, // 1.25 MiB: the half goes to the even neighbour
    };
    // The unit is settled before rounding: 1048575 is still below 1 MB, so it is shown as "1024KB"
    // and not as "1MB".
    for (const Case& c : cases) {
        const QString path = makeFile(dir, QStringLiteral("f%1").arg(c.size), c.size);
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(FormatFileSizeText(path), QString::fromLatin1(c.text)) << c.size;
    }
    EXPECT_EQ(FormatFileSizeText(dir.filePath("missing")), "0B");
}

TEST(SizeText, FileSizeAbove4GiBIsExact) {
    QTemporaryDir dir;
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 7; // sparse: takes no disk space
    const QString path = makeFile(dir, "big.bin", size);
    if (path.isEmpty())
        GTEST_SKIP() << "no sparse files here";
    EXPECT_EQ(GetFileSize64(path), size);
    // This formatter stops at MB: 5 GiB is 5120 MB, and the 7 extra bytes vanish in the rounding.
    EXPECT_EQ(FormatFileSizeText(path), "5120MB");
    EXPECT_EQ(GetFileSize64(dir.path()), 0) << "a folder has no size";
    EXPECT_EQ(GetFileSize64(dir.filePath("none")), 0);
}

TEST(SizeText, ByteSizeTable) {
    struct Case {
        int64_t bytes;
        const char* text;
    } const cases[] = {
        {5 * 1024 * 1024, "5 MB"},
        {100, "100 B"},
        {0, "0 B"},
        {512, "512 B"}, // 0.5 KB begins with "0"
        {10 * 1024, "10 KB"},
        {3 * 1024 + 512, "3.5 KB"},
        {int64_t(1024) * 1024 * 1024, "1 GB"},
        {int64_t(1024) * 1024 * 1024 - 1, "1 GB"},
        {int64_t(3) * 1024 * 1024 * 1024 / 2, "1.5 GB"},
        {int64_t(6) * 1024 * 1024 * 1024 * 1024, "6144 GB"},
        {int64_t(1024) * 1024 * 1024 / 200, "5.12 MB"},
    };
    // Up to two decimals appear: 1 GiB / 200 is 5368709 bytes, or 5.12 MB. One byte below 1 GiB
    // already rounds to "1 GB", where the file formatter would stay in the smaller unit.
    for (const Case& c : cases)
        EXPECT_EQ(FormatByteSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(SizeText, EstimatesUse64BitProducts) {
    // 1000000 kbit/s for 10 hours overflows a 32-bit product.
    EXPECT_NEAR(EstimateVideoSizeMB(1000000, 36000), 1000000.0 * 36000 / 8388.608, 1.0);
    EXPECT_NEAR(EstimateVideoSizeMB(2000000, 36000), 1000000.0 * 36000 / 8388.608, 1.0) << "rate capped";
    // One kbit is 125 bytes and 1048576 / 125 = 8388.608, hence the divisor. 128 kbit/s for 60 s
    // gives about 0.916 MB.
    EXPECT_NEAR(EstimateAudioSizeMB(128, 60), 128.0 * 60 / 8388.608, 1e-4);
    EXPECT_EQ(EstimateVideoSizeMB(6000, 0), 0.0f);
}

TEST(SizeText, FreeBytesOfAMissingPathAreThoseOfItsFolder) {
    QTemporaryDir dir;
    const int64_t free = GetDiskFreeBytes(dir.path());
    EXPECT_GT(free, 0);
    // None of the three levels exists, so the lookup has to climb to the nearest existing folder.
    EXPECT_GT(GetDiskFreeBytes(dir.filePath("not/yet/made")), 0);
    EXPECT_EQ(GetDiskFreeBytes(QString()), 0);
}

} // namespace SizeTextTest_cpp
