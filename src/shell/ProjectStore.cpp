#include "shell/ProjectStore.h"

#include "timeline/ImageVideo.h"
#include "timeline/TrackRows.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

TProjectCarry g_ProjectCarry;

namespace {

// Track types and the root keys that count them, in the writer's order.
struct TrackCount {
    int nType;
    const char* key;
};
constexpr TrackCount kTrackCounts[] = {
    {Material_TYPE_TEXT_AUDIO, "AduioTextCount"},    {Material_TYPE_TEXT, "TextCount"},
    {Material_TYPE_FILTER, "FilterCount"},           {Material_TYPE_VIDEOEFFECT, "VideoEffectCount"},
    {Material_TYPE_OVERLAY, "OverlayCount"},         {Material_TYPE_MUSIC, "MusicCount"},
    {Material_TYPE_RECORDAUDIO, "RecordAudioCount"}, {Material_TYPE_PICTUREINVIDEO, "PictureInVideoCount"},
    {Material_TYPE_ANIMATION, "AnimationCount"},
};

const char* const kRequiredItemKeys[] = {"FilePath",     "MaterialPath", "IsImage",       "IsAudio",
                                         "TotalTime",    "FileType",     "StartTimeLine", "EndTimeLine",
                                         "StartCutTime", "EndCutTime",   "MaterialType"};

constexpr int kRecentListMax = 40;

bool rowHasItems(const TTimeLineItem* row) {
    return row->lstItem && !row->lstItem->isEmpty();
}

QJsonObject itemJson(const TImageVideo* item, const TProjectCarry& carry) {
    const TVideoItem& v = item->VideoItemInfo();
    QJsonObject o;
    const auto source = carry.itemSource.constFind(item);
    if (source != carry.itemSource.constEnd() &&
        source->value(QStringLiteral("MaterialPath")).toString() == item->strMaterialPath() &&
        source->value(QStringLiteral("MaterialType")).toInt() == item->MaterialType())
        o = *source;
    o["FilePath"] = v.strPath;
    o["MaterialPath"] = item->strMaterialPath();
    o["MaterialCover"] = v.strCover;
    o["IsImage"] = v.bImage != 0;
    o["IsAudio"] = v.bAudio != 0;
    o["TotalTime"] = qint64(v.nTotalTime);
    o["Width"] = v.nWidth;
    o["Height"] = v.nHeight;
    o["strDisplayText"] = item->strDisplayText();
    o["strMaterialType"] = item->strMaterialType();
    o["FileType"] = v.nFileType;
    o["StartTimeLine"] = qint64(v.nStartTimeLine);
    o["EndTimeLine"] = qint64(v.nEndTimeLine);
    o["StartCutTime"] = qint64(v.nStartCutTime);
    o["EndCutTime"] = qint64(v.nEndCutTime != 0 ? v.nEndCutTime : v.nEndTimeLine - v.nStartTimeLine);
    o["MaterialType"] = item->MaterialType();
    return o;
}

bool hasRequiredKeys(const QJsonObject& o) {
    for (const char* key : kRequiredItemKeys)
        if (!o.contains(QLatin1String(key)))
            return false;
    return true;
}

void carryItem(TProjectCarry& carry, int type, int index, const QJsonValue& item) {
    for (TProjectCarry::Track& t : carry.unplaced) {
        if (t.nLineType == type && t.nLineIndex == index) {
            t.items.append(item);
            return;
        }
    }
    carry.unplaced.append({type, index, QJsonArray{item}});
}

bool verify(const QString& path, const QByteArray& bytes, QString* error) {
    QFile back(path);
    if (!back.open(QIODevice::ReadOnly) || back.readAll() != bytes) {
        if (error)
            *error = QStringLiteral("%1 does not hold what was written").arg(path);
        return false;
    }
    return true;
}

} // namespace

bool TProjectCarry::hasItems() const {
    for (const Track& t : unplaced)
        if (!t.items.isEmpty())
            return true;
    return false;
}

bool RowsHoldItems(const QList<PTimeLineItem>* rows) {
    if (!rows)
        return false;
    for (const TTimeLineItem* row : *rows)
        if (rowHasItems(row))
            return true;
    return false;
}

int64_t RowsEnd(const QList<PTimeLineItem>* rows) {
    int64_t end = 0;
    if (rows)
        for (const TTimeLineItem* row : *rows)
            if (row->lstItem)
                for (const TImageVideo* item : *row->lstItem)
                    end = std::max(end, item->VideoItemInfo().nEndTimeLine);
    return end;
}

