/*
 * Decides which files a local import takes, in what order, and which file stands in for a turned
 * photo. A filter text from the language file, or a built-in one, is turned into dialog patterns
 * and into a list of extensions; ScanFolder tests each file it finds against that list.
 * UprightPicturePath joins RotatedCopyPath and MakeExifRotatedCopy and falls back to the original
 * path whenever no copy results. Nothing here keeps state between calls.
 */
#include "media/ImportRules.h"

#include "core/FileNameKey.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/PathNames.h"
#include "widgets/FormSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <numeric>

namespace md {

void SortImportList(QStringList& files) {
    // Positions are sorted instead of strings, because CompareNumericNames takes the list and two
    // indexes. The list must therefore stay unchanged until the sort is over. For "10.mp4",
    // "9.mp4", "a.mp4" the order becomes 1, 0, 2.
    std::vector<int> order(files.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&files](int a, int b) { return CompareNumericNames(files, a, b) < 0; });
    QStringList sorted;
    sorted.reserve(files.size());
    for (int i : order)
        sorted.append(files.at(i));
    files = sorted;
}

namespace {

const char* const kDefaultFilter =
    "Media files|*.mp4;*.mov;*.m4v;*.mkv;*.avi;*.wmv;*.flv;*.webm;*.mpg;*.mpeg;*.vob;*.ts;*.mts;*.m2ts;"
    "*.3gp;*.ogv;*.mp3;*.wav;*.m4a;*.aac;*.flac;*.ogg;*.oga;*.opus;*.wma;*.jpg;*.jpeg;*.png;*.bmp;"
    "*.gif;*.webp;*.srt|All files|*.*";
const char* const kDefaultSubtitleFilter = "Subtitle files|*.srt";

QString languageFilter(const QString& key, const char* fallback) {
    QString value;
    ReadIniString(g_strLangFile, QStringLiteral("msgMain"), key, value);
    if (value.isEmpty() || value == QLatin1String("???") || !value.contains(QLatin1Char('|')))
        return QString::fromLatin1(fallback);
    return value;
}

} // namespace

QString ImportFilterText() {
    return languageFilter(QStringLiteral("strFilter"), kDefaultFilter);
}

QString SubtitleFilterText() {
    return languageFilter(QStringLiteral("strSubtitleFilter"), kDefaultSubtitleFilter);
}

QString QtDialogFilter(const QString& filterText) {
    const QStringList parts = filterText.split(QLatin1Char('|'));
    QStringList filters;
    // Walks the parts in pairs; a last description without patterns is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts.at(i);
        const int paren = description.indexOf(QLatin1Char('('));
        // Qt reads the patterns from the brackets, so brackets already in the description are cut
        // off first: "Media (*.mp4)|*.mp4;*.mov" becomes "Media (*.mp4 *.mov)". A description that
        // begins with a bracket is kept whole.
        if (paren > 0)
            description = description.left(paren).trimmed();
        filters.append(QStringLiteral("%1 (%2)").arg(description, patterns.trimmed()));
    }
    return filters.join(QStringLiteral(";;"));
}

QStringList FilterExtensions(const QString& filterText) {
    QStringList exts;
    const QStringList parts = filterText.split(QLatin1Char('|'));
    // Patterns stand at the odd places; descriptions may repeat them in brackets, which
    // adds nothing new.
    for (const QString& part : parts) {
        for (QString pattern :
             part.split(QRegularExpression(QStringLiteral("[;, ()]")), Qt::SkipEmptyParts)) {
            pattern = pattern.trimmed();
            // Only a pattern whose sole star is the leading one names an extension. "*.mp4" goes
            // on and becomes ".MP4"; "*.*" has a second star at position 2 and is skipped, so an
            // "All files" entry does not open the extension test to everything.
            if (!pattern.startsWith(QLatin1String("*.")) || pattern.size() < 3 ||
                pattern.lastIndexOf(QLatin1Char('*')) != 0)
                continue;
            const QString ext = pattern.mid(1).toUpper();
            if (ext == QLatin1String(".*") || exts.contains(ext))
                continue;
            exts.append(ext);
        }
    }
    return exts;
}

