// Media files and keyframe poses read through the engine for the timeline: no virtual video is
// touched, so every reader here may run on any thread.
#include "engine/EngineBridgeReaders.h"

#include "engine/EngineBridge.h"
#include "timeline/EngineReaders.h"
#include "timeline/RefreshTimeLineThread.h"
#include "videoengine/model/KeyFrameCurve.h"

#include <mutex>

namespace eb {

namespace {

// One file's frames one after another through one open reader, and its sound levels.
class EngineStripSource : public tl::StripSource {
public:
    // The reader is owned by this object, so destroying the source releases it.
    ~EngineStripSource() override { close(); }
    bool open(const QString& path) override {
        // A source holds one reader at most: reopening releases the previous one first, and a
        // failed open leaves null, after which frame() returns a null image.
        close();
        m_reader = rdVEMediaSnapshotOpen(path.toUtf8().constData());
        return m_reader != nullptr;
    }
    QImage frame(int64_t time, int width, int height, bool exact) override {
        if (!m_reader || width <= 0 || height <= 0)
            return QImage();
        // ARGB32 lies in memory as B, G, R, A on little-endian machines, the order the snapshot
        // call writes. At four bytes a pixel the rows have no padding, so a width of 101 takes
        // exactly 404 bytes.
        QImage img(width, height, QImage::Format_ARGB32);
        if (rdVEMediaSnapshotBGRA(m_reader, exact ? 1 : 0, time, width, height, img.bits()) != VE_RESULT_OK)
            return QImage();
        return img;
    }
    void close() override {
        if (m_reader)
            rdVEMediaSnapshotClose(m_reader);
        // Null makes a second close harmless, as when the destructor runs after an explicit close.
        m_reader = nullptr;
    }
    // Works from the path alone, so no open() is needed first. Failure gives an empty array, which
    // a caller can tell from count points.
    TArrWavePoint levels(const QString& path, int64_t start, int64_t timePerPoint, int count) override {
        TArrWavePoint points(count, 0.0f);
        if (count <= 0 || timePerPoint <= 0 ||
            rdVECreateAudioDBPoint(path.toUtf8().constData(), start, timePerPoint, count, points.data()) !=
                VE_RESULT_OK)
            return {};
        return points;
    }

private:
    HMEDIASNAPSHOT m_reader = nullptr;
};

tl::MediaFacts mediaFacts(const QString& file) {
    RD_VE_AUDIO_INFO audio{};
    RD_VE_VIDEO_INFO video{};
    int64_t duration = 0;
    tl::MediaFacts f;
    // The structs start zeroed and the fields below are copied whatever the result, so bReadable
    // has to be checked before the rest is relied on.
    f.bReadable = rdVEGetMediaInfoLite(file.toUtf8().constData(), &duration, &audio, &video) == VE_RESULT_OK;
    f.nDuration = duration;
    f.nWidth = video.nWidth;
    f.nHeight = video.nHeight;
    f.dbAspect = video.dbAspect;
    f.dbFrameRate = video.dbFrameRate;
    f.bStillPicture = video.bStillPicture != 0;
    // Both values must be nonzero: a channel count without a sample rate does not count as sound.
    f.bHasAudio = audio.nChannels != 0 && audio.nSampleRate != 0;
    return f;
}

tl::KeyFramePose keyFramePose(const std::vector<tl::TKeyFrameParam>& frames, int64_t nTime) {
    const std::vector<VIDEO_KEY_FRAME_PARAM> keys = EngineKeyFrames(frames);
    // The engine's own curve function works out the pose. It reads the converted array by pointer,
    // so keys has to stay alive through the call.
    const ve::KeyFramePose p = ve::keyFrameAt(keys.data(), keys.size(), nTime);
    return {p.rect, p.angle, p.alpha};
}

} // namespace

void InstallEngineReaders() {
    // Once: a worker thread may already be reading them when a second bridge is made.
    static std::once_flag once;
    std::call_once(once, [] {
        tl::EngineReaders r;
        r.mediaFacts = mediaFacts;
        r.frame = MediaSnapshot;
        // Each call makes a new source with its own reader, so separate users do not share an open
        // file.
        r.stripSource = [] { return std::unique_ptr<tl::StripSource>(new EngineStripSource); };
        r.keyFramePose = keyFramePose;
        tl::SetEngineReaders(std::move(r));
    });
}

std::vector<VIDEO_KEY_FRAME_PARAM> EngineKeyFrames(const std::vector<tl::TKeyFrameParam>& frames) {
    std::vector<VIDEO_KEY_FRAME_PARAM> out;
    out.reserve(frames.size());
    for (const tl::TKeyFrameParam& f : frames)
        out.push_back({f.TDateTime, f.rtShow, f.angle, f.alpha});
    return out;
}

} // namespace eb
