/*
 * Mixes one block of the timeline in two steps. While the model is locked, the sounds that overlap
 * the block are copied into plans. After that, each plan is read through its own decoder and
 * filter, shaped by volume and fades, and added to the output, which is finally scaled and
 * clamped. Decoders and filters live in a map keyed by media id, so a sound that goes on into the
 * next block carries on with the same stream, and entries left unused for long enough are dropped
 * at the end of a block.
 */
#include "videoengine/audio/AudioMixer.h"

#include "videoengine/audio/AudioFilter.h"
#include "videoengine/decode/AudioSource.h"
#include "videoengine/model/Model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace ve {
namespace {

// One sound playing in the mixed span, copied from the model.
struct SoundPlan {
    uint64_t key = 0;
    std::string path;
    int64_t start = 0, end = 0;       // timeline span
    int64_t cutStart = 0, cutEnd = 0; // source span
    double speed = 1;
    bool repeat = false;
    double volume = 1;
    int64_t fadeIn = 0, fadeOut = 0;
    AudioFilterSettings filter;
};

// Decoder and filter state of one sound, kept from block to block. A failed open is remembered so
// that the file is not tried again in every block.
struct SoundSlot {
    std::unique_ptr<AudioSource> source;
    AudioFilter filter;
    bool failed = false;
    uint64_t lastUse = 0;
};

// Counted in mix calls, not in time: with blocks of 480 frames (10 ms) it is about 2 s.
constexpr uint64_t kIdleBlocksBeforeClose = 200;

} // namespace

class AudioMixerPrivate {
public:
    std::shared_ptr<VirtualVideo> vv;
    double masterGain = 1;
    uint64_t blockCounter = 0;
    std::vector<SoundPlan> sounds; // the first soundCount are this block's; the rest keep storage
    size_t soundCount = 0;
    std::map<uint64_t, SoundSlot> sources;
    std::vector<float> scratch;

    void collect(const VirtualVideo& video, int64_t from, int64_t to);
    SoundPlan& nextSound();
    void addSound(const SoundPlan& sound, int64_t t, int frames, float* out);
};

// A sound of the previous block reused in place (its path keeps its storage), or a new one.
SoundPlan& AudioMixerPrivate::nextSound() {
    // Growing the vector can move its elements, so a returned reference holds only until the next
    // call.
    if (soundCount == sounds.size())
        sounds.emplace_back();
    SoundPlan& sound = sounds[soundCount++];
    std::string path = std::move(sound.path);
    // Every other field must go back to its default: collect never sets repeat for audio media, so
    // a true left by an earlier scene sound would make them loop.
    sound = SoundPlan();
    sound.path = std::move(path);
    return sound;
}

// Runs under the model's lock and copies values only, so the plans stay usable once the lock is
// released. Spans are half open: a sound that ends exactly at from is left out.
void AudioMixerPrivate::collect(const VirtualVideo& video, int64_t from, int64_t to) {
    soundCount = 0;
    auto addScene = [&](const Scene& scene) {
        if (!scene.enabled || scene.end <= from || scene.start >= to)
            return;
        for (const auto& media : scene.media) {
            if (!media->info.hasAudio || media->audio.volume <= 0)
                continue;
            int64_t start = 0, end = 0;
            mediaTimelineSpan(*media, scene.start, scene.end, start, end);
            if (end <= from || start >= to)
                continue;
            SoundPlan& sound = nextSound();
            sound.start = start;
            sound.end = end;
            sound.key = media->id();
            sound.path = media->path;
            effectiveCut(media->cutStart, media->cutEnd, media->info.duration, sound.cutStart, sound.cutEnd);
            sound.speed = media->speed;
            sound.repeat = media->repeat;
            sound.volume = media->audio.volume;
            sound.fadeIn = media->audio.fadeIn;
            sound.fadeOut = media->audio.fadeOut;
            sound.filter = AudioFilterSettings::of(media->audio, media->speed);
        }
    };
    for (const auto& scene : video.scenes)
        addScene(*scene);
    for (const auto& scene : video.pipScenes)
        addScene(*scene);
    for (const auto& audio : video.audioMedia) {
        if (audio->audio.volume <= 0)
            continue;
        int64_t start = 0, end = 0;
        audioTimelineSpan(*audio, start, end);
        if (end <= from || start >= to)
            continue;
        SoundPlan& sound = nextSound();
        sound.start = start;
        sound.end = end;
        sound.key = audio->id();
        sound.path = audio->path;
        effectiveCut(audio->cutStart, audio->cutEnd, audio->info.duration, sound.cutStart, sound.cutEnd);
        sound.speed = audio->speed;
        sound.volume = audio->audio.volume;
        sound.fadeIn = audio->audio.fadeIn;
        sound.fadeOut = audio->audio.fadeOut;
        sound.filter = AudioFilterSettings::of(audio->audio, audio->speed);
    }
}

