/*
 * Keeps the project lists as text files and turns the recent one into menu entries. An edit of the
 * lines is a full cycle: ReadProjectList loads them, the caller changes them in memory, and
 * WriteProjectList replaces the file. No list is held between calls, so the file is the only state
 * and changes to one file have to run one after another. Lines run from oldest to newest, which is
 * why additions go at the end, trimming takes from the front and the menu walks backwards.
 */
#include "project/RecentLists.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace pj {

namespace {

// A folder at that path does not count; a symbolic link counts when its target is a file.
bool isExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

// Joined without a separator, so configDir has to end with one: "/cfg/" gives "/cfg/Recently.ini".
QString RecentListFile(const QString& configDir) {
    return configDir + QStringLiteral("Recently.ini");
}

QString DraftListFile(const QString& configDir) {
    return configDir + QStringLiteral("Draft.ini");
}

QByteArray ProjectListBytes(const QStringList& paths) {
    QString text;
    for (const QString& p : paths)
        text += p + QStringLiteral("\r\n");
    // The mark is written even for an empty list, which gives a file of two bytes.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Low byte first, whatever the machine's own byte order: U+4E2D becomes 2D 4E.
        bytes.append(char(u & 0xFF));
        bytes.append(char(u >> 8));
    }
    return bytes;
}

QStringList ReadProjectList(const QString& listFile) {
    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        // The division drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 units.
        const qsizetype units = (bytes.size() - 2) / 2;
        text.resize(units);
        for (qsizetype i = 0; i < units; ++i)
            text[i] = QChar(char16_t(uchar(bytes[2 + 2 * i]) | (uchar(bytes[3 + 2 * i]) << 8)));
    } else {
        text = QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    }
    QStringList paths;
    for (QString line : text.split(u'\n')) {
        // Splitting at LF and dropping a CR afterwards reads files with either line ending.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            paths << line;
    }
    return paths;
}

bool WriteProjectList(const QString& listFile, const QStringList& paths) {
    const QByteArray bytes = ProjectListBytes(paths);
    const FileWriteOutcome written = WriteFileWhole(listFile, bytes);
    if (!written)
        WriteLog(QStringLiteral("Project list not written: %1").arg(written.error));
    return written.ok;
}

bool AddToProjectList(const QString& listFile, const QString& path) {
    if (path.isEmpty())
        return false;
    QStringList paths;
    // Leaving out the equal line moves a known path to the end: A, B, C with A added becomes B, C,
    // A. The new path itself is not checked on disk.
    for (const QString& p : ReadProjectList(listFile))
        if (p != path && isExistingFile(p))
            paths << p;
    paths << path;
    while (paths.size() > kMaxListedProjects)
        paths.removeFirst();
    return WriteProjectList(listFile, paths);
}

ListedIn ListOpenedProject(const QString& configDir, const QString& path, bool bSaveRecently) {
    if (path.isEmpty())
        return ListedIn::Nothing;
    const QString recent = RecentListFile(configDir);
    // A path already in the recent list goes on to the last line even when bSaveRecently is false,
    // and so becomes its newest entry.
    if (!bSaveRecently && QFileInfo::exists(recent) && !ReadProjectList(recent).contains(path))
        return AddToProjectList(DraftListFile(configDir), path) ? ListedIn::Draft : ListedIn::Nothing;
    return AddToProjectList(recent, path) ? ListedIn::Recent : ListedIn::Nothing;
}

QString RecentMenuCaption(int n, const QString& path) {
    // The path goes in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("%1  %2").arg(n).arg(path);
}

QList<RecentMenuEntry> RecentMenuEntries(const QStringList& lines,
                                         const std::function<bool(const QString&)>& exists, int max) {
    QList<RecentMenuEntry> out;
    QSet<QString> checked;
    for (qsizetype i = lines.size() - 1; i >= 0 && out.size() < max; --i) {
        const QString& path = lines.at(i);
        if (path.isEmpty() || checked.contains(path))
            continue; // a list written by hand may repeat a path: shown once, at its newest place
        // Marked before the check, so a missing file listed twice is looked up once.
        checked.insert(path);
        if (exists(path))
            out.append({int(out.size()) + 1, int(i), path});
    }
    return out;
}

QList<RecentMenuEntry> ReadRecentMenuEntries(const QString& listFile, int max) {
    return RecentMenuEntries(ReadProjectList(listFile), isExistingFile, max);
}

QStringList RecentMenuPaths(const QString& configDir, int max) {
    QStringList paths;
    for (const RecentMenuEntry& e : ReadRecentMenuEntries(RecentListFile(configDir), max))
        paths << e.path;
    return paths;
}

bool RenameInProjectList(const QString& listFile, const QString& from, const QString& to) {
    QStringList paths = ReadProjectList(listFile);
    if (from.isEmpty() || to.isEmpty() || !paths.contains(from))
        return true;
    // Renaming C to A in A, B, C gives A, B, A, and then A, B once repeats are dropped.
    for (QString& p : paths)
        if (p == from)
            p = to;
    paths.removeDuplicates(); // "to" may have been listed already: it keeps its first place
    return WriteProjectList(listFile, paths);
}

bool RemoveFromProjectList(const QString& listFile, const QString& path) {
    QStringList paths = ReadProjectList(listFile);
    const qsizetype at = paths.lastIndexOf(path);
    if (path.isEmpty() || at < 0)
        return true;
    paths.removeAt(at);
    return WriteProjectList(listFile, paths);
}

bool ClearRecentList(const QString& configDir) {
    const QString recent = RecentListFile(configDir);
    // QFile::remove fails on a missing file, so a list that is already gone is answered before it.
    return !QFileInfo::exists(recent) || QFile::remove(recent);
}

} // namespace pj
