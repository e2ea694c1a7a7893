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

std::unique_ptr<QLockFile> LockMediaListFile(const QString& listFile, int timeoutMs) {
    auto lock = std::make_unique<QLockFile>(listFile + QStringLiteral(".lock"));
    // A writer holds the lock for milliseconds; one held far longer belongs to a hung or dead
    // process (a dead one is recognised at once by its process id).
    lock->setStaleLockTime(60000);
    if (lock->tryLock(timeoutMs))
        return lock;
    WriteLog(
        QStringLiteral("media list %1: lock not taken (error %2)").arg(listFile).arg(int(lock->error())));
    return nullptr;
}

MediaListInsert InsertMediaListRecord(const QString& listFile, const TAddVideoInfo& info,
                                      const QString& appVersion) {
    const std::unique_ptr<QLockFile> lock = LockMediaListFile(listFile);
    if (!lock)
        return MediaListInsert::Busy;
    const QJsonObject entry = MediaRecordToJson(info);
    QJsonObject root;
    MediaListInsert result = MediaListInsert::Created;
    if (QFileInfo::exists(listFile)) {
        QFile in(listFile);
        if (!in.open(QIODevice::ReadOnly)) {
            WriteLog(QStringLiteral("media list %1 cannot be opened: %2").arg(listFile, in.errorString()));
            return MediaListInsert::Unreadable;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(in.readAll(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            WriteLog(QStringLiteral("media list %1 unreadable: %2").arg(listFile, error.errorString()));
            return MediaListInsert::Unreadable;
        }
        root = doc.object();
        if (!root.value("MaterialList").isArray()) {
            WriteLog(QStringLiteral("media list %1 has no MaterialList array").arg(listFile));
            return MediaListInsert::Unreadable;
        }
        QJsonArray list = root.value("MaterialList").toArray();
        list.prepend(entry);
        root.insert("MaterialList", list);
        result = MediaListInsert::Inserted;
    } else {
        root.insert("MaterialList", QJsonArray{entry});
        root.insert("AppVersion", appVersion);
    }
    QSaveFile out(listFile);
    if (!out.open(QIODevice::WriteOnly) || out.write(ToAsciiJson(root)) < 0 || !out.commit()) {
        WriteLog(QStringLiteral("media list %1 could not be written: %2").arg(listFile, out.errorString()));
        return MediaListInsert::WriteFailed;
    }
    return result;
}

bool InsertIntoMediaListFile(const QString& listFile, const TAddVideoInfo& info, const QString& appVersion) {
    return InsertMediaListRecord(listFile, info, appVersion) == MediaListInsert::Inserted;
}
