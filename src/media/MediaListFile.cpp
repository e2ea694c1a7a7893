#include "media/MediaListFile.h"

#include "core/FolderUtils.h"
#include "core/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

QJsonObject MediaRecordToJson(const TAddVideoInfo& info) {
    QJsonObject o;
    o.insert("FilePath", info.strPath);
    o.insert("Cover", info.strCover);
    o.insert("IsImage", info.bImage != 0);
    o.insert("IsAudio", info.bAudio != 0);
    o.insert("IsSubtitle", info.bSubtitle != 0);
    o.insert("HasAudioTrack", info.bHasAudioTrack != 0);
    o.insert("VideoAspect", info.dbAspect);
    o.insert("Volume", info.nVolume);
    o.insert("StartTime", static_cast<qint64>(info.nStartTime));
    o.insert("EndTime", static_cast<qint64>(info.nEndTime));
    o.insert("TotalTime", static_cast<qint64>(info.nTotalTime));
    o.insert("FileSize", static_cast<qint64>(info.nFileSize));
    o.insert("Zoom", info.nZoom);
    o.insert("Width", info.nWidth);
    o.insert("Height", info.nHeight);
    o.insert("FrameRate", static_cast<double>(info.fFrameRate));
    o.insert("VideoRate", info.nVideoRate);
    return o;
}

QByteArray ToAsciiJson(const QJsonObject& object) {
    const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            out.append(static_cast<char>(u));
        else
            out.append(QStringLiteral("\\u%1").arg(static_cast<uint>(u), 4, 16, QLatin1Char('0')).toLatin1());
    }
    return out;
}

QString MediaListFilePath() {
    return GetConfigDir() + QStringLiteral("MateriaList.json");
}

bool InsertIntoMediaListFile(const QString& listFile, const TAddVideoInfo& info, const QString& appVersion) {
    const QJsonObject entry = MediaRecordToJson(info);
    QJsonObject root;
    bool inserted = false;
    if (QFileInfo::exists(listFile)) {
        QFile in(listFile);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            WriteLog(QStringLiteral("media list %1 unreadable: %2").arg(listFile, error.errorString()));
            return false;
        }
        root = doc.object();
        if (!root.value("MaterialList").isArray())
            return false;
        QJsonArray list = root.value("MaterialList").toArray();
        list.prepend(entry);
        root.insert("MaterialList", list);
        inserted = true;
    } else {
        root.insert("MaterialList", QJsonArray{entry});
        root.insert("AppVersion", appVersion);
    }
    QSaveFile out(listFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(ToAsciiJson(root)) < 0 || !out.commit()) {
        WriteLog(QStringLiteral("media list %1 could not be written").arg(listFile));
        return false;
    }
    return inserted;
}