// The list holds extensions with the dot while GetFileExtUpper gives them without, hence the dot
// put in front. The list must be in upper case, as FilterExtensions returns it.
bool ExtensionPassesFilter(const QString& path, const QStringList& filterExtensions) {
    const QString ext = GetFileExtUpper(path);
    if (ext.isEmpty())
        return false;
    return filterExtensions.contains(QLatin1Char('.') + ext);
}

bool IsRefusedExtension(const QString& path) {
    const QString ext = GetFileExtUpper(path);
    return ext == QLatin1String("QSV") || ext == QLatin1String("QLV");
}

bool IsRegularFile(const QString& path) {
    // QFileInfo follows links and calls only a regular file a file.
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString NotRegularFileText() {
    return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strNotRegularFile"));
}

namespace {

void scanInto(const QString& folder, const QStringList& exts, QStringList& files, bool recursive,
              QSet<QString>& entered) {
    // The canonical path has its links resolved, so two routes to one folder give the same key. It
    // is empty for a folder that does not exist, which ends the call.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || entered.contains(canonical))
        return;
    // Entered before the listing, so that a link found below that leads back here is already
    // known.
    entered.insert(canonical);
    const QDir dir(folder);
    // The System flag brings in pipes, sockets and devices, but also links whose target is gone;
    // the exists() test below drops those links.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            if (recursive)
                scanInto(entry.filePath(), exts, files, recursive, entered);
        } else if (entry.exists() && ExtensionPassesFilter(entry.fileName(), exts)) {
            files.append(entry.filePath());
        }
    }
}

} // namespace

// Appends to files and leaves what it already holds. Folders are remembered for this call only, so
// scanning the same folder in a second call adds its files again.
void ScanFolder(const QString& folder, const QStringList& filterExtensions, QStringList& files,
                bool recursive) {
    QSet<QString> entered;
    scanInto(folder, filterExtensions, files, recursive, entered);
}

QString RotatedCopyPath(const QString& configDir, const QString& source) {
    // The key is taken from the absolute path, so a relative and an absolute spelling of one file
    // lead to the same copy.
    const QString absolute = QFileInfo(source).absoluteFilePath();
    return AddTrailingSlash(configDir) + QStringLiteral("PictureTemp/") + GetFileTitle(source) +
           QLatin1Char('_') + FileNameKey(absolute) + QStringLiteral(".jpg");
}

bool MakeExifRotatedCopy(const QString& source, const QString& copyPath) {
    QImageReader reader(source);
    // The orientation is checked before the pixels are read, so an upright picture costs no full
    // decoding.
    if (!reader.canRead() || reader.transformation() == QImageIOHandler::TransformationNone)
        return false;
    // The reader applies the EXIF orientation itself.
    reader.setAutoTransform(true);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return false;
    if (!QDir().mkpath(QFileInfo(copyPath).absolutePath()))
        return false;
    QImageWriter writer(copyPath, "jpg");
    writer.setQuality(95);
    return writer.write(picture);
}

QString UprightPicturePath(const QString& configDir, const QString& path) {
    const QString ext = GetFileExtUpper(path);
    if (ext != QLatin1String("JPG") && ext != QLatin1String("JPEG"))
        return path;
    const QString copy = RotatedCopyPath(configDir, path);
    // A copy that could not be made is not reported: the caller gets the original path and the
    // picture stays as stored.
    return MakeExifRotatedCopy(path, copy) ? copy : path;
}

bool IsShownInFailureList(const QString& path) {
    return GetFileExtUpper(path) != QLatin1String("KUX");
}

// Shares its list with IsRefusedExtension, so an extension added there is offered to the converter
// as well.
bool IsOfferedToConverter(const QString& path) {
    return IsRefusedExtension(path);
}

} // namespace md
