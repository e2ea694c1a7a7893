#include "ConvertJob.h"

#include "videoengine/VideoEngine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace conv {

namespace {

struct TMediaInfo {
    qint64 duration = 0;
    int width = 0, height = 0;
    double fps = 0;
    int bitrate = 0; // bit/s
    bool hasVideo = false, hasAudio = false;
};

bool probe(const QString& path, TMediaInfo& info) {
    RD_VE_AUDIO_INFO audio{};
    RD_VE_VIDEO_INFO video{};
    int64_t duration = 0;
    if (rdVEGetMediaInfoLite(path.toUtf8().constData(), &duration, &audio, &video) != VE_RESULT_OK)
        return false;
    info.duration = duration;
    info.hasVideo = video.nStreamCount > 0;
    info.hasAudio = audio.nStreamCount > 0;
    info.width = video.nWidth;
    info.height = video.nHeight;
    info.fps = video.dbFrameRate;
    info.bitrate = video.nBitrate;
    return duration > 0;
}

bool sameFile(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

struct TVirtualVideo {
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    ~TVirtualVideo() {
        if (vv)
            rdVEVirtualVideoDestory(vv);
    }
};

SLIDE_RECT slide(const TRect& r) {
    SLIDE_RECT s;
    s.Left = r.left;
    s.Top = r.top;
    s.Right = r.right;
    s.Bottom = r.bottom;
    return s;
}

// Removes the unfinished file when the job ends without renaming it.
struct TPartFile {
    QString path;
    ~TPartFile() { QFile::remove(path); }
};

bool validRect(const TRect& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= 1 && r.bottom <= 1 && r.right > r.left && r.bottom > r.top;
}

} // namespace

TOperation OperationOfCode(const QString& code) {
    bool ok = false;
    switch (code.toInt(&ok)) {
    case 10:
        return TOperation::Split;
    case 11:
        return TOperation::Join;
    case 1:
        return TOperation::WatermarkRemove;
    case 2:
    case 3:
        return TOperation::Text2Video;
    case 4:
        return TOperation::Compress;
    case 5:
    case 6:
        return TOperation::Sound;
    case 7:
        return TOperation::WatermarkAdd;
    case 8:
        return TOperation::Gif;
    case 9:
        return TOperation::Crop;
    default:
        return TOperation::Convert;
    }
}

namespace {
const QList<QPair<TOperation, const char*>>& names() {
    static const QList<QPair<TOperation, const char*>> list = {
        {TOperation::Convert, "convert"},
        {TOperation::Split, "split"},
        {TOperation::Join, "join"},
        {TOperation::Compress, "compress"},
        {TOperation::WatermarkAdd, "watermark-add"},
        {TOperation::WatermarkRemove, "watermark-remove"},
        {TOperation::Crop, "crop"},
        {TOperation::Gif, "gif"},
        {TOperation::Sound, "sound"},
        {TOperation::Text2Video, "text2video"},
    };
    return list;
}
} // namespace

bool OperationOfName(const QString& name, TOperation& op) {
    for (const auto& [o, n] : names()) {
        if (name == QLatin1String(n)) {
            op = o;
            return true;
        }
    }
    return false;
}

QString OperationName(TOperation op) {
    for (const auto& [o, n] : names())
        if (o == op)
            return QLatin1String(n);
    return QString();
}

bool RunJob(const TJob& job, QString& error) {
    if (job.inputs.isEmpty() || job.output.isEmpty()) {
        error = QStringLiteral("no input or no output");
        return false;
    }
    if (job.op == TOperation::Text2Video) {
        error = QStringLiteral("text to video is made from the editor's result file (--text2video)");
        return false;
    }
    QList<TMediaInfo> infos;
    for (const QString& in : job.inputs) {
        TMediaInfo info;
        if (!probe(in, info)) {
            error = QStringLiteral("not a media file: ") + in;
            return false;
        }
        if (sameFile(in, job.output)) {
            error = QStringLiteral("the output would overwrite an input");
            return false;
        }
        infos << info;
    }
    if (job.op != TOperation::Join && job.inputs.size() != 1) {
        error = QStringLiteral("this operation takes one input");
        return false;
    }
    if ((job.op == TOperation::Crop || job.op == TOperation::WatermarkRemove ||
         job.op == TOperation::WatermarkAdd) &&
        !validRect(job.rect)) {
        error = QStringLiteral("the rectangle is outside the picture");
        return false;
    }
    const TMediaInfo& first = infos.first();
    TVirtualVideo v;
    if (!v.vv) {
        error = QStringLiteral("the engine could not be set up");
        return false;
    }
    // The engine writes a file beside the output (same extension, so the same container), which
    // replaces the output only when complete: a failed run leaves an existing file untouched.
    const QFileInfo target(job.output);
    const QString part = target.absoluteDir().filePath(
        QStringLiteral(".%1.part.%2").arg(target.completeBaseName(), target.suffix()));
    TPartFile partFile{part};
    const QByteArray out = part.toUtf8();
    if (rdVESetOutPath(v.vv, out.constData()) != VE_RESULT_OK) {
        error = QStringLiteral("the engine writes no file of this kind: ") + job.output;
        return false;
    }

    if (job.op == TOperation::Sound || !first.hasVideo) {
        // Sound only: the audio of the (first) input.
        if (!first.hasAudio) {
            error = QStringLiteral("the file has no sound");
            return false;
        }
        if (!rdVEAddAudioMedia(v.vv, job.inputs.first().toUtf8().constData(), 1.0, 0, first.duration, 0,
                               first.duration)) {
            error = QStringLiteral("the sound could not be read");
            return false;
        }
    } else {
        qint64 at = 0;
        for (int i = 0; i < job.inputs.size(); ++i) {
            qint64 cutStart = 0, cutEnd = infos[i].duration;
            if (job.op == TOperation::Split) {
                cutStart = std::clamp<qint64>(job.startUs, 0, cutEnd);
                if (job.endUs > 0)
                    cutEnd = std::min(cutEnd, job.endUs);
                if (cutEnd <= cutStart) {
                    error = QStringLiteral("the part to keep is empty");
                    return false;
                }
            }
            const HSCENE scene = rdVECreateScene(at, at + (cutEnd - cutStart));
            const HMEDIA media =
                scene ? rdVESceneAddMedia(scene, job.inputs[i].toUtf8().constData()) : nullptr;
            if (!media || rdVEAddScene(v.vv, scene) != VE_RESULT_OK) {
                error = QStringLiteral("could not be placed: ") + job.inputs[i];
                return false;
            }
            rdVESetMediaCutTime(media, cutStart, cutEnd);
            if (job.op == TOperation::Crop)
                rdVESetMediaClip(media, slide(job.rect));
            if (job.op == TOperation::WatermarkRemove)
                rdVEMediaAddDeLogo(media, slide(job.rect));
            at += cutEnd - cutStart;
        }
        int w = std::max(2, first.width), h = std::max(2, first.height);
        if (job.op == TOperation::Crop) {
            w = std::max(2, int(w * (job.rect.right - job.rect.left)));
            h = std::max(2, int(h * (job.rect.bottom - job.rect.top)));
        }
        double fps = first.fps > 0 ? first.fps : 25;
        if (job.op == TOperation::Gif) {
            // A GIF stays small: at most 480 wide, 10 pictures a second.
            if (w > 480) {
                h = std::max(2, h * 480 / w);
                w = 480;
            }
            fps = std::min(fps, 10.0);
        }
        rdVESetFrameSize(v.vv, w, h);
        rdVESetFPS(v.vv, fps);
        if (job.op == TOperation::Compress) {
            const int sourceKbps = first.bitrate > 0 ? first.bitrate / 1000 : 2000;
            rdVESetVideoBitrate(v.vv, std::max(100, sourceKbps / 2));
        }
        if (job.op == TOperation::WatermarkAdd) {
            const HCAPTION caption =
                rdVECreateCaption(v.vv, job.picture.toUtf8().constData(), 0, at, slide(job.rect));
            if (!caption || rdVEAddCaption(v.vv, 0, caption) != VE_RESULT_OK) {
                error = QStringLiteral("the watermark picture could not be read");
                return false;
            }
        }
    }
    if (rdVEEditMedia(v.vv) != VE_RESULT_OK || QFileInfo(part).size() <= 0) {
        error = QStringLiteral("the encoding failed");
        return false;
    }
    QFile::remove(job.output);
    if (!QFile::rename(part, job.output)) {
        error = QStringLiteral("the output could not be written: ") + job.output;
        return false;
    }
    return true;
}

} // namespace conv
