/*
 * Answers questions about the machine from Qt, the kernel's /sys tree and the mounted volumes, and
 * can ask for a power-off. WmiQueryProperty maps a class and property to one of these sources and
 * tidies the values through joinValues; the caption and adapter functions go through it. Both
 * drive searches share largestFreeVolume, whose NTFS filter uses the same type mapping as
 * GetFileSystemName. The processor count is kept in the global g_nProcessorCount; the other
 * answers are not cached here.
 */
#include "core/SystemInfo.h"

#include "core/FoundationGlobals.h"
#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>

namespace {

QString joinValues(const QStringList& values) {
    QStringList kept;
    for (const QString& v : values) {
        const QString t = v.trimmed();
        if (!t.isEmpty())
            kept.append(t);
    }
    // "none" is tested on the joined text, so a sole "none" gives an empty result while
    // "none,i915" stays as it is.
    const QString joined = kept.join(QLatin1Char(','));
    return joined.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0 ? QString() : joined;
}

// Driver names of the display adapters the kernel knows (one per card).
QStringList videoControllers() {
    QStringList names;
    const QDir drm(QStringLiteral("/sys/class/drm"));
    const QStringList cards =
        drm.entryList({QStringLiteral("card*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& card : cards) {
        if (card.contains(QLatin1Char('-')))
            continue; // a connector such as card0-HDMI-A-1
        // The link points to the driver's folder, whose last path part is the name: a target
        // ending in "/drivers/i915" gives "i915". A card without the link is skipped, and two
        // cards with one driver list it twice.
        const QString driver =
            QFileInfo(drm.filePath(card + QStringLiteral("/device/driver"))).symLinkTarget();
        if (!driver.isEmpty())
            names.append(QFileInfo(driver).fileName());
    }
    return names;
}

QString largestFreeVolume(bool ntfsOnly) {
    QString best;
    // Starting below zero lets a volume with 0 free bytes still be chosen when it is the only
    // candidate.
    qint64 bestFree = -1;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.isReadOnly())
            continue;
        if (!volume.device().startsWith("/dev/"))
            continue; // memory and pseudo file systems
        // Tests the mount folder itself, so a volume where the user can write only in subfolders
        // is passed over.
        if (!QFileInfo(volume.rootPath()).isWritable())
            continue;
        if (ntfsOnly &&
            fileSystemNameFromType(QString::fromUtf8(volume.fileSystemType())) != QLatin1String("NTFS"))
            continue;
        if (volume.bytesAvailable() >= bestFree) {
            bestFree = volume.bytesAvailable();
            best = volume.rootPath();
        }
    }
    return best;
}

} // namespace

bool IsVistaOrLater() {
    return true;
}

bool IsWindows64Bit() {
    // Asks about the processor in use, with names such as "x86_64" or "arm64", not about how the
    // program was built.
    return QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"));
}

QString WmiQueryProperty(const QString& className, const QString& property) {
    if (className.compare(QLatin1String("OperatingSystem"), Qt::CaseInsensitive) == 0) {
        if (property.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
            return joinValues({QSysInfo::prettyProductName()});
        // The version reported is the kernel's, not the distribution's.
        if (property.compare(QLatin1String("Version"), Qt::CaseInsensitive) == 0)
            return joinValues({QSysInfo::kernelVersion()});
    } else if (className.compare(QLatin1String("VideoController"), Qt::CaseInsensitive) == 0 &&
               property.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
        return joinValues(videoControllers());
    }
    return QString();
}

QString GetOSCaptionVersion() {
    return WmiQueryProperty(QStringLiteral("OperatingSystem"), QStringLiteral("Caption")) + QLatin1Char(' ') +
           WmiQueryProperty(QStringLiteral("OperatingSystem"), QStringLiteral("Version"));
}

QString GetVideoControllerNames() {
    return WmiQueryProperty(QStringLiteral("VideoController"), QStringLiteral("Name"));
}

bool ShutdownWindows() {
    const QString systemctl = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (systemctl.isEmpty()) {
        WriteLog(QStringLiteral("ShutdownWindows: systemctl not found"));
        return false;
    }
    // Blocks until systemctl ends. A failed start or a crash gives a negative code, so zero alone
    // counts as accepted.
    const int rc = QProcess::execute(systemctl, {QStringLiteral("poweroff")});
    WriteLog(QStringLiteral("ShutdownWindows: systemctl poweroff returned %1").arg(rc));
    return rc == 0;
}

int32_t GetProcessorCount() {
    // A negative count means not read yet; the first call fills it for later ones.
    if (g_nProcessorCount < 0)
        g_nProcessorCount = std::max(1, QThread::idealThreadCount());
    return g_nProcessorCount;
}

QString fileSystemNameFromType(const QString& type) {
    // FAT32 must be tested before FAT, which it contains. "vfat" gives "FAT", "ntfs3" gives
    // "NTFS", and a type matching nothing, such as "ext4", falls through to "FAT32".
    const QString upper = type.toUpper();
    if (upper.contains(QLatin1String("FAT32")))
        return QStringLiteral("FAT32");
    if (upper.contains(QLatin1String("FAT")))
        return QStringLiteral("FAT");
    if (upper.contains(QLatin1String("NTFS")))
        return QStringLiteral("NTFS");
    return QStringLiteral("FAT32");
}

QString GetFileSystemName(const QString& root) {
    const QStorageInfo volume(root);
    if (root.isEmpty() || !volume.isValid() || !volume.isReady())
        return QStringLiteral("FAT32");
    return fileSystemNameFromType(QString::fromUtf8(volume.fileSystemType()));
}

QString GetLargestFreeNtfsDrive() {
    return largestFreeVolume(true);
}

QString GetLargestFreeFixedDrive() {
    return largestFreeVolume(false);
}
