// Setters of a media in a scene: timing, geometry, key frames, zoom ranges, audio and effects.
// Each validates its value and stores it in the model; out-of-range values are refused.
#include "videoengine/api/ApiSupport.h"
#include "videoengine/decode/PictureCache.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <algorithm>

using namespace ve;

namespace {

// Resolves a media handle and holds its owner lock.
struct MediaAccess {
    // Any handle can be passed in; one that is not a media leaves lk false. Callers therefore test
    // the object with if (!m) before they use * or ->.
    explicit MediaAccess(HMEDIA h) : lk(h, Kind::Media) {}
    explicit operator bool() const { return static_cast<bool>(lk); }
    Media& operator*() const { return lk.as<Media>(); }
    Media* operator->() const { return &lk.as<Media>(); }
    // The lock lasts as long as this member, so it is held until the MediaAccess leaves its scope.
    // References taken through -> must not be kept beyond that point.
    Locked lk;
};

// Runs edit on the media under its owner lock; an unknown handle is refused.
template <class Edit> int32_t editMedia(const char* call, HMEDIA h, Edit&& edit) {
    return editLocked<Media>(call, h, Kind::Media, edit);
}

// Shared body of the integer picture setters; the member pointer selects which field of
// PictureEffects is written. Both limits are inclusive: with -100..100, a value of 100 is stored,
// while 101 is refused and the old value stays.
int32_t setPictureInt(const char* call, HMEDIA h, int32_t value, int32_t low, int32_t high,
                      int32_t PictureEffects::*field) {
    // The range is tested before the handle is looked up, so a bad value on a bad handle reports
    // the bad value.
    if (value < low || value > high) {
        log(LogLevel::Warning, "%s refused: %d is outside %d..%d", call, value, low, high);
        return VE_ERROR_INVALID_ARGUMENT;
    }
    return editMedia(call, h, [&](Media& m) { m.effects.*field = value; });
}

// Adds one rectangle to the mosaic or the delogo list and returns its handle, or null when the
// area or the media is refused. The rectangle is a copy, so trimming it does not touch the
// caller's value.
HMEDIAAREA addArea(const char* call, HMEDIA h, SLIDE_RECT rect, bool mosaic) {
    // An area dragged partly off the picture keeps its part on the picture.
    if (validRect(rect)) {
        // Each edge is limited on its own side only. Left -0.2 with Right 0.3 becomes 0..0.3. An
        // area wholly off the picture, such as 1.2..1.5, becomes Left 1.2 and Right 1.0, which is
        // inverted and fails the next test.
        rect.Left = std::max(rect.Left, 0.0f);
        rect.Top = std::max(rect.Top, 0.0f);
        rect.Right = std::min(rect.Right, 1.0f);
        rect.Bottom = std::min(rect.Bottom, 1.0f);
    }
    // Also turns down rectangles that failed validRect above, since those arrive here untrimmed.
    if (!validSourceRegion(rect)) {
        refuse(call, "the area must overlap the picture");
        return nullptr;
    }
    MediaAccess m(h);
    if (!m) {
        invalidHandle(call);
        return nullptr;
    }
    MediaArea area;
    // The area is a plain value inside the media's list and is not passed to registerObject. Its
    // handle is just this id in handle form, so it has a meaning only together with its media.
    area.id = newId();
    area.rect = rect;
    (mosaic ? m->effects.mosaics : m->effects.delogos).push_back(area);
    return toHandle(area.id);
}

} // namespace

