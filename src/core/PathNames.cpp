/*
 * Takes names, paths and web addresses apart as plain text, and compares or builds file names from
 * the pieces. The title and extension functions share one search for the extension's dot, and the
 * numeric comparison works on those titles. Only MakeUniqueProjectName looks at the disk.
 */
#include "core/PathNames.h"

#include <QFileInfo>

namespace {

// Delphi's ExtractFileName: everything after the last path delimiter.
QString fileNamePart(const QString& name) {
    return name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
}

// Index of the extension's dot in the file-name part, or -1.
qsizetype extensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension. A leading dot
    // does count, so ".abc" has an empty title and the extension "ABC".
    if (dot < 0 || dot < name.lastIndexOf(QLatin1Char('/')))
        return -1;
    return dot;
}

// A title made of digits only, as a number; -1 otherwise (also on overflow).
qint64 nonNegativeNumber(const QString& title) {
    if (title.isEmpty())
        return -1;
    // toLongLong alone would also accept a sign or surrounding blanks, so each character is
    // checked first.
    for (QChar c : title)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    bool ok = false;
    const qint64 n = title.toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace

QString AddTrailingSlash(const QString& path) {
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString GetFileExtUpper(const QString& name) {
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1).toUpper();
}

QString GetFileTitle(const QString& name) {
    const qsizetype dot = extensionDot(name);
    const QString withoutExt = dot < 0 ? name : name.left(dot);
    return fileNamePart(withoutExt);
}

QString GetCleanFileTitle(const QString& name) {
    QString title = GetFileTitle(name);
    title.remove(QLatin1Char('?'));
    return title;
}

QString GetLastPathComponent(const QString& path) {
    QString p = path;
    // Without this, "a/b/" would give an empty name instead of "b". Only one slash is dropped, so
    // "a/b//" still gives an empty name.
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return fileNamePart(p);
}

QString FileNameFromUrl(const QString& url) {
    qsizetype pos = url.lastIndexOf(QLatin1Char('/'));
    // Backslashes count only when there is no '/' at all. With neither, pos stays -1 and the whole
    // text is the name.
    if (pos < 0)
        pos = url.lastIndexOf(QLatin1Char('\\'));
    QString name = url.mid(pos + 1);
    name.replace(QLatin1String("%20"), QLatin1String(" "));
    return name;
}

QString ExtractUrlDomain(const QString& text, const QString& marker) {
    const qsizetype start = text.indexOf(marker);
    // indexOf finds an empty marker at position 0, so that case needs its own test.
    if (marker.isEmpty() || start < 0)
        return text;
    const qsizetype from = start + marker.size();
    const qsizetype com = text.indexOf(QLatin1String(".com"), from);
    if (com < 0)
        return text;
    // The 4 keeps ".com" itself: "//abc.com/x" with marker "//" has from = 2 and com = 5, so 7
    // characters, "abc.com", are returned.
    return text.mid(from, com + 4 - from);
}

bool IsValidFileName(const QString& name) {
    static const QString invalid = QStringLiteral("\"/\\:?*<>|");
    for (QChar c : name)
        if (invalid.contains(c))
            return false;
    return true;
}

bool IsAudioFileExt(const QString& extension) {
    static const char* const audio[] = {"MP3", "MP2", "AAC", "FLAC", "WAV", "WMA", "AU",  "M4A",
                                        "AC3", "AMR", "RA",  "M4R",  "M4B", "MKA", "VOC", "AIFF"};
    const QString upper = extension.toUpper();
    for (const char* ext : audio)
        if (upper == QLatin1String(ext))
            return true;
    return false;
}

QString MakeUniqueProjectName(const QString& folder, const QString& title) {
    const QString dir = AddTrailingSlash(folder);
    // Returns the bare name, without the folder. Nothing is created or reserved, so a second call
    // gives the same name until that file exists.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1_%2.pve").arg(title).arg(n);
        if (!QFileInfo::exists(dir + name))
            return name;
    }
}

int CompareNumericNames(const QStringList& list, int i, int j) {
    const QString a = GetFileTitle(list.at(i));
    const QString b = GetFileTitle(list.at(j));
    const qint64 na = nonNegativeNumber(a);
    const qint64 nb = nonNegativeNumber(b);
    // As numbers "2" sorts before "10", and "007" equals "7". If either title is not a number,
    // both are compared as text.
    if (na >= 0 && nb >= 0)
        return na < nb ? -1 : (na > nb ? 1 : 0);
    const int c = QString::localeAwareCompare(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
