#include "media/NetMaterialArchive.h"

#include "core/FolderUtils.h"
#include "core/IconvDecode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStringDecoder>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

QString fromGbk(const QByteArray& raw) {
    QString text;
    return IconvDecode(raw, "GBK", text) ? text : QString::fromLatin1(raw);
}

struct ArchiveCloser {
    void operator()(archive* a) const { archive_read_free(a); }
};

} // namespace

QString DecodeEntryName(const QByteArray& raw) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(raw);
    if (!utf8.hasError())
        return text;
    return fromGbk(raw);
}

QString SafeEntryPath(const QString& name) {
    QString path = name;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return {};
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return {};
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part == QLatin1String("."))
            continue;
        for (const QChar c : part)
            if (c.unicode() < 0x20)
                return {};
        parts.append(part);
    }
    return parts.join(QLatin1Char('/'));
}

namespace {

constexpr QLatin1StringView kUnpackFolderPrefix(".unpacking-");
// The mark an unpacking writes into its folder when it makes it, naming that folder.
constexpr char kUnpackMark[] = ".vantelo-unpack-mark";

QByteArray unpackMarkText(const QString& folderName) {
    return "Vantelo unpacking " + folderName.toUtf8() + '\n';
}

// Removes what an unpacking killed midway left in the folder: only folders it can prove an
// unpacking made (the name, the mark naming that folder, a real folder of this user) and that no
// live unpacking holds (another download, or another editor, unpacking into the same folder now).
void removeStaleUnpackFolders(const QString& folder) {
    const QStringList stale = QDir(folder).entryList({kUnpackFolderPrefix + QLatin1Char('*')},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& name : stale)
        RemoveMarkedFolder(folder + QLatin1Char('/') + name, kUnpackMark, unpackMarkText(name));
}

// Moves every entry of the unpacked folder (but its mark) into the destination, replacing an entry of the
// same name (a material's earlier files). Renames within one file system: each entry arrives whole.
// An entry already there is swapped with the new one in one step, so the destination never
// lacks it (another unpacking of the same material may be reading it as complete); the old one
// lands in the unpacking's folder and goes with it.
bool moveUnpackedInto(const QString& unpacked, const QString& dest, QString& error) {
    const QFileInfoList entries =
        QDir(unpacked).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == QLatin1String(kUnpackMark))
            continue; // the unpacking's own, not the material's
        const QString target = dest + QLatin1Char('/') + entry.fileName();
        const QByteArray from = QFile::encodeName(entry.absoluteFilePath());
        const QByteArray to = QFile::encodeName(target);
        bool moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0;
        if (!moved && errno == EEXIST)
            moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0;
        if (!moved && errno == EINVAL) { // a file system without the swap: remove, then move
            const QFileInfo old(target);
            if (old.isDir() && !old.isSymLink())
                QDir(target).removeRecursively();
            else if (old.exists() || old.isSymLink())
                QFile::remove(target);
            moved = QDir().rename(entry.absoluteFilePath(), target);
        }
        if (!moved) {
            error = QStringLiteral("cannot move %1 into place").arg(entry.fileName());
            return false;
        }
    }
    return true;
}

// The relative paths of the files the unpacking wrote that are not in the destination.
QStringList missingFiles(const QString& dest, const QSet<QString>& written) {
    QStringList missing;
    for (const QString& rel : written) {
        const QFileInfo file(dest + QLatin1Char('/') + rel);
        if (!file.isFile() || file.isSymLink())
            missing << rel;
    }
    return missing;
}

TUnpackResult unpackInto(const QString& package, const QString& root, const TUnpackLimits& limits,
                         const QString& stripTopFolder, QSet<QString>& written);

} // namespace

TUnpackResult UnpackMaterialPackage(const QString& package, const QString& destFolder,
                                    const TUnpackLimits& limits, const QString& stripTopFolder) {
    // The package is unpacked into a hidden folder beside the material's files and moved in only
    // when every entry was accepted and written: a refused package leaves nothing (no folders
    // either), and a kill midway leaves no half-written material file (the hidden folder goes
    // at the next unpacking).
    const QString dest = QDir::cleanPath(QFileInfo(destFolder).absoluteFilePath());
    QDir().mkpath(dest);
    removeStaleUnpackFolders(dest);
    const QString workName = kUnpackFolderPrefix + QString::number(QCoreApplication::applicationPid()) +
                             QLatin1Char('-') + QString::number(QRandomGenerator::global()->generate(), 16);
    const QString work = dest + QLatin1Char('/') + workName;
    // Held for the whole unpacking: another unpacking's sweep of the folder leaves it alone.
    const int held = MakeMarkedFolder(work, kUnpackMark, unpackMarkText(workName));
    if (held < 0) {
        TUnpackResult failed;
        failed.strError = QStringLiteral("cannot write into %1").arg(dest);
        return failed;
    }
    QSet<QString> written;
    TUnpackResult result = unpackInto(package, work, limits, stripTopFolder, written);
    if (result.bOk && !moveUnpackedInto(work, dest, result.strError))
        result.bOk = false;
    // Success only with every file in place: whatever took one away meanwhile fails the unpacking.
    if (result.bOk) {
        if (const QStringList missing = missingFiles(dest, written); !missing.isEmpty()) {
            result.bOk = false;
            result.strError = QStringLiteral("%1 of %2 files are missing after the unpacking, e.g. %3")
                                  .arg(missing.size())
                                  .arg(written.size())
                                  .arg(missing.first());
        }
    }
    RemoveMarkedFolder(work, kUnpackMark, unpackMarkText(workName), held);
    ::close(held);
    return result;
}

