/*
 * Builds the information texts in two stages: a probe copies the engine's answer into a plain
 * struct, and a formatter turns that struct into strings without calling the engine. Both
 * formatters start from the same base, with name, location, size and length filled in and the
 * media fields at the placeholder. A failed probe or a stored record gets no further than this
 * base.
 */
#include "media/FileInfoFormat.h"

#include "core/SizeText.h"
#include "core/TimeText.h"
#include "videoengine/VideoEngine.h"

#include <QFileInfo>
#include <cmath>

namespace md {

namespace {

const QString kNone = QStringLiteral("---");

FileInfoTexts baseTexts(const QString& path, int64_t fileSize, int64_t durationUs) {
    FileInfoTexts t;
    t.name = QFileInfo(path).fileName();
    t.location = path;
    t.size = FormatByteSize(fileSize);
    // Whole seconds, rounded down, with a negative duration counted as 0: 61,900,000 µs gives 61.
    t.length = FormatTimeSecHMS(static_cast<int32_t>(std::max<int64_t>(0, durationUs) / 1000000));
    t.vcode = t.frameSize = t.frameRate = t.vbitRate = t.acode = t.channels = t.abitRate = kNone;
    return t;
}

QString codecName(const char (&block)[64]) {
    // The length is bounded by the block, so a name that fills all 64 bytes without a terminator
    // is not read past its end.
    return QString::fromLocal8Bit(block, static_cast<int>(qstrnlen(block, sizeof block)));
}

} // namespace

FileInfoProbe ProbeFileInfo(const QString& path) {
    FileInfoProbe probe;
    // Zeroed, so what the engine leaves unset reads as 0 or empty.
    RD_VE_AUDIO_INFO audio{};
    RD_VE_VIDEO_INFO video{};
    int64_t duration = 0;
    const QByteArray utf8 = path.toUtf8();
    probe.result = rdVEGetMediaInfoLite(utf8.constData(), &duration, &audio, &video);
    probe.duration = probe.result == VE_RESULT_OK ? duration : 0;
    probe.videoCodec = codecName(video.szCodecName);
    probe.audioCodec = codecName(audio.szCodecName);
    probe.width = video.nWidth;
    probe.height = video.nHeight;
    probe.videoBitRate = video.nBitrate;
    probe.frameRate = video.dbFrameRate;
    probe.aspect = video.dbAspect;
    probe.channels = audio.nChannels;
    probe.audioBitRate = audio.nBitrate;
    return probe;
}

FileInfoTexts FileInfoFromProbe(const QString& path, int64_t fileSize, const FileInfoProbe& probe) {
    FileInfoTexts t = baseTexts(path, fileSize, probe.result == VE_RESULT_OK ? probe.duration : 0);
    if (probe.result != VE_RESULT_OK)
        return t;
    const QString x = QFileInfo(path).suffix().toLower();
    // A GIF with a duration is treated as video, one without as a picture.
    const bool picture = x == QLatin1String("gif")
                             ? probe.duration <= 0
                             : QStringList{"jpg", "jpeg", "png", "bmp", "gif"}.contains(x);
    if (picture) {
        t.frameSize = QStringLiteral("%1 x %2").arg(probe.width).arg(probe.height);
        t.vcode = probe.videoCodec.isEmpty() ? kNone : probe.videoCodec;
        return t;
    }
    // A file without a frame size, such as plain audio, keeps the placeholders in its video
    // fields.
    if (probe.width >= 1 && probe.height >= 1) {
        t.frameSize = QStringLiteral("%1 x %2").arg(probe.width).arg(probe.height);
        // 1920 by 1080 with aspect 1.7778 reads "1920 x 1080(1.78)".
        if (std::isfinite(probe.aspect) && probe.aspect > 0)
            t.frameSize += QStringLiteral("(%1)").arg(probe.aspect, 0, 'f', 2);
        t.frameRate =
            QStringLiteral("%1 fps").arg(std::isfinite(probe.frameRate) ? probe.frameRate : 0.0, 0, 'f', 2);
        t.vcode = probe.videoCodec;
        t.vbitRate = QStringLiteral("%1 Kbps").arg(probe.videoBitRate / 1000.0, 0, 'f', 2);
    }
    t.acode = probe.audioCodec;
    t.channels = QString::number(probe.channels);
    t.abitRate = QStringLiteral("%1 Kbps").arg(probe.audioBitRate / 1000.0, 0, 'f', 2);
    return t;
}

FileInfoTexts FileInfoFromRecord(const TAddVideoInfo& info, int64_t fileSize) {
    return baseTexts(info.strPath, fileSize, info.nTotalTime);
}

} // namespace md