QJsonObject ProjectJson(const QList<PTimeLineItem>* rows, const TProjectCarry& carry,
                        const TProjectState& state) {
    QJsonObject root = carry.root;
    root["ProjectVer"] = state.strVersion;
    root["AspectRation"] = state.nAspectRatio;
    root["TotalTime"] = qint64(state.nTotalTime);
    root["SeekTime"] = qint64(state.nSeekTime);
    root["TimeZoom"] = state.nTimeZoom;

    QHash<int, int> counts; // rows per type
    QJsonArray timeLine;
    if (rows) {
        QHash<int, int> seen;
        QList<QPair<int, const TTimeLineItem*>> indexed; // LineIndex of each row, in list order
        for (const TTimeLineItem* row : *rows) {
            indexed.append({seen[row->nType]++, row});
            ++counts[row->nType];
        }
        for (qsizetype i = indexed.size() - 1; i >= 0; --i) {
            const TTimeLineItem* row = indexed.at(i).second;
            if (!rowHasItems(row))
                continue;
            QJsonArray items;
            for (const TImageVideo* item : *row->lstItem)
                items.append(itemJson(item, carry));
            QJsonObject track;
            track["LineType"] = row->nType;
            track["LineIndex"] = indexed.at(i).first;
            track["Used"] = row->bUse != 0;
            track["Locked"] = row->bLock != 0;
            track["Mute"] = row->bMute != 0;
            track["MaterialList"] = items;
            timeLine.append(track);
        }
    }
    for (const TProjectCarry::Track& t : carry.unplaced) {
        if (t.items.isEmpty())
            continue;
        QJsonObject track;
        track["LineType"] = t.nLineType;
        track["LineIndex"] = t.nLineIndex;
        track["MaterialList"] = t.items;
        timeLine.append(track);
        counts[t.nLineType] = std::max(counts.value(t.nLineType), t.nLineIndex + 1);
    }
    for (const TrackCount& c : kTrackCounts) {
        // Recorded audio lives on audio tracks, so its own count is always 0.
        root[QLatin1String(c.key)] = c.nType == Material_TYPE_RECORDAUDIO ? 0 : counts.value(c.nType);
    }
    root["TimeLine"] = timeLine;
    return root;
}

QByteArray ProjectFileText(const QJsonObject& project) {
    const QString json = QString::fromUtf8(QJsonDocument(project).toJson(QJsonDocument::Compact));
    QByteArray out;
    out.reserve(json.size() + json.size() / 8);
    static const char hex[] = "0123456789abcdef";
    for (const QChar c : json) {
        const char16_t u = c.unicode();
        if (u == u'/') {
            out += "\\/";
        } else if (u >= 0x20 && u <= 0x7F) {
            out += char(u);
        } else {
            // Only inside strings: the compact form has no other characters outside 0x20..0x7F.
            out += "\\u";
            out += hex[(u >> 12) & 0xF];
            out += hex[(u >> 8) & 0xF];
            out += hex[(u >> 4) & 0xF];
            out += hex[u & 0xF];
        }
    }
    return out;
}

