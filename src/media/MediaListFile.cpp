/*
 * Converts media records to and from the JSON list file and guards changes to that file with a
 * lock. Reading goes from ReadMediaListFile through MediaRecordFromJson, which notes in each
 * MediaListElement which keys were present; CompleteMediaListElement later uses such a note to
 * decide whether the media file must be probed. Writing has two routes, both under the same lock:
 * InsertMediaListRecord puts one record in front of what the file holds, while WriteMediaListFile
 * replaces the whole list.
 */
#include "media/MediaListFile.h"

#include "core/FolderUtils.h"
#include "core/JsonNumber.h"
#include "core/Log.h"
#include "core/WholeFileWriter.h"

#include "media/ProbeMediaInfo.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <type_traits>

// The key names here must match those in MediaRecordFromJson, which leaves a field at its default
// when its key is absent. Comparing the flags with 0 writes real JSON booleans rather than
// numbers.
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

// The lock sits on a companion ".lock" file, since the list itself can be renamed by
// ReadMediaListFile. The caller must keep the returned object alive for as long as it works on the
// list; null means the lock was not obtained in time.
std::unique_ptr<HeldFileLock> LockMediaListFile(const QString& listFile, int timeoutMs) {
    auto lock = std::make_unique<HeldFileLock>(listFile + QStringLiteral(".lock"));
    if (lock->tryLock(timeoutMs))
        return lock;
    WriteLog(QStringLiteral("media list %1: lock not taken (%2)").arg(listFile, lock->error()));
    return nullptr;
}

// The lock is held from before the read until after the write, so no other holder of it can change
// the list in between. A list that cannot be read or parsed is left untouched and reported as
// Unreadable, not replaced by a list of one record.
MediaListInsert InsertMediaListRecord(const QString& listFile, const TAddVideoInfo& info,
                                      const QString& appVersion) {
    const std::unique_ptr<HeldFileLock> lock = LockMediaListFile(listFile);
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
        // The parsed root is kept and only its array is exchanged, so other keys survive,
        // including the AppVersion already there; the appVersion argument is used only for a new
        // file.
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
    const FileWriteOutcome written = WriteFileWhole(listFile, ToAsciiJson(root));
    if (!written) {
        WriteLog(QStringLiteral("media list not written: %1").arg(written.error));
        return MediaListInsert::WriteFailed;
    }
    return result;
}

// True only when the record joined an existing list. Created also gives false although the record
// is then in the file, so a caller that must tell this from a failure needs InsertMediaListRecord.
bool InsertIntoMediaListFile(const QString& listFile, const TAddVideoInfo& info, const QString& appVersion) {
    return InsertMediaListRecord(listFile, info, appVersion) == MediaListInsert::Inserted;
}

// Only a non-empty FilePath is required. Absent keys and values of the wrong type leave the
// defaults, whereas an integer or frame rate out of range refuses the record. On false the element
// is back to its default state.
bool MediaRecordFromJson(const QJsonObject& o, MediaListElement& element) {
    element = MediaListElement{};
    TAddVideoInfo& info = element.info;
    const QJsonValue path = o.value("FilePath");
    if (!path.isString() || path.toString().isEmpty())
        return false;
    info.strPath = path.toString();
    // Accepts true/false as well as numbers, where anything but 0 counts as set; other types leave
    // the field alone.
    auto flag = [&o](const char* key, LongBool& field) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isBool())
            field = v.toBool() ? kTrue : 0;
        else if (v.isDouble())
            field = v.toDouble() != 0 ? kTrue : 0;
    };
    // A number beyond its field makes the element no record of ours: it is refused with the
    // reason (the file is probed anew when added again); the rest of the list loads.
    QString outOfRange;
    auto integer = [&o, &outOfRange](const char* key, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        const QJsonValue v = o.value(QLatin1String(key));
        // The width of the field picks the range to check against: 3000000000 is clamped for a
        // four-byte field, which refuses the record, but fits an eight-byte one.
        std::conditional_t<(sizeof(Field) > 4), int64_t, int32_t> value = 0;
        const jsonnum::Fit fit = jsonnum::ReadJsonNumber(v, value);
        if (fit == jsonnum::Fit::NotANumber)
            return;
        // Only the first key out of range is kept for the log. Reading goes on, and the refusal
        // comes once all fields are done.
        if (fit == jsonnum::Fit::Clamped && outOfRange.isEmpty())
            outOfRange = jsonnum::NumberRangeReason(QLatin1String(key), v);
        field = static_cast<Field>(value);
    };
    flag("IsImage", info.bImage);
    flag("IsAudio", info.bAudio);
    flag("IsSubtitle", info.bSubtitle);
    // Presence is recorded apart from the value, because a missing key and a stored false mean
    // different things to CompleteMediaListElement: the first has to be worked out, the second is
    // taken as it is.
    if (o.contains("HasAudioTrack")) {
        element.bHasAudioTrackKey = true;
        flag("HasAudioTrack", info.bHasAudioTrack);
    }
    if (jsonnum::ReadJsonNumber(o.value("VideoAspect"), info.dbAspect) != jsonnum::Fit::NotANumber)
        element.bVideoAspectKey = true;
    integer("Volume", info.nVolume);
    integer("StartTime", info.nStartTime);
    integer("EndTime", info.nEndTime);
    integer("TotalTime", info.nTotalTime);
    integer("FileSize", info.nFileSize);
    integer("Zoom", info.nZoom);
    integer("Width", info.nWidth);
    integer("Height", info.nHeight);
    integer("VideoRate", info.nVideoRate);
    const QJsonValue rate = o.value("FrameRate");
    if (jsonnum::ReadJsonNumber(rate, info.fFrameRate) == jsonnum::Fit::Clamped && outOfRange.isEmpty())
        outOfRange = jsonnum::NumberRangeReason(QStringLiteral("FrameRate"), rate);
    if (o.value("Cover").isString())
        info.strCover = o.value("Cover").toString();
    if (!outOfRange.isEmpty()) {
        WriteLog(QStringLiteral("media list entry %1 refused: %2").arg(info.strPath, outOfRange));
        element = MediaListElement{};
        return false;
    }
    return true;
}

