#include "media/NetMaterialArchive.h"

#include "core/IconvDecode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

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

TUnpackResult UnpackMaterialPackage(const QString& package, const QString& destFolder,
                                    const TUnpackLimits& limits, const QString& stripTopFolder) {
    TUnpackResult result;
    const QString root = QDir::cleanPath(QFileInfo(destFolder).absoluteFilePath());
    QDir().mkpath(root);
    const int64_t packageSize = QFileInfo(package).size();
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    if (archive_read_open_filename(a.get(), QFile::encodeName(package).constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        result.strError = QStringLiteral("not a readable package: %1")
                              .arg(QString::fromUtf8(archive_error_string(a.get())));
        return result;
    }
    QStringList written;
    auto fail = [&](const QString& why) {
        for (const QString& f : std::as_const(written))
            QFile::remove(f);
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
        written.append(target);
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
        out.close();
        ++result.nFiles;
    }
    result.bOk = true;
    return result;
}