std::optional<QJsonObject> ParseProjectFile(const QByteArray& bytes) {
    QByteArray text = bytes;
    if (bytes.startsWith("\xFF\xFE")) {
        const QString utf16 = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                 (bytes.size() - 2) / 2);
        text = utf16.toUtf8();
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

int64_t PlaceProject(const QJsonObject& project, TimelineRows& rows, double* timeRatio,
                     TProjectCarry& carry) {
    carry.clear();
    carry.root = project;
    carry.root.remove(QStringLiteral("TimeLine"));
    int64_t end = 0;
    for (const QJsonValue& trackValue : project.value(QStringLiteral("TimeLine")).toArray()) {
        const QJsonObject track = trackValue.toObject();
        if (!track.contains(QStringLiteral("LineType")))
            continue;
        int type = track.value(QStringLiteral("LineType")).toInt();
        if (type == Material_TYPE_RECORDAUDIO)
            type = Material_TYPE_MUSIC;
        const int index = std::max(0, track.value(QStringLiteral("LineIndex")).toInt());
        const QJsonArray items = track.value(QStringLiteral("MaterialList")).toArray();
        // There is one main track: its items go there whatever their index says.
        PTimeLineItem row = items.isEmpty()
                                ? nullptr
                                : rows.FindTimeLineByIndex(type, type == Material_TYPE_VIDEO ? 0 : index,
                                                           kTimeLineDefaultColor);
        if (row) {
            if (track.contains(QStringLiteral("Used")))
                row->bUse = track.value(QStringLiteral("Used")).toBool() ? -1 : 0;
            if (track.contains(QStringLiteral("Locked")))
                row->bLock = track.value(QStringLiteral("Locked")).toBool() ? -1 : 0;
            if (track.contains(QStringLiteral("Mute")))
                row->bMute = track.value(QStringLiteral("Mute")).toBool() ? -1 : 0;
        }
        for (const QJsonValue& itemValue : items) {
            const QJsonObject o = itemValue.toObject();
            const QString material = o.value(QStringLiteral("MaterialPath")).toString();
            if (!row || !hasRequiredKeys(o) || !QFileInfo(material).isFile()) {
                carryItem(carry, type, index, itemValue);
                continue;
            }
            TVideoItem v;
            v.strPath = o.value(QStringLiteral("FilePath")).toString();
            v.strCover = o.value(QStringLiteral("MaterialCover")).toString();
            v.bImage = o.value(QStringLiteral("IsImage")).toBool() ? -1 : 0;
            v.bAudio = o.value(QStringLiteral("IsAudio")).toBool() ? -1 : 0;
            v.nTotalTime = o.value(QStringLiteral("TotalTime")).toInteger();
            v.nWidth = o.value(QStringLiteral("Width")).toInt();
            v.nHeight = o.value(QStringLiteral("Height")).toInt();
            v.nFileType = o.value(QStringLiteral("FileType")).toInt();
            v.nStartTimeLine = o.value(QStringLiteral("StartTimeLine")).toInteger();
            v.nEndTimeLine =
                std::max<int64_t>(v.nStartTimeLine, o.value(QStringLiteral("EndTimeLine")).toInteger());
            v.nStartCutTime = o.value(QStringLiteral("StartCutTime")).toInteger();
            v.nEndCutTime = o.value(QStringLiteral("EndCutTime")).toInteger();
            auto* item = new TImageVideo;
            item->SetMaterialType(o.value(QStringLiteral("MaterialType")).toInt());
            item->RefreshVideoInfo(v);
            item->SetstrMaterialPath(material);
            item->SetstrDisplayText(o.value(QStringLiteral("strDisplayText")).toString());
            item->SetstrMaterialType(o.value(QStringLiteral("strMaterialType")).toString());
            item->SetTimeLineItem(row);
            item->SetTimeLineType(row->nType);
            item->SetTimeRatio(timeRatio);
            if (!row->lstItem)
                row->lstItem = new TImageVideoList;
            row->lstItem->append(item);
            carry.itemSource.insert(item, o);
            end = std::max(end, v.nEndTimeLine);
        }
    }
    return end;
}

QString DatedProjectPath(const QString& folder, const QDateTime& when) {
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = dir + stamp + QStringLiteral(".pve");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir + stamp + QStringLiteral("_%1.pve").arg(n);
    return path;
}

bool WriteNewFileVerified(const QString& path, const QByteArray& bytes, QString* error) {
    QFile f(path);
    // NewOnly: the open fails when a file of that name exists, so nothing is ever replaced.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    const bool written = f.write(bytes) == bytes.size() && f.flush();
    f.close();
    if (written && f.error() == QFileDevice::NoError && verify(path, bytes, error))
        return true;
    if (error && error->isEmpty())
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
    QFile::remove(path); // our own partial file
    return false;
}

bool ReplaceFileVerified(const QString& path, const QByteArray& bytes, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    return verify(path, bytes, error);
}

QStringList ReadRecentList(const QString& recentFile) {
    QFile f(recentFile);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    else
        text = QString::fromUtf8(bytes);
    QStringList paths;
    for (const QString& line : text.split(u'\n')) {
        const QString path = line.trimmed();
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

bool AddToRecentList(const QString& recentFile, const QString& path) {
    QStringList paths;
    for (const QString& p : ReadRecentList(recentFile))
        if (p.compare(path, Qt::CaseInsensitive) != 0 && QFileInfo(p).isFile())
            paths << p;
    paths << path;
    while (paths.size() > kRecentListMax)
        paths.removeFirst();
    const QString text = paths.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QSaveFile f(recentFile);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}