// A missing file is no error: the result comes back as constructed, with no elements and no error
// text. A failed open, a parse error and a missing array all end in the Damaged branch, with the
// first problem found as the error.
MediaListRead ReadMediaListFile(const QString& listFile) {
    MediaListRead read;
    QFile in(listFile);
    if (!in.exists())
        return read;
    QByteArray text;
    if (in.open(QIODevice::ReadOnly))
        text = in.readAll();
    else
        read.error = in.errorString();
    // Closed before the possible rename below, which Windows would refuse on a file still open.
    in.close();
    // Readers also accept UTF-16 little-endian text that begins with FF FE.
    if (text.startsWith("\xFF\xFE")) {
        // Skips the two marker bytes and counts in 16-bit units: 10 bytes of text give 4 units.
        // The result goes back to UTF-8 because QJsonDocument::fromJson parses only that.
        const QString decoded = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData() + 2),
                                                   (text.size() - 2) / 2);
        text = decoded.toUtf8();
    }
    QJsonParseError error{};
    const QJsonDocument doc = read.error.isEmpty() ? QJsonDocument::fromJson(text, &error) : QJsonDocument();
    if (read.error.isEmpty() && error.error != QJsonParseError::NoError)
        read.error = error.errorString();
    else if (read.error.isEmpty() && (!doc.isObject() || !doc.object().value("MaterialList").isArray()))
        read.error = QStringLiteral("no MaterialList array");
    if (!read.error.isEmpty()) {
        read.status = MediaListRead::Status::Damaged;
        // Milliseconds in the name keep backups apart; QFile::rename does not overwrite an
        // existing file.
        read.backupPath = listFile + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        if (!QFile::rename(listFile, read.backupPath)) {
            // Without a backup the file stays where it is; the next save still replaces it
            // only with a complete list.
            WriteLog(QStringLiteral("media list %1: could not keep the damaged file aside").arg(listFile));
            // An empty backupPath tells the caller that no copy was set aside.
            read.backupPath.clear();
        }
        WriteLog(QStringLiteral("media list %1 unreadable (%2); kept as %3")
                     .arg(listFile, read.error, read.backupPath));
        return read;
    }
    read.status = MediaListRead::Status::Loaded;
    // One bad element does not spoil the list: it is counted in skipped and the others keep their
    // file order. The status stays Loaded even if no element is usable.
    for (const QJsonValue& value : doc.object().value("MaterialList").toArray()) {
        MediaListElement element;
        if (!value.isObject() || !MediaRecordFromJson(value.toObject(), element)) {
            ++read.skipped;
            continue;
        }
        read.elements.append(element);
    }
    return read;
}

// Returns false when the path is not an existing file or a needed probe fails. Probing opens the
// media file, so it is done only for what the record cannot answer itself.
bool CompleteMediaListElement(MediaListElement& element) {
    TAddVideoInfo& info = element.info;
    if (!QFileInfo(info.strPath).isFile())
        return false;
    // Without the key, an image is taken as silent and an audio file as having a track; otherwise
    // the probe supplies the answer, and its duration, size and rates replace the stored ones too.
    if (!element.bHasAudioTrackKey) {
        if (info.bImage)
            info.bHasAudioTrack = 0;
        else if (info.bAudio)
            info.bHasAudioTrack = kTrue;
        else {
            TProbeResult probe;
            if (!ProbeMediaInfo(info.strPath, probe))
                return false;
            info.nTotalTime = probe.nTotalTime;
            info.nWidth = probe.nWidth;
            info.nHeight = probe.nHeight;
            info.bHasAudioTrack = probe.bHasAudioTrack;
            info.fFrameRate = probe.fFrameRate;
            info.nVideoRate = probe.nVideoRate;
            info.dbAspect = probe.dbAspect;
        }
    }
    // Written as a negation so that NaN is caught along with zero and negative values. This probe
    // is optional: if it brings no positive aspect, the record stays as it was and still counts as
    // complete.
    if (!(info.dbAspect > 0) && !info.bImage && !info.bAudio) {
        TProbeResult probe;
        ProbeMediaInfo(info.strPath, probe);
        if (probe.dbAspect > 0)
            info.dbAspect = probe.dbAspect;
    }
    return true;
}

// Does not read the old file, so records must be the complete list in display order; whatever else
// the file held is gone afterwards. The lock lasts until the function returns, which covers the
// write.
bool WriteMediaListFile(const QString& listFile, const QList<TAddVideoInfo>& records,
                        const QString& appVersion) {
    const std::unique_ptr<HeldFileLock> lock = LockMediaListFile(listFile);
    if (!lock)
        return false;
    QJsonArray list;
    for (const TAddVideoInfo& info : records)
        list.append(MediaRecordToJson(info));
    QJsonObject root;
    root.insert("MaterialList", list);
    root.insert("AppVersion", appVersion);
    const FileWriteOutcome written = WriteFileWhole(listFile, ToAsciiJson(root));
    if (!written) {
        WriteLog(QStringLiteral("media list not written: %1").arg(written.error));
        return false;
    }
    return true;
}
