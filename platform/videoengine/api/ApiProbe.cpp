// Probing, snapshots and waveforms: the calls that read media files without a virtual video.
#include "videoengine/ModelBuild.h"
#include "videoengine/api/ApiSupport.h"
#include "videoengine/decode/Probe.h"
#include "videoengine/decode/SnapshotReader.h"
#include "videoengine/decode/Waveform.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Cuts by bytes to fit the fixed field: a 70-byte name keeps its first 63 bytes and target[63]
// gets the terminator. Taking the array by reference lets sizeof give 64 rather than the size of a
// pointer.
void copyName(char (&target)[64], const std::string& text) {
    const size_t n = std::min(text.size(), sizeof target - 1);
    std::memcpy(target, text.data(), n);
    target[n] = '\0';
}

// Fits a 64-bit bit rate into the 32-bit field of the interface: 3000000000 becomes 2147483647 and
// a negative value becomes 0, where a plain cast could wrap around.
int32_t clampInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX));
}

// Lets an open reader be handed out as a handle. The reader stays open between reads, so several
// pictures can be taken from one file without opening it again.
class SnapshotObject : public ve::Object {
public:
    explicit SnapshotObject(std::unique_ptr<ve::SnapshotReader> r)
        : Object(ve::Kind::Snapshot), reader(std::move(r)) {}
    std::unique_ptr<ve::SnapshotReader> reader;
};

} // namespace

