/*
 * Measures media files through the engine and builds import records and thumbnails from them.
 * BuildImportRecord sends subtitles to the cue reader and everything else to ProbeMediaInfo; when
 * the probe says no, the file gets a second chance as a picture through its image size. Later
 * steps then correct the kind and length, so their order matters: short media, then GIF, then the
 * size limit. GetMediaThumbnail is independent of the record and opens its own engine snapshot for
 * each call.
 */
#include "media/ProbeMediaInfo.h"

#include "core/Log.h"
#include "core/PathNames.h"
#include "core/SizeText.h"
#include "media/ImportRefusal.h"
#include "text/SrtCues.h"
#include "videoengine/VideoEngine.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"

#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <vector>

bool ProbeMediaInfo(const QString& file, TProbeResult& result) {
    // Only these two fields are cleared beforehand. When the engine fails, size, length and aspect
    // keep what the caller passed in, so hand over a fresh TProbeResult.
    result.fFrameRate = 0;
    result.nVideoRate = 0;
    RD_VE_AUDIO_INFO audio{};
    RD_VE_VIDEO_INFO video{};
    int64_t duration = 0;
    const QByteArray path = file.toUtf8();
    const int32_t rc = rdVEGetMediaInfoLite(path.constData(), &duration, &audio, &video);
    // Set before the result is tested, so it is filled on failure as well; the zeroed structures
    // make it 0 when the engine wrote nothing.
    result.bHasAudioTrack = (audio.nChannels != 0 && audio.nSampleRate != 0) ? kTrue : 0;
    if (rc != VE_RESULT_OK)
        return false;
    result.nWidth = video.nWidth;
    result.nHeight = video.nHeight;
    result.nTotalTime = duration;
    float fps = static_cast<float>(video.dbFrameRate);
    // An unusable rate is replaced, not clamped: 59.94 stays, while 90 or NaN becomes 30.
    if (std::isnan(fps) || fps > 60)
        fps = 30;
    result.fFrameRate = fps;
    result.nVideoRate = video.nBitrate / 1000;
    result.dbAspect = video.dbAspect;
    bool ok = duration > 0;
    const QString ext = QFileInfo(file).suffix().toLower();
    // Still pictures answer false even if the engine reports a length for them, which sends them
    // to the image size path in BuildImportRecord. A GIF with a length stays true; one without is
    // already false.
    if (ext == QLatin1String("gif") && duration > 0)
        ok = true;
    else if (QStringList{"jpg", "jpeg", "png", "bmp", "gif"}.contains(ext))
        ok = false;
    return ok;
}

bool PictureSizeAccepted(int64_t width, int64_t height) {
    // The sides are tested first, so the 64-bit product is formed only from widths and heights
    // within the side limit.
    return width <= VE_MAX_PICTURE_SIDE && height <= VE_MAX_PICTURE_SIDE &&
           width * height <= VE_MAX_PICTURE_PIXELS;
}

QString PictureTooLargeText(int64_t width, int64_t height) {
    // States the pixel limit as the side of the largest square picture, which is easier to read
    // than a pixel count.
    const int square = int(std::lround(std::sqrt(double(VE_MAX_PICTURE_PIXELS))));
    return FormText(QStringLiteral("frmAddFileFailed"), QStringLiteral("strPictureTooLarge"))
        .arg(width)
        .arg(height)
        .arg(square)
        .arg(VE_MAX_PICTURE_SIDE);
}