void AudioMixerPrivate::addSound(const SoundPlan& sound, int64_t t, int frames, float* out) {
    SoundSlot& slot = sources[sound.key];
    // Stamped even when the open failed, so the failure mark stays for as long as the sound keeps
    // playing.
    slot.lastUse = blockCounter;
    if (!slot.source && !slot.failed) {
        // Normal speed: the filter changes the tempo and keeps the pitch.
        slot.source = AudioSource::open(sound.path, 1.0);
        slot.failed = !slot.source;
        slot.filter.reset();
    }
    if (!slot.source)
        return;
    slot.filter.configure(sound.filter);
    slot.filter.setCut(sound.cutStart, sound.cutEnd);
    const double frameUs = 1e6 / AudioMixer::kSampleRate;
    // The frames of this block inside the sound's span.
    int first = static_cast<int>(std::clamp<double>(std::ceil((sound.start - t) / frameUs), 0, frames));
    const int last = static_cast<int>(std::clamp<double>(std::ceil((sound.end - t) / frameUs), 0, frames));
    const int64_t length = sound.cutEnd - sound.cutStart;
    // An empty cut has nothing to play, and a zero length would make the fmod below yield NaN.
    if (length <= 0)
        return;
    while (first < last) {
        const double tt = t + first * frameUs;
        // Source µs from the start of the cut: 1 s into a sound at speed 2 is 2 s into its source.
        // It is worked out afresh from the timeline in each pass, so rounding does not add up.
        double offset = (tt - sound.start) * sound.speed;
        if (sound.repeat)
            offset = std::fmod(offset, static_cast<double>(length));
        if (offset >= length)
            break; // past the cut: silence
        // Up to the end of the cut (where a repeat starts over).
        const int untilCutEnd = static_cast<int>(std::ceil((length - offset) / (sound.speed * frameUs)));
        // With 1 s of source left at speed 2, at most 24000 frames are read before a repeat wraps.
        // The minimum of one frame keeps the loop advancing.
        const int n = std::max(1, std::min(last - first, untilCutEnd));
        scratch.resize(static_cast<size_t>(n) * 2);
        slot.filter.read(*slot.source, sound.cutStart + static_cast<int64_t>(std::llround(offset)), n,
                         scratch.data());
        for (int i = 0; i < n; ++i) {
            const double at = tt + i * frameUs;
            double gain = sound.volume;
            // Fades run in timeline time, whatever the speed: 125 ms into a 500 ms fade the factor
            // is 0.25. Where both fades overlap, their factors multiply.
            if (sound.fadeIn > 0 && at - sound.start < sound.fadeIn)
                gain *= std::max(0.0, (at - sound.start) / sound.fadeIn);
            if (sound.fadeOut > 0 && sound.end - at < sound.fadeOut)
                gain *= std::max(0.0, (sound.end - at) / sound.fadeOut);
            out[(first + i) * 2] += static_cast<float>(scratch[i * 2] * gain);
            out[(first + i) * 2 + 1] += static_cast<float>(scratch[i * 2 + 1] * gain);
        }
        first += n;
    }
}

AudioMixer::AudioMixer(std::shared_ptr<VirtualVideo> vv) : d(std::make_unique<AudioMixerPrivate>()) {
    d->vv = std::move(vv);
}

AudioMixer::~AudioMixer() = default;

void AudioMixer::setMasterGain(double gain) {
    // A negative, infinite or NaN gain is ignored and the previous one stays.
    if (std::isfinite(gain) && gain >= 0)
        d->masterGain = gain;
}

void AudioMixer::clearCaches() {
    // This also forgets failed opens, so those files are tried again in the next block that plays
    // them.
    d->sources.clear();
}

int AudioMixer::mix(int64_t t, int frames, float* out) {
    if (!out || frames <= 0)
        return VE_ERROR_INVALID_ARGUMENT;
    if (!d->vv)
        return VE_ERROR_INVALID_HANDLE;
    // mixerTimeOf rounds down (one frame gives 20 µs, not 20.83), so the extra microsecond keeps a
    // sound that starts in the lost fraction.
    const int64_t to = t + mixerTimeOf(frames) + 1;
    {
        std::lock_guard<std::mutex> guard(d->vv->lock()->mutex);
        if (!d->vv->alive())
            return VE_ERROR_INVALID_HANDLE;
        d->collect(*d->vv, t, to);
    }
    // Advanced before the sounds are added, so that the slots used now carry this block's number
    // and count as idle for 0 blocks.
    ++d->blockCounter;
    std::fill(out, out + static_cast<size_t>(frames) * 2, 0.0f);
    for (size_t i = 0; i < d->soundCount; ++i)
        d->addSound(d->sounds[i], t, frames, out);
    const float gain = static_cast<float>(d->masterGain);
    for (size_t i = 0; i < static_cast<size_t>(frames) * 2; ++i)
        out[i] = std::isfinite(out[i]) ? std::clamp(out[i] * gain, -1.0f, 1.0f) : 0.0f;
    for (auto it = d->sources.begin(); it != d->sources.end();) {
        // A slot last used 200 blocks ago still stays; at 201 its decoder closes, and a later use
        // opens the file anew.
        if (d->blockCounter - it->second.lastUse > kIdleBlocksBeforeClose)
            it = d->sources.erase(it);
        else
            ++it;
    }
    return VE_RESULT_OK;
}

} // namespace ve
