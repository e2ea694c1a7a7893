#pragma once
// Questions about the system, answered in Linux terms.
#include <QString>
#include <cstdint>

// The program always runs on a system with the features that Windows Vista brought.
bool IsVistaOrLater();
// True on a 64-bit system.
bool IsWindows64Bit();

// The system-management query of the original, for the classes the program asks
// about: "OperatingSystem" ("Caption", "Version") and "VideoController" ("Name").
// Values are trimmed and joined with ","; "none" (any case) and unknown questions
// give an empty text.
QString WmiQueryProperty(const QString& className, const QString& property);
// "<operating system name> <version>".
QString GetOSCaptionVersion();
// The display adapters' driver names joined with ","; empty when none are found.
QString GetVideoControllerNames();

// Asks the system to power off the ordinary way (shutdown inhibitors and the
// system's policy apply; running programs are not forced). True when the request
// was accepted.
bool ShutdownWindows();

// Number of processors, read once (g_nProcessorCount); at least 1.
int32_t GetProcessorCount();

// The file-system class of a volume's type name: "NTFS", "FAT" or "FAT32".
QString fileSystemNameFromType(const QString& type);
// GetFileSystemName of the volume holding root; "FAT32" when it cannot be read.
QString GetFileSystemName(const QString& root);
// The mount folder of the local volume with the most free bytes whose root we may
// write to (ties go to the later one), among those of class "NTFS" / among all;
// empty when there is none.
QString GetLargestFreeNtfsDrive();
QString GetLargestFreeFixedDrive();