int32_t rdVEModelBuildBegin() {
    VE_GUARD_BEGIN
    ve::beginProbeBatch();
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEModelBuildEnd() {
    VE_GUARD_BEGIN
    ve::endProbeBatch();
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEGetMediaInfoLite(const char* path, int64_t* duration, RD_VE_AUDIO_INFO* audio,
                             RD_VE_VIDEO_INFO* video) {
    VE_GUARD_BEGIN
    if (!path)
        return ve::refuse(__func__, "null path");
    // Probed into a local first, so a file that fails leaves the caller's structures untouched.
    ve::MediaInfo info;
    const int ret = ve::probeMedia(path, info);
    if (ret != VE_RESULT_OK)
        return ret;
    if (duration)
        *duration = info.duration;
    // A null pointer skips that part of the answer. Without an audio stream the structure keeps
    // what the caller had in it and the call still succeeds, so a caller that clears nStreamCount
    // beforehand can tell the two cases apart. The video part below works the same way.
    if (audio && info.hasAudio) {
        audio->nStreamCount = info.audioStreams;
        copyName(audio->szCodecName, info.audioCodec);
        copyName(audio->szCodecLongName, info.audioCodecLong);
        audio->nChannels = info.channels;
        audio->nSampleRate = info.sampleRate;
        audio->nBitrate = clampInt32(info.audioBitrate);
        audio->nDuration = info.audioDuration;
    }
    if (video && info.hasVideo) {
        video->nStreamCount = info.videoStreams;
        copyName(video->szCodecName, info.videoCodec);
        copyName(video->szCodecLongName, info.videoCodecLong);
        video->nWidth = info.width;
        video->nHeight = info.height;
        video->nBitrate = clampInt32(info.videoBitrate);
        video->dbFrameRate = info.frameRate;
        video->dbAspect = info.aspect;
        video->nRotation = info.rotation;
        video->bStillPicture = info.stillPicture ? 1 : 0;
        video->nDuration = info.videoDuration;
    }
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

HMEDIASNAPSHOT rdVEMediaSnapshotOpen(const char* path) {
    VE_GUARD_BEGIN
    if (!path)
        return nullptr;
    std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(path);
    if (!reader) {
        ve::log(ve::LogLevel::Info, "rdVEMediaSnapshotOpen: no picture in %s", path);
        return nullptr;
    }
    auto object = std::make_shared<SnapshotObject>(std::move(reader));
    // Each snapshot gets an owner lock of its own, so a slow read on one does not hold up another.
    return ve::toHandle(ve::registerObject(object, std::make_shared<ve::OwnerLock>()));
    VE_GUARD_END(nullptr)
}

int32_t rdVEMediaSnapshotBGRA(HMEDIASNAPSHOT snapshot, int32_t flag, int64_t time, int32_t width,
                              int32_t height, uint8_t* buffer) {
    VE_GUARD_BEGIN
    if (flag != 0 && flag != 1)
        return ve::refuse(__func__, "flag must be 0 (fast) or 1 (accurate)");
    // The lock is held for the whole read: reads on one snapshot take turns, and a close waits for
    // the one in progress.
    ve::Locked lk(snapshot, ve::Kind::Snapshot);
    if (!lk)
        return ve::invalidHandle(__func__);
    const auto mode = flag == 0 ? ve::SnapshotReader::Mode::Fast : ve::SnapshotReader::Mode::Accurate;
    return lk.as<SnapshotObject>().reader->read(mode, time, width, height, buffer);
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEMediaSnapshotClose(HMEDIASNAPSHOT snapshot) {
    VE_GUARD_BEGIN
    ve::Locked lk(snapshot, ve::Kind::Snapshot);
    if (!lk)
        return ve::invalidHandle(__func__);
    // Done under the lock, so no read is using the reader at this point. lk still refers to the
    // object after it has left the registry, which keeps it valid until this call returns.
    lk.get()->markDead();
    ve::unregisterObject(lk.get()->id());
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVECreateAudioDBPoint(const char* path, int64_t start, int64_t timePerPoint, int32_t count,
                               float* points) {
    VE_GUARD_BEGIN
    if (!path)
        return ve::refuse(__func__, "null path");
    // Only the path is checked here; the range, the count and the target buffer go on as given,
    // and the result comes back unchanged.
    return ve::computeAudioLevels(path, start, timePerPoint, count, points);
    VE_GUARD_END(VE_RESULT_FAILED)
}

namespace {

// The frame of a media at timeline time t (the play-head when t is null), accurately decoded.
int32_t mediaSnapshot(const char* caller, HMEDIA media, const int64_t* at, int32_t width, int32_t height,
                      uint8_t* buffer) {
    // These two values are all the decoding needs. They are copied out under the lock, which is
    // released before the file is opened, so slow decoding does not block edits to the model.
    std::string path;
    int64_t sourceTime = 0;
    {
        ve::Locked lk(media, ve::Kind::Media);
        if (!lk)
            return ve::invalidHandle(caller);
        const ve::Media& m = lk.as<ve::Media>();
        if (!m.info.hasVideo)
            return VE_RESULT_FAILED;
        path = m.path;
        // A media may stand outside a scene, or its scene may have no owner. The play-head then
        // counts as 0, and without a scene the scene's span is 0 to 0.
        const ve::Scene* scene = m.scene;
        // The frame at the time, or at the nearest end of the media's span when the time lies
        // outside it.
        int64_t t = at ? *at : scene && scene->owner ? scene->owner->playhead.load() : 0;
        const int64_t sceneStart = scene ? scene->start : 0;
        const int64_t sceneEnd = scene ? scene->end : 0;
        int64_t start = 0, end = 0;
        ve::mediaTimelineSpan(m, sceneStart, sceneEnd, start, end);
        // The end is exclusive, hence end - 1: with a span of 2000000 to 5000000, a time of
        // 7000000 becomes 4999999 and a time of 0 becomes 2000000. An empty span leaves t as it
        // is, since clamp needs its lower bound not to exceed the upper.
        if (end > start)
            t = std::clamp(t, start, end - 1);
        // When the time maps to no source time, the picture at the start of the cut is used
        // instead of failing the call.
        if (!ve::mediaSourceTime(m, sceneStart, sceneEnd, t, sourceTime))
            sourceTime = m.cutStart;
    }
    // A new reader is opened for every call and closed on return, unlike the snapshot handles
    // above, which suit repeated reads better.
    std::unique_ptr<ve::SnapshotReader> reader = ve::SnapshotReader::open(path);
    if (!reader)
        return VE_ERROR_OPEN_FILE;
    return reader->read(ve::SnapshotReader::Mode::Accurate, sourceTime, width, height, buffer);
}

} // namespace

// The null time selects the play-head of the virtual video that owns the media's scene.
int32_t rdVEGetMediaSnapshot(HMEDIA media, int32_t width, int32_t height, uint8_t* buffer) {
    VE_GUARD_BEGIN
    return mediaSnapshot(__func__, media, nullptr, width, height, buffer);
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEGetMediaSnapshotAt(HMEDIA media, int64_t time, int32_t width, int32_t height, uint8_t* buffer) {
    VE_GUARD_BEGIN
    return mediaSnapshot(__func__, media, &time, width, height, buffer);
    VE_GUARD_END(VE_RESULT_FAILED)
}
