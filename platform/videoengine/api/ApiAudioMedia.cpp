// Audio media: music, narration and recordings on the timeline.
#include "videoengine/api/ApiSupport.h"
#include "videoengine/decode/Probe.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/model/ModelOps.h"

#include <algorithm>

using namespace ve;

// Creates, edits and removes sound entries on a virtual video's timeline. Adding checks the
// arguments and probes the file first, then locks the video, registers the new object and appends
// it to the video's list; the returned handle is what the other calls take. The setters test their
// values before they reach the model, so a refused call changes nothing, and then pass a small
// edit to editLocked. Deleting goes the other way: out of the owner's list, owner cleared, then
// retired.
HAUDIOMEDIA rdVEAddAudioMedia(HVIRTUALVIDEO vv, const char* path, double volume, int64_t cutStart,
                              int64_t cutEnd, int64_t timelineStart, int64_t timelineEnd) {
    VE_GUARD_BEGIN
    if (!path || !validVolume(volume) || !validSpan(cutStart, cutEnd) ||
        !validSpan(timelineStart, timelineEnd)) {
        refuse(__func__, "needs a path, a volume in 0..10 and spans with 0 <= start <= end");
        return nullptr;
    }
    auto audio = std::make_shared<AudioMedia>();
    // Probed before the video is locked, so reading the file does not hold up other users of the
    // model. A file that opens but has no sound is turned down the same way as an unreadable one.
    if (probeMedia(path, audio->info) != VE_RESULT_OK || !audio->info.hasAudio) {
        log(LogLevel::Warning, "%s: no sound in %s", __func__, path);
        return nullptr;
    }
    audio->path = path;
    audio->audio.volume = volume;
    audio->cutStart = cutStart;
    audio->cutEnd = cutEnd;
    audio->timelineStart = timelineStart;
    audio->timelineEnd = timelineEnd;
    // The object is complete by now, so the lock covers only linking it in. If the handle is
    // invalid, the shared pointer drops the object and nothing has been registered.
    Locked lk(vv, Kind::VirtualVideo);
    if (!lk) {
        invalidHandle(__func__);
        return nullptr;
    }
    VirtualVideo& video = lk.as<VirtualVideo>();
    // A plain back pointer, not ownership; rdVEDeleteAudioMedia reaches the video's list through
    // it.
    audio->owner = &video;
    // The video's own lock is registered with the entry. rdVEDeleteAudioMedia relies on that, as
    // it changes the video's list while holding only the Locked made from the audio handle.
    const uint64_t id = registerObject(audio, video.lock());
    video.audioMedia.push_back(audio);
    return toHandle(id);
    VE_GUARD_END(nullptr)
}

int32_t rdVEDeleteAudioMedia(HAUDIOMEDIA audio) {
    VE_GUARD_BEGIN
    Locked lk(audio, Kind::AudioMedia);
    if (!lk)
        return invalidHandle(__func__);
    AudioMedia& a = lk.as<AudioMedia>();
    // The list is reached through the owner, so the entry must leave it before the pointer is
    // cleared below.
    if (a.owner)
        eraseObject(a.owner->audioMedia, lk.get());
    a.owner = nullptr;
    retire(*lk.get());
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioMediaCutTime(HAUDIOMEDIA audio, int64_t cutStart, int64_t cutEnd) {
    VE_GUARD_BEGIN
    if (!validSpan(cutStart, cutEnd))
        return refuse(__func__, "the cut must satisfy 0 <= start <= end");
    // Only the cut changes. The timeline span and the speed keep their values, so a caller who
    // wants them to agree must set each one.
    return editLocked<AudioMedia>(__func__, audio, Kind::AudioMedia, [&](AudioMedia& a) {
        a.cutStart = cutStart;
        a.cutEnd = cutEnd;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioMediaTimeline(HAUDIOMEDIA audio, int64_t start, int64_t end) {
    VE_GUARD_BEGIN
    if (!validSpan(start, end))
        return refuse(__func__, "the span must satisfy 0 <= start <= end");
    // Both ends change in one edit. Moving 0..4 to 10..14 in two steps would pass through the
    // reversed span 10..4.
    return editLocked<AudioMedia>(__func__, audio, Kind::AudioMedia, [&](AudioMedia& a) {
        a.timelineStart = start;
        a.timelineEnd = end;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioMediaVolFactor(HAUDIOMEDIA audio, double factor) {
    VE_GUARD_BEGIN
    if (!validVolume(factor))
        return refuse(__func__, "the factor must lie in 0..10");
    // Replaces the volume given to rdVEAddAudioMedia instead of multiplying it: added with 0.5 and
    // then set to 2, the entry has volume 2, not 1.
    return editLocked<AudioMedia>(__func__, audio, Kind::AudioMedia,
                                  [&](AudioMedia& a) { a.audio.volume = factor; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioMediaFadeTime(HAUDIOMEDIA audio, int64_t fadeIn, int64_t fadeOut) {
    VE_GUARD_BEGIN
    if (fadeIn < 0 || fadeOut < 0)
        return refuse(__func__, "fades must not be negative");
    // The fades are not compared with the length of the span, so longer ones are stored as given.
    return editLocked<AudioMedia>(__func__, audio, Kind::AudioMedia, [&](AudioMedia& a) {
        a.audio.fadeIn = fadeIn;
        a.audio.fadeOut = fadeOut;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioMediaPlaySpeed(HAUDIOMEDIA audio, double speed) {
    VE_GUARD_BEGIN
    if (!validSpeed(speed))
        return refuse(__func__, "the speed must lie in (0, 100]");
    // Changing the speed does not rescale the cut or the timeline span.
    return editLocked<AudioMedia>(__func__, audio, Kind::AudioMedia, [&](AudioMedia& a) { a.speed = speed; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioMediaEffect(HAUDIOMEDIA audio, int32_t effect) {
    VE_GUARD_BEGIN
    if (effect < 0 || effect > 15)
        return refuse(__func__, "voice effects are 0..15");
    return editLocked<AudioMedia>(__func__, audio, Kind::AudioMedia,
                                  [&](AudioMedia& a) { a.audio.effect = effect; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioMediaNsLevel(HAUDIOMEDIA audio, int32_t level) {
    VE_GUARD_BEGIN
    if (level < 0 || level > 4)
        return refuse(__func__, "noise suppression levels are 0..4");
    return editLocked<AudioMedia>(__func__, audio, Kind::AudioMedia,
                                  [&](AudioMedia& a) { a.audio.noiseLevel = level; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioMediaEQ(HAUDIOMEDIA audio, const int32_t* frequencies, const float* gains) {
    VE_GUARD_BEGIN
    if (!validEqualizer(frequencies, gains))
        return refuse(__func__, "band frequencies must lie in 10..24000 Hz and gains in -30..30 dB");
    // Both arrays come without a length, so the caller must supply at least Equalizer::kBands
    // entries in each. The values are copied, and the arrays may be freed after the call.
    return editLocked<AudioMedia>(__func__, audio, Kind::AudioMedia, [&](AudioMedia& a) {
        std::copy(frequencies, frequencies + Equalizer::kBands, a.audio.equalizer.frequencies.begin());
        std::copy(gains, gains + Equalizer::kBands, a.audio.equalizer.gains.begin());
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}
