// The composition model of a virtual video: what the renderer draws and the mixer plays. The API
// calls fill it; the renderer and the encoder read it while holding the virtual video's lock
// (VirtualVideo::lock()), normally only long enough to copy what one frame needs.
//
// Times are µs. Timeline times are from the start of the virtual video; a media's span is
// relative to its scene's start; cut times are source times from the start of the file.
#pragma once

#include "videoengine/VideoEngine.h"
#include "videoengine/decode/Probe.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/PictureCodes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ve {

class VirtualVideo;
class Scene;

// Ten equalizer bands: centre frequency (Hz) and gain (dB). A gain of 0 leaves the band alone.
struct Equalizer {
    static constexpr int kBands = 10;
    std::array<int32_t, kBands> frequencies{31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    std::array<float, kBands> gains{};
    bool isFlat() const;
};

// Audio settings shared by the media of a scene and by audio media.
struct AudioSettings {
    double volume = 1.0;    // gain factor, 0 = mute
    int64_t fadeIn = 0;     // µs of timeline time
    int64_t fadeOut = 0;    // µs of timeline time
    int32_t effect = 0;     // voice effect index, 0 = none
    int32_t noiseLevel = 0; // noise suppression 0 (off) .. 4
    Equalizer equalizer;
};

// A time range of a media in which it shows a part of its source enlarged.
struct ZoomRange {
    uint64_t id = 0;
    int64_t start = 0;           // µs from the start of the media's item
    int64_t duration = 0;        // µs
    SLIDE_RECT rect{0, 0, 1, 1}; // source region, fractions of the picture
};

struct MediaArea {
    uint64_t id = 0;
    SLIDE_RECT rect{0, 0, 0, 0};
};

struct ChromaKey {
    bool enabled = false;
    uint8_t red = 0, green = 0, blue = 0;
    int32_t alphaLower = 0; // 0..100
    int32_t alphaUpper = 0; // 0..100; 0 in edge mode
    int32_t edgeSize = 0;   // 0..100; 0 in threshold mode
};

struct MediaAnimation {
    std::string configPath; // empty: none
    bool exitAnimation = false;
    int64_t start = 0;    // µs from the start of the media's item
    int64_t duration = 0; // µs
};

// Picture adjustments; 0 is neutral for all of them.
struct PictureEffects {
    int32_t contrast = 0, saturation = 0, bright = 0, whiteBalance = 0, sharp = 0, vignette = 0;
    int32_t beautyBlur = 0, beautyBright = 0, beautyTone = 0, bigEye = 0, thinFace = 0;
    BlendMode blendMode = BlendMode::Normal;
    std::string maskPath; // empty: no mask
    MediaAnimation animation;
    ChromaKey chromaKey;
    std::vector<MediaArea> mosaics;
    std::vector<MediaArea> delogos;
};

enum class DisplayMode : int32_t {
    FitColour = 0,  // fitted into the frame over the background colour
    FitBlurred = 1, // fitted over a blurred, frame-filling copy of itself
    FreeRect = 3,   // drawn into its show rectangle
};

// One media (video, picture or audio-only file) inside a scene.
class Media : public Object {
public:
    Media() : Object(Kind::Media) {}

    Scene* scene = nullptr; // valid while alive
    std::string path;
    MediaInfo info;

    int64_t cutStart = 0, cutEnd = 0;           // (0, 0): the whole source
    int64_t timelineStart = 0, timelineEnd = 0; // relative to the scene; (0, 0): the whole scene
    SLIDE_RECT showRect{0, 0, 1, 1};
    DisplayMode displayMode = DisplayMode::FitColour;
    uint32_t backgroundColour = 0x000000FF; // (B << 24) | (G << 16) | (R << 8) | A
    bool repeat = false;
    double speed = 1.0;
    SLIDE_RECT crop{0, 0, 0, 0}; // all 0: no crop
    int32_t angle = 0;           // clockwise degrees 0..359
    Flip flip = Flip::None;
    double opacity = 1.0;
    std::vector<VIDEO_KEY_FRAME_PARAM> keyFrames;
    std::vector<ZoomRange> zooms;
    AudioSettings audio;
    PictureEffects effects;
};

enum class TransitionKind { None, Shader, GrayImage };

// The transition at the end of a main-track scene into the next one.
struct Transition {
    int32_t mode = 3;
    TransitionKind kind = TransitionKind::None;
    std::string path;
    int64_t duration = 0;
};

class Scene : public Object {
public:
    explicit Scene(bool pip) : Object(Kind::Scene), pictureInPicture(pip) {}

