/*
 * Checks queries about the machine: file system classes, drives with the most free space,
 * processor count, system texts and the shutdown request. Answers that depend on the host are
 * tested only for their form, while the type table and the shutdown have exact expectations. The
 * shutdown case swaps PATH for a folder holding a script, so no real power-off is requested.
 */
#include "core/SystemInfo.h"
#include "core/FoundationGlobals.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace SystemInfoTest_cpp {

TEST(SystemInfo, FileSystemClassTable) {
    struct Case {
        const char* type;
        const char* name;
    } const cases[] = {
        {"exfat", "FAT"}, {"exFAT", "FAT"},  {"vfat", "FAT"},   {"msdos", "FAT32"}, {"FAT32", "FAT32"},
        {"NTFS", "NTFS"}, {"ntfs3", "NTFS"}, {"ext4", "FAT32"}, {"", "FAT32"},
    };
    // Matching ignores case. Unknown and empty types fall back to "FAT32", so ext4 lands there
    // too, while vfat and exfat give the shorter "FAT".
    for (const Case& c : cases)
        EXPECT_EQ(fileSystemNameFromType(c.type), QString(c.name)) << c.type;
    EXPECT_EQ(GetFileSystemName(""), "FAT32");
}

TEST(SystemInfo, LargestFreeVolumesAreWritableMountRoots) {
    for (const QString& root : {GetLargestFreeFixedDrive(), GetLargestFreeNtfsDrive()}) {
        if (root.isEmpty())
            continue; // e.g. inside a container without block devices
        EXPECT_TRUE(root.startsWith('/'));
    }
    const QString ntfs = GetLargestFreeNtfsDrive();
    if (!ntfs.isEmpty()) {
        EXPECT_EQ(GetFileSystemName(ntfs), "NTFS");
    }
}

TEST(SystemInfo, ProcessorCountIsReadOnce) {
    const int32_t n = GetProcessorCount();
    EXPECT_GE(n, 1);
    EXPECT_EQ(g_nProcessorCount, n);
    // The planted 77 can come back only if the function returns the stored global without asking
    // the system.
    g_nProcessorCount = 77; // cached: not read again
    EXPECT_EQ(GetProcessorCount(), 77);
    // Removes the planted value so that later callers in this process do not get 77.
    g_nProcessorCount = -1;
}

TEST(SystemInfo, QueriesAnswerPlainTexts) {
    EXPECT_TRUE(IsVistaOrLater());
    const QString os = GetOSCaptionVersion();
    EXPECT_GT(os.size(), 2);
    EXPECT_FALSE(os.startsWith(' '));
    EXPECT_EQ(WmiQueryProperty("Processor", "Name"), "");
    EXPECT_FALSE(GetVideoControllerNames().contains(",,"));
    // A 64-bit process implies a 64-bit system; a 32-bit process has to go by the processor
    // architecture.
    EXPECT_EQ(IsWindows64Bit(), sizeof(void*) == 8 || QSysInfo::currentCpuArchitecture().contains("64"));
}

// A stand-in systemctl on PATH records what the shutdown asks for.
TEST(SystemInfo, ShutdownAsksForAnOrdinaryPowerOff) {
    QTemporaryDir dir;
    const QString record = dir.filePath("args");
    const QString fake = dir.filePath("systemctl");
    {
        // The inner block closes the script before it is run, because Linux refuses to execute a
        // file that is still open for writing.
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script stores its arguments in the record file and exits with FAKE_RC, or 0 when
        // that is unset. It relies on the shell's built-in echo, as PATH will hold no other tools.
        f.write(QString("#!/bin/sh\necho \"$@\" > '%1'\nexit ${FAKE_RC:-0}\n").arg(record).toUtf8());
    }
    QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // PATH is replaced, not extended, so the system's own systemctl cannot be found.
    qputenv("PATH", QFile::encodeName(dir.path()));

    EXPECT_TRUE(ShutdownWindows());
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll().trimmed(), "poweroff") << "no --force, no -i";
    args.close();

    qputenv("FAKE_RC", "1");
    EXPECT_FALSE(ShutdownWindows()) << "a refused request is not success";
    qunsetenv("FAKE_RC");
    // This folder does not exist, which covers the case where the command cannot be started.
    qputenv("PATH", QByteArray(dir.path().toUtf8() + "/none"));
    EXPECT_FALSE(ShutdownWindows());
    qputenv("PATH", oldPath);
}

} // namespace SystemInfoTest_cpp