// Chooses the part of the source that is used. An empty cut with start equal to end passes the
// check, and the timeline position set by rdVESetMediaTimeLine is left as it is.
int32_t rdVESetMediaCutTime(HMEDIA media, int64_t cutStart, int64_t cutEnd) {
    VE_GUARD_BEGIN
    if (!validSpan(cutStart, cutEnd))
        return refuse(__func__, "the cut must satisfy 0 <= start <= end");
    // Both ends are written in one edit, so other code that takes the lock never sees a new start
    // beside an old end.
    return editMedia(__func__, media, [&](Media& m) {
        m.cutStart = cutStart;
        m.cutEnd = cutEnd;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Places the media in time without touching its cut or its speed; callers that change one of them
// set the others themselves.
int32_t rdVESetMediaTimeLine(HMEDIA media, int64_t start, int64_t end) {
    VE_GUARD_BEGIN
    if (!validSpan(start, end))
        return refuse(__func__, "the span must satisfy 0 <= start <= end");
    return editMedia(__func__, media, [&](Media& m) {
        m.timelineStart = start;
        m.timelineEnd = end;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// The rectangle need not lie inside 0..1, unlike a crop or zoom region, so a media may be placed
// partly outside the frame. A rectangle of zero width or height passes too.
int32_t rdVESetMediaShowRect(HMEDIA media, SLIDE_RECT rect) {
    VE_GUARD_BEGIN
    if (!validRect(rect))
        return refuse(__func__, "the rectangle must be finite with right >= left and bottom >= top");
    return editMedia(__func__, media, [&](Media& m) { m.showRect = rect; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Code 2 is not accepted although it lies between valid ones. The test comes before the cast, so
// DisplayMode receives only 0, 1 or 3.
int32_t rdVESetMediaDisplayMode(HMEDIA media, int32_t mode) {
    VE_GUARD_BEGIN
    if (mode != 0 && mode != 1 && mode != 3)
        return refuse(__func__, "display modes are 0, 1 and 3");
    return editMedia(__func__, media, [&](Media& m) { m.displayMode = static_cast<DisplayMode>(mode); });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Each 32-bit value is accepted as a colour, which leaves an unknown handle as the only argument
// error.
int32_t rdVESetMediaBkColor(HMEDIA media, uint32_t rgba) {
    VE_GUARD_BEGIN
    return editMedia(__func__, media, [&](Media& m) { m.backgroundColour = rgba; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetMediaRepeat(HMEDIA media, int32_t repeat) {
    VE_GUARD_BEGIN
    return editMedia(__func__, media, [&](Media& m) { m.repeat = repeat != 0; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Zero is refused and 100 is accepted. The cut and timeline spans are not recalculated for the new
// speed.
int32_t rdVESetMediaPlaySpeed(HMEDIA media, double speed) {
    VE_GUARD_BEGIN
    if (!validSpeed(speed))
        return refuse(__func__, "the speed must lie in (0, 100]");
    return editMedia(__func__, media, [&](Media& m) { m.speed = speed; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// The all-zero rectangle is tested first because it means "no crop"; as an empty region it would
// otherwise be refused, and a crop could not be removed.
int32_t rdVESetMediaClip(HMEDIA media, SLIDE_RECT crop) {
    VE_GUARD_BEGIN
    if (!isZeroRect(crop) && !validSourceRegion(crop))
        return refuse(__func__, "the crop must be all 0 (none) or a non-empty rectangle inside 0..1");
    return editMedia(__func__, media, [&](Media& m) { m.crop = crop; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Brings any angle into 0..359. C++ keeps the sign of the dividend in %, hence the added 360: -90
// gives -90, then 270, then 270, and 450 gives 90, then 450, then 90.
int32_t rdVESetMediaAnimationAngle(HMEDIA media, int32_t degrees) {
    VE_GUARD_BEGIN
    return editMedia(__func__, media, [&](Media& m) { m.angle = ((degrees % 360) + 360) % 360; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// The code is checked first, so flipFromCode is called only with 0..3.
int32_t rdVESetMediaFlip(HMEDIA media, int32_t mode) {
    VE_GUARD_BEGIN
    if (mode < 0 || mode > 3)
        return refuse(__func__, "flip modes are 0..3");
    return editMedia(__func__, media, [&](Media& m) { m.flip = flipFromCode(mode); });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// The finite test is needed beside the range test: comparisons with NaN are false, so NaN would
// pass both opacity < 0.0 and opacity > 1.0.
int32_t rdVESetMediaTransparency(HMEDIA media, double opacity) {
    VE_GUARD_BEGIN
    if (!isFiniteValue(opacity) || opacity < 0.0 || opacity > 1.0)
        return refuse(__func__, "the opacity must lie in 0..1");
    return editMedia(__func__, media, [&](Media& m) { m.opacity = opacity; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Replaces the whole key frame list. Every frame is checked before the edit, so one bad frame
// leaves the earlier list intact. A count of 0, with or without an array, removes all key frames.
int32_t rdVESetMediaKeyFrame(HMEDIA media, const VIDEO_KEY_FRAME_PARAM* frames, int32_t count) {
    VE_GUARD_BEGIN
    if (count < 0 || (count > 0 && !frames))
        return refuse(__func__, "a negative count or a null array");
    for (int32_t i = 0; i < count; ++i) {
        const VIDEO_KEY_FRAME_PARAM& f = frames[i];
        // Equal neighbours are allowed: times 0, 500, 500 pass, while 0, 500, 400 are refused at
        // the third frame. The i > 0 test keeps the first frame from reading before the array.
        if (f.TDateTime < 0 || (i > 0 && f.TDateTime < frames[i - 1].TDateTime))
            return refuse(__func__, "key frame times must be non-negative and ascending");
        if (!validRect(f.rtShow) || !isFiniteValue(f.angle) || !isFiniteValue(f.alpha) || f.alpha < 0 ||
            f.alpha > 1)
            return refuse(__func__, "a key frame has a bad rectangle, angle or opacity");
    }
    // The frames are copied into the media, so the caller's array is needed only during the call.
    return editMedia(__func__, media, [&](Media& m) { m.keyFrames.assign(frames, frames + count); });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Adds a zoom range and returns the handle that rdVEMediaUpdateZoom and rdVEMediaDeleteZoom expect
// along with the same media. A region that sticks out of the picture is refused here, not trimmed
// as in addArea. Ranges that overlap in time are not rejected.
HMEDIAAREA rdVEMediaAddZoom(HMEDIA media, int64_t start, int64_t duration, SLIDE_RECT rect) {
    VE_GUARD_BEGIN
    if (start < 0 || duration <= 0 || !validSourceRegion(rect)) {
        refuse(__func__, "a zoom needs start >= 0, duration > 0 and a region inside 0..1");
        return nullptr;
    }
    MediaAccess m(media);
    if (!m) {
        invalidHandle(__func__);
        return nullptr;
    }
    ZoomRange zoom;
    zoom.id = newId();
    zoom.start = start;
    zoom.duration = duration;
    zoom.rect = rect;
    m->zooms.push_back(zoom);
    return toHandle(zoom.id);
    VE_GUARD_END(nullptr)
}

// Changes a zoom in place, so its handle and its position in the list stay the same. The new
// values pass the same checks as in rdVEMediaAddZoom.
int32_t rdVEMediaUpdateZoom(HMEDIA media, HMEDIAAREA zoomHandle, SLIDE_RECT rect, int64_t start,
                            int64_t duration) {
    VE_GUARD_BEGIN
    if (start < 0 || duration <= 0 || !validSourceRegion(rect))
        return refuse(__func__, "a zoom needs start >= 0, duration > 0 and a region inside 0..1");
    MediaAccess m(media);
    if (!m)
        return invalidHandle(__func__);
    // Only this media's list is searched. The handle of another media's zoom, or of one already
    // deleted, falls through to the invalid handle result.
    for (ZoomRange& zoom : m->zooms) {
        if (zoom.id == fromHandle(zoomHandle)) {
            zoom.start = start;
            zoom.duration = duration;
            zoom.rect = rect;
            return VE_RESULT_OK;
        }
    }
    return invalidHandle(__func__);
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEMediaDeleteZoom(HMEDIA media, HMEDIAAREA zoomHandle) {
    VE_GUARD_BEGIN
    MediaAccess m(media);
    if (!m)
        return invalidHandle(__func__);
    auto& zooms = m->zooms;
    for (auto it = zooms.begin(); it != zooms.end(); ++it) {
        if (it->id == fromHandle(zoomHandle)) {
            // Erasing invalidates the iterator, so the function must return here and not go on
            // with the loop.
            zooms.erase(it);
            return VE_RESULT_OK;
        }
    }
    return invalidHandle(__func__);
    VE_GUARD_END(VE_RESULT_FAILED)
}

// ---- Audio of a media -----------------------------------------------------------------------------

int32_t rdVESetMediaFactor(HMEDIA media, float factor) {
    VE_GUARD_BEGIN
    if (!validVolume(factor))
        return refuse(__func__, "the factor must lie in 0..10");
    return editMedia(__func__, media, [&](Media& m) {
        // Stored for media without sound too: callers go on with fades and effects after it.
        m.audio.volume = factor;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Both fades are always set together; passing 0 for one switches that one off. Their sum is not
// compared with the length of the media.
int32_t rdVESetMediaFadeTime(HMEDIA media, int64_t fadeIn, int64_t fadeOut) {
    VE_GUARD_BEGIN
    if (fadeIn < 0 || fadeOut < 0)
        return refuse(__func__, "fades must not be negative");
    return editMedia(__func__, media, [&](Media& m) {
        m.audio.fadeIn = fadeIn;
        m.audio.fadeOut = fadeOut;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// The effect number is stored as it is, without a conversion to an enum as for the blend mode or
// flip.
int32_t rdVESetMediaAudioEffect(HMEDIA media, int32_t effect) {
    VE_GUARD_BEGIN
    if (effect < 0 || effect > 15)
        return refuse(__func__, "voice effects are 0..15");
    return editMedia(__func__, media, [&](Media& m) { m.audio.effect = effect; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetMediaAudioNsLevel(HMEDIA media, int32_t level) {
    VE_GUARD_BEGIN
    if (level < 0 || level > 4)
        return refuse(__func__, "noise suppression levels are 0..4");
    return editMedia(__func__, media, [&](Media& m) { m.audio.noiseLevel = level; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// No length is passed: both arrays must hold Equalizer::kBands values, one frequency and one gain
// per band, as that many are copied from each.
int32_t rdVESetMediaAudioMediaEQ(HMEDIA media, const int32_t* frequencies, const float* gains) {
    VE_GUARD_BEGIN
    if (!validEqualizer(frequencies, gains))
        return refuse(__func__, "band frequencies must lie in 10..24000 Hz and gains in -30..30 dB");
    return editMedia(__func__, media, [&](Media& m) {
        // Frequencies and gains are replaced within one edit, so the two arrays always belong to
        // the same call.
        std::copy(frequencies, frequencies + Equalizer::kBands, m.audio.equalizer.frequencies.begin());
        std::copy(gains, gains + Equalizer::kBands, m.audio.equalizer.gains.begin());
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// ---- Picture effects ------------------------------------------------------------------------------

#define VE_PICTURE_SETTER(name, low, high, field)                                                            \
    int32_t name(HMEDIA media, int32_t value) {                                                              \
        VE_GUARD_BEGIN                                                                                       \
        return setPictureInt(__func__, media, value, low, high, &PictureEffects::field);                     \
        VE_GUARD_END(VE_RESULT_FAILED)                                                                       \
    }

// Each row below becomes one function, with its lowest and highest accepted value and the field it
// writes. __func__ is expanded inside that function, so a refusal is logged under the name of the
// setter that was called.
VE_PICTURE_SETTER(rdVESetMediaContrast, -100, 100, contrast)
VE_PICTURE_SETTER(rdVESetMediaSaturation, -100, 100, saturation)
VE_PICTURE_SETTER(rdVESetMediaBright, -255, 255, bright)
VE_PICTURE_SETTER(rdVESetMediaWhiteBalance, -100, 100, whiteBalance)
VE_PICTURE_SETTER(rdVESetMediaSharp, -100, 100, sharp)
VE_PICTURE_SETTER(rdVESetMediaVignette, 0, 100, vignette)
VE_PICTURE_SETTER(rdVESetMediaBeautyBlurIntensity, 0, 100, beautyBlur)
VE_PICTURE_SETTER(rdVESetMediaBeautyBrightIntensity, 0, 100, beautyBright)
VE_PICTURE_SETTER(rdVESetMediaBeautyToneIntensity, 0, 100, beautyTone)
VE_PICTURE_SETTER(rdVESetMediaBigEyeIntensity, -100, 100, bigEye)
VE_PICTURE_SETTER(rdVESetMediaThinFaceIntensity, -100, 100, thinFace)

#undef VE_PICTURE_SETTER

int32_t rdVESetMediaBlendMode(HMEDIA media, int32_t value) {
    VE_GUARD_BEGIN
    // 0 … 63 are accepted; the codes without a mode of their own draw as normal.
    if (value < 0 || value > 63) {
        log(LogLevel::Warning, "%s refused: %d is outside 0..63", __func__, value);
        return VE_ERROR_INVALID_ARGUMENT;
    }
    return editMedia(__func__, media, [&](Media& m) { m.effects.blendMode = blendModeFromCode(value); });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetMediaMaskImg(HMEDIA media, const char* path) {
    VE_GUARD_BEGIN
    // A null or empty path removes the mask; a given one must be a readable picture.
    const bool clear = !path || !*path;
    // The picture is loaded only as a test and before editMedia takes the lock, so a slow decode
    // does not hold up other users of the model. On failure the old mask stays.
    if (!clear && !loadPicture(path))
        return VE_ERROR_OPEN_FILE;
    // The branch on clear matters: path may be null here, and a std::string must not be built from
    // a null pointer.
    return editMedia(__func__, media,
                     [&](Media& m) { m.effects.maskPath = clear ? std::string() : std::string(path); });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Sets the animation of a media, or removes it when the path is null or empty. When removing,
// start and duration are ignored, so callers may pass 0 for both.
int32_t rdVESetMediaAnimation(HMEDIA media, const char* configPath, int32_t exitAnimation, int64_t start,
                              int64_t duration) {
    VE_GUARD_BEGIN
    const bool clear = !configPath || !*configPath;
    if (!clear) {
        if (start < 0 || duration <= 0)
            return refuse(__func__, "an animation needs start >= 0 and duration > 0");
        if (!fileExists(configPath))
            return VE_ERROR_OPEN_FILE;
    }
    return editMedia(__func__, media, [&](Media& m) {
        MediaAnimation& animation = m.effects.animation;
        // Starting from a default animation serves both cases: clearing stops here, and setting
        // leaves nothing over from an earlier animation.
        animation = MediaAnimation();
        if (!clear) {
            animation.configPath = configPath;
            animation.exitAnimation = exitAnimation != 0;
            animation.start = start;
            animation.duration = duration;
        }
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// The colour and thresholds are checked and stored even when enabled is 0, so switching the key
// off still needs valid values and overwrites the earlier ones.
int32_t rdVESetMediaChromaKey(HMEDIA media, int32_t enabled, int32_t red, int32_t green, int32_t blue,
                              int32_t alphaLower, int32_t alphaUpper, int32_t edgeSize) {
    VE_GUARD_BEGIN
    auto inRange = [](int32_t v, int32_t high) { return v >= 0 && v <= high; };
    if (!inRange(red, 255) || !inRange(green, 255) || !inRange(blue, 255) || !inRange(alphaLower, 100) ||
        !inRange(alphaUpper, 100) || !inRange(edgeSize, 100))
        return refuse(__func__, "colour parts must lie in 0..255 and thresholds in 0..100");
    return editMedia(__func__, media, [&](Media& m) {
        ChromaKey& key = m.effects.chromaKey;
        key.enabled = enabled != 0;
        // The range test above makes these casts lossless, as 255 is the largest value a uint8_t
        // holds.
        key.red = static_cast<uint8_t>(red);
        key.green = static_cast<uint8_t>(green);
        key.blue = static_cast<uint8_t>(blue);
        key.alphaLower = alphaLower;
        key.alphaUpper = alphaUpper;
        key.edgeSize = edgeSize;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Removes all mosaic areas at once; delogo areas are kept in a list of their own and stay.
int32_t rdVEMediaClearMosaic(HMEDIA media) {
    VE_GUARD_BEGIN
    return editMedia(__func__, media, [&](Media& m) { m.effects.mosaics.clear(); });
    VE_GUARD_END(VE_RESULT_FAILED)
}

HMEDIAAREA rdVEMediaAddMosaic(HMEDIA media, SLIDE_RECT area) {
    VE_GUARD_BEGIN
    return addArea(__func__, media, area, true);
    VE_GUARD_END(nullptr)
}

int32_t rdVEMediaClearDeLogo(HMEDIA media) {
    VE_GUARD_BEGIN
    return editMedia(__func__, media, [&](Media& m) { m.effects.delogos.clear(); });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Differs from rdVEMediaAddMosaic only in the list that receives the area; trimming and refusal
// work the same way.
HMEDIAAREA rdVEMediaAddDeLogo(HMEDIA media, SLIDE_RECT area) {
    VE_GUARD_BEGIN
    return addArea(__func__, media, area, false);
    VE_GUARD_END(nullptr)
}