bool BuildImportRecord(const QString& file, TAddVideoInfo& info, QString* refusal) {
    if (refusal)
        refusal->clear();
    // Drops whatever the caller's record held. After a false return it may be partly filled and
    // should not be used.
    info = TAddVideoInfo{};
    info.nStartTime = 0;
    info.strPath = file;
    info.nVolume = 100;
    info.bImage = 0;
    WriteLog(QStringLiteral("[TThreadLoadFiles.Execute]导入：") + file);
    const QString extUpper = GetFileExtUpper(file);
    if (extUpper == QLatin1String("SRT")) {
        int64_t end = 0;
        if (!GetSrtLastEndTime(file, end)) {
            if (refusal)
                *refusal = md::NoSubtitleCueText();
            return false;
        }
        // A subtitle's length is the end time of its last cue.
        info.nTotalTime = end;
        info.bSubtitle = kTrue;
    } else {
        TProbeResult probe;
        // False is not yet a refusal: still pictures arrive here too and are measured next.
        const bool probed = ProbeMediaInfo(file, probe);
        WriteLog(QStringLiteral("[TThreadLoadFiles.Execute]导入：完成") + file);
        info.nTotalTime = probe.nTotalTime;
        info.nWidth = probe.nWidth;
        info.nHeight = probe.nHeight;
        info.bHasAudioTrack = probe.bHasAudioTrack;
        info.fFrameRate = probe.fFrameRate;
        info.nVideoRate = probe.nVideoRate;
        info.dbAspect = probe.dbAspect;
        if (!probed) {
            const QSize size = GetImageFileSize(file);
            if (size.width() <= 0 || size.height() <= 0) {
                if (refusal)
                    *refusal = md::UnusableFileText(file);
                return false;
            }
            info.bImage = kTrue;
            info.nWidth = size.width();
            info.nHeight = size.height();
            info.nTotalTime = PICTURE_TILE_LENGTH;
        } else if (info.nWidth == 0 || info.nHeight == 0 || IsAudioFileExt(extUpper)) {
            // Reached only by probed files: no picture size, or a sound extension, which also
            // covers a sound file whose embedded cover reports a size.
            info.bAudio = kTrue;
        }
        // Must follow the audio decision, which it may undo. A file probed at 40,000 µs, one frame
        // at 25 fps, becomes a five-second picture.
        if (info.nTotalTime < 50000) {
            info.bImage = kTrue;
            info.nTotalTime = PICTURE_TILE_LENGTH;
            // A still with a picture is a picture whatever its name says (a PNG named ".mp3"): the
            // sound's extension no longer makes it a sound, or its tile would show no picture.
            if (info.nWidth > 0 && info.nHeight > 0)
                info.bAudio = 0;
        }
        // An animated GIF probes as moving media, so its kind and length are set here: a
        // three-second GIF is listed as a five-second picture.
        if (extUpper == QLatin1String("GIF")) {
            info.bImage = kTrue;
            info.nTotalTime = PICTURE_TILE_LENGTH;
            // The engine may not have decoded a huge one: its header tells the size.
            const QSize header = GetImageFileSize(file);
            if (header.width() > 0 && header.height() > 0) {
                info.nWidth = header.width();
                info.nHeight = header.height();
            }
        }
        // Read from the header only: a picture beyond the limits is never decoded.
        if (!info.bAudio && !PictureSizeAccepted(info.nWidth, info.nHeight)) {
            WriteLog(QStringLiteral("[TThreadLoadFiles.Execute]图片太大：%1 × %2 %3")
                         .arg(info.nWidth)
                         .arg(info.nHeight)
                         .arg(file));
            if (refusal)
                *refusal = PictureTooLargeText(info.nWidth, info.nHeight);
            return false;
        }
    }
    // Taken last, after the steps above have settled the length.
    info.nEndTime = info.nTotalTime;
    info.nFileSize = GetFileSize64(file);
    return true;
}

QImage GetMediaThumbnail(const QString& file, int width, int height, int64_t time) {
    // The buffer is sized from the caller's numbers: refuse sizes no tile or preview asks for
    // before allocating anything.
    constexpr int kMaxSide = 8192;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return QImage();
    if (time < 0)
        time = 0;
    const QByteArray path = file.toUtf8();
    // From here on every path must reach the close call below, so failures leave result null
    // instead of returning early.
    HMEDIASNAPSHOT snapshot = rdVEMediaSnapshotOpen(path.constData());
    if (!snapshot)
        return QImage();
    // The engine is asked for exactly width × height × 4 bytes, but the buffer carries one spare
    // row and some bytes more: a writer that rounds its last row up must not reach the heap.
    const qsizetype bytes = qsizetype(width) * height * 4;
    std::vector<uint8_t> buffer(size_t(bytes + qsizetype(width) * 4 + 256));
    QImage result;
    const int32_t rc = rdVEMediaSnapshotBGRA(snapshot, 1, time, width, height, buffer.data());
    if (rc == VE_RESULT_OK) {
        // Format_ARGB32 lies in memory as B, G, R, A on little-endian machines, matching the
        // engine's byte order, so no channel swap is needed.
        QImage picture(width, height, QImage::Format_ARGB32);
        if (!picture.isNull()) {
            // Copied row by row because the engine's rows are packed at width × 4 bytes, while
            // QImage decides its own row addresses. The spare bytes at the buffer's end are left
            // out.
            for (int y = 0; y < height; ++y)
                std::memcpy(picture.scanLine(y), buffer.data() + qsizetype(y) * width * 4, size_t(width) * 4);
            result = picture;
        }
    }
    rdVEMediaSnapshotClose(snapshot);
    return result;
}