namespace {

TUnpackResult unpackInto(const QString& package, const QString& root, const TUnpackLimits& limits,
                         const QString& stripTopFolder, QSet<QString>& written) {
    TUnpackResult result;
    const int64_t packageSize = QFileInfo(package).size();
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(package).constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        result.strError = QStringLiteral("not a readable package: %1")
                              .arg(QString::fromUtf8(archive_error_string(a.get())));
        return result;
    }
    // What was written stays in the work folder, which the caller removes.
    auto fail = [&](const QString& why) {
        result.bOk = false;
        result.strError = why;
        return result;
    };
    int64_t total = 0;
    int entries = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        const int r = archive_read_next_header(a.get(), &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN)
            return fail(
                QStringLiteral("broken package: %1").arg(QString::fromUtf8(archive_error_string(a.get()))));
        if (++entries > limits.nMaxEntries)
            return fail(QStringLiteral("too many entries"));
        // Names without the ZIP's UTF-8 mark come as their raw bytes; marked ones in the locale's
        // encoding, or only as UTF-8 when the locale cannot hold them.
        QString name;
        if (const char* raw = archive_entry_pathname(entry))
            name = DecodeEntryName(QByteArray(raw));
        else if (const char* utf8 = archive_entry_pathname_utf8(entry))
            name = QString::fromUtf8(utf8);
        QString rel = SafeEntryPath(name);
        if (rel.isEmpty())
            return fail(QStringLiteral("entry refused: %1").arg(name.left(120)));
        const mode_t type = archive_entry_filetype(entry);
        if (!stripTopFolder.isEmpty()) {
            if (rel == stripTopFolder && type == AE_IFDIR)
                continue;
            if (rel.startsWith(stripTopFolder + QLatin1Char('/')))
                rel = rel.mid(stripTopFolder.size() + 1);
        }
        if (type == AE_IFDIR) {
            QDir().mkpath(root + QLatin1Char('/') + rel);
            continue;
        }
        if (type != AE_IFREG || archive_entry_hardlink(entry) || archive_entry_symlink(entry))
            return fail(QStringLiteral("entry refused (not a plain file): %1").arg(name.left(120)));
        const QString target = root + QLatin1Char('/') + rel;
        // The folder of the entry must not be a link that leads elsewhere.
        const QString parent = QFileInfo(target).absolutePath();
        QDir().mkpath(parent);
        const QString canonParent = QFileInfo(parent).canonicalFilePath();
        const QString canonRoot = QFileInfo(root).canonicalFilePath();
        if (canonParent != canonRoot && !canonParent.startsWith(canonRoot + QLatin1Char('/')))
            return fail(QStringLiteral("entry refused (outside the folder): %1").arg(name.left(120)));
        if (QFileInfo(target).isSymLink())
            QFile::remove(target);
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write %1").arg(rel));
        char buffer[64 * 1024];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0)
                return fail(QStringLiteral("broken entry %1: %2")
                                .arg(rel, QString::fromUtf8(archive_error_string(a.get()))));
            total += n;
            if (total > limits.nMaxTotalBytes ||
                (packageSize > 0 && total > std::max<int64_t>(packageSize, 1) * limits.nMaxRatio))
                return fail(QStringLiteral("package unpacks too large"));
            if (out.write(buffer, n) != n)
                return fail(QStringLiteral("cannot write %1").arg(rel));
        }
        // QFile buffers small writes: a full disk shows only when the buffer goes to the file.
        if (!out.flush())
            return fail(QStringLiteral("cannot write %1: %2").arg(rel, out.errorString()));
        out.close();
        ++result.nFiles;
        written.insert(rel);
    }
    result.bOk = true;
    return result;
}

} // namespace