    const bool pictureInPicture;
    VirtualVideo* owner = nullptr; // null until added; valid while alive
    int64_t start = 0, end = 0;
    int32_t level = 0; // picture in picture: higher levels lie above lower ones
    bool enabled = true;
    uint64_t order = 0;                        // insertion order, the tie-breaker of sorting
    std::vector<std::shared_ptr<Media>> media; // bottom first
    Transition transition;
};

enum class EffectKind { Filter, Overlay };

// A filter, video effect or overlay over a time span of the whole frame.
class Effect : public Object {
public:
    explicit Effect(EffectKind k) : Object(Kind::Effect), effectKind(k) {}
    const EffectKind effectKind;
    VirtualVideo* owner = nullptr;
    std::string path;
    MediaInfo info; // overlays only
    int64_t start = 0, end = 0;
    bool enabled = true;
};

// Music, narration or a recording on the timeline.
class AudioMedia : public Object {
public:
    AudioMedia() : Object(Kind::AudioMedia) {}
    VirtualVideo* owner = nullptr;
    std::string path;
    MediaInfo info;
    int64_t cutStart = 0, cutEnd = 0;
    int64_t timelineStart = 0, timelineEnd = 0;
    double speed = 1.0;
    AudioSettings audio;
};

// A picture (a rendered text) shown over a time span.
class Caption : public Object {
public:
    Caption() : Object(Kind::Caption) {}
    VirtualVideo* owner = nullptr;
    bool added = false; // shown only once added with rdVEAddCaption
    uint64_t order = 0;
    std::string path;
    std::string bigPath; // full-frame-size picture for large output, empty when none
    int64_t start = 0, end = 0;
    SLIDE_RECT rect{0, 0, 1, 1};
    int64_t fadeIn = 0, fadeOut = 0;
    int32_t animation = 0;
    int64_t animationTime = 0;
    float speed = 1.0f;
    bool enabled = true;
};

class VirtualVideo : public Object {
public:
    VirtualVideo() : Object(Kind::VirtualVideo), m_lock(std::make_shared<OwnerLock>()) {}

    // The lock that guards this virtual video and every object in it.
    const std::shared_ptr<OwnerLock>& lock() const { return m_lock; }

    std::vector<std::shared_ptr<Scene>> scenes;    // main track, in insertion order
    std::vector<std::shared_ptr<Scene>> pipScenes; // picture in picture, in insertion order
    std::vector<std::shared_ptr<Effect>> effects;  // filters and overlays, in insertion order
    std::vector<std::shared_ptr<AudioMedia>> audioMedia;
    std::vector<std::shared_ptr<Caption>> captions; // created for this virtual video, added or not
    bool captionsTopMost = false;
    // The program's timeline length: the playback lasts at least this long, also where nothing is
    // drawn yet (texts whose pictures are still being made) or ever (a blank last subtitle).
    int64_t timelineLength = 0;
    uint64_t nextOrder = 1;
    VEErrorNotifyCallback errorCallback = nullptr;
    // The preview's play-head; written by the player, read without the lock.
    std::atomic<int64_t> playhead{0};

private:
    std::shared_ptr<OwnerLock> m_lock;
};

// ---- Timing rules (pure functions, also used by the renderer and the mixer) ---------------------

// The length of a virtual video: the latest end of any main-track or picture-in-picture scene,
// filter, overlay, audio media or added caption, whether shown or hidden; 0 when empty.
int64_t totalPlaybackTime(const VirtualVideo& vv);

// The media's span on the timeline, from its scene and its own span.
void mediaTimelineSpan(const Media& media, int64_t sceneStart, int64_t sceneEnd, int64_t& start,
                       int64_t& end);
// The source span (cut) in force: (0, 0) means the whole file.
void effectiveCut(int64_t cutStart, int64_t cutEnd, int64_t sourceDuration, int64_t& start, int64_t& end);
// The source time a media shows at timeline time t; false when the media is not shown at t.
bool mediaSourceTime(const Media& media, int64_t sceneStart, int64_t sceneEnd, int64_t t,
                     int64_t& sourceTime);
// The span of an audio media on the timeline.
void audioTimelineSpan(const AudioMedia& audio, int64_t& start, int64_t& end);

// Main-track scenes by start time, picture-in-picture scenes by level (bottom first); ties keep
// insertion order.
std::vector<Scene*> orderedMainScenes(const VirtualVideo& vv);
std::vector<Scene*> orderedPipScenes(const VirtualVideo& vv);

} // namespace ve
