/*
 * Keeps the list that ties project files to their cover pictures. Nothing is cached: both public
 * functions read the whole list through readEntries, and SetProjectCover writes it back whole. A
 * list that cannot be read stops either one before it changes or returns anything.
 */
#include "project/CoverHistory.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "project/ProjectJsonWriter.h"
#include "project/ProjectReader.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace pj {

namespace {

struct CoverEntry {
    QString project;
    QString cover;
};

// False when the file exists but cannot be read or parsed.
bool readEntries(const QString& listFile, QList<CoverEntry>& entries) {
    // A missing list counts as an empty one, so the first SetProjectCover can create it.
    if (!QFileInfo::exists(listFile))
        return true;
    QFile f(listFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = ParseProjectText(f.readAll(), nullptr);
    if (!doc.isObject())
        return false;
    const QJsonArray list = doc.object().value(QLatin1String("HistoryList")).toArray();
    for (const QJsonValue& v : list) {
        const QJsonObject o = v.toObject();
        // Skipped elements are not carried along, so the next write leaves them out.
        if (!o.value(QLatin1String("ProjectPath")).isString())
            continue; // not one of ours
        entries.append({o.value(QLatin1String("ProjectPath")).toString(),
                        o.value(QLatin1String("ProjectConverPath")).toString()});
    }
    return true;
}

} // namespace

QString CoverListFile(const QString& configDir) {
    // Joined without a separator: configDir must end with one.
    return configDir + QStringLiteral("RecentlyConver.js");
}

bool SetProjectCover(const QString& project, const QString& cover, const QString& listFile) {
    QList<CoverEntry> entries;
    if (!readEntries(listFile, entries))
        return false;
    bool matched = false;
    QList<CoverEntry> kept;
    for (CoverEntry& e : entries) {
        // Tested before the file check, so the project being recorded stays even if its file does
        // not exist. With A, B and C listed and B's file gone, recording A updates A, drops B and
        // keeps C.
        if (e.project == project) {
            matched = true;
            if (!e.cover.isEmpty() && e.cover != cover && QFileInfo(e.cover).isFile())
                QFile::remove(e.cover);
            e.cover = cover;
            kept.append(e);
        } else if (QFileInfo(e.project).isFile()) {
            kept.append(e);
        }
    }
    if (!matched)
        kept.append({project, cover});

    JsonWriter w;
    w.beginObject();
    w.key("HistoryList");
    w.beginArray();
    for (const CoverEntry& e : kept) {
        w.beginObject();
        w.memberText("ProjectPath", e.project);
        w.memberText("ProjectConverPath", e.cover);
        w.endObject();
    }
    w.endArray();
    w.endObject();
    const FileWriteOutcome written = WriteFileWhole(listFile, w.bytes());
    if (!written)
        WriteLog(QStringLiteral("Cover list not written: %1").arg(written.error));
    return written.ok;
}

QString GetProjectCover(const QString& project, const QString& listFile) {
    QList<CoverEntry> entries;
    if (!readEntries(listFile, entries))
        return {};
    // The first match is enough: SetProjectCover gives all duplicates of a project the same cover.
    for (const CoverEntry& e : entries)
        if (e.project == project)
            return e.cover;
    return {};
}

} // namespace pj
