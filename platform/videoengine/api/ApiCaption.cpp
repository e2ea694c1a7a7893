// Captions: rendered text pictures shown over a time span.
#include "videoengine/api/ApiSupport.h"
#include "videoengine/decode/PictureCache.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/model/ModelOps.h"

using namespace ve;

namespace {

// A caption of the given virtual video, locked; result tells why when it is not.
struct CaptionAccess {
    // Tests the handle first and the owner second, because the owner can only be read from a
    // locked caption. The video handle serves for comparison alone and is not locked here.
    CaptionAccess(HVIRTUALVIDEO vv, HCAPTION h, const char* call) : lk(h, Kind::Caption) {
        if (!lk) {
            result = invalidHandle(call);
            return;
        }
        // A null owner is what rdVEDeleteCaption leaves behind, so it is tested before its id is
        // read. For example, a caption owned by video 7 but passed with the handle of video 9 ends
        // with VE_ERROR_WRONG_OWNER.
        if (!lk.as<Caption>().owner || lk.as<Caption>().owner->id() != fromHandle(vv)) {
            log(LogLevel::Warning, "%s: the caption belongs to another virtual video", call);
            result = VE_ERROR_WRONG_OWNER;
            return;
        }
        ok = true;
    }
    // Use this only after ok has been found true; otherwise lk may hold no caption to refer to.
    Caption* operator->() const { return &lk.as<Caption>(); }
    // Being a member, the lock is held as long as the CaptionAccess lives, so callers keep that
    // object in scope until their last change.
    Locked lk;
    // Starts false, so both early returns of the constructor leave the access refused.
    bool ok = false;
    int32_t result = VE_RESULT_OK;
};

// Runs edit on a caption of the virtual video under its owner lock.
template <class Edit> int32_t editCaption(HVIRTUALVIDEO vv, HCAPTION h, const char* call, Edit&& edit) {
    CaptionAccess c(vv, h, call);
    if (!c.ok)
        return c.result;
    // c is still alive here, so the edit runs under the lock. On a refused access the edit is
    // never called and the caption stays as it was.
    edit(c.lk.as<Caption>());
    return VE_RESULT_OK;
}

} // namespace

HCAPTION rdVECreateCaption(HVIRTUALVIDEO vv, const char* pngPath, int64_t start, int64_t end,
                           SLIDE_RECT rect) {
    VE_GUARD_BEGIN
    if (!validSpan(start, end) || !validRect(rect)) {
        refuse(__func__, "needs 0 <= start <= end and a finite rectangle");
        return nullptr;
    }
    // Decoded now so that an unreadable picture fails here; the cache keeps it behind the pictures
    // shown (an import makes thousands of captions, few of them on screen).
    if (!pngPath || !pictureReadable(pngPath)) {
        // A null path is swapped for a text because passing null to %s is undefined.
        log(LogLevel::Warning, "%s: cannot read picture %s", __func__, pngPath ? pngPath : "(null)");
        return nullptr;
    }
    // Taken only after the picture has been read, so slow decoding does not keep the video locked.
    Locked lk(vv, Kind::VirtualVideo);
    if (!lk) {
        invalidHandle(__func__);
        return nullptr;
    }
    VirtualVideo& video = lk.as<VirtualVideo>();
    auto caption = std::make_shared<Caption>();
    caption->owner = &video;
    caption->path = pngPath;
    caption->start = start;
    caption->end = end;
    caption->rect = rect;
    // Registering with the video's lock lets CaptionAccess lock through the caption handle alone
    // and still change the video's captions and nextOrder.
    const uint64_t id = registerObject(caption, video.lock());
    // The video now holds the caption, but its place in the order is only given by rdVEAddCaption.
    video.captions.push_back(caption);
    return toHandle(id);
    VE_GUARD_END(nullptr)
}

int32_t rdVEAddCaption(HVIRTUALVIDEO vv, int32_t /*reserved*/, HCAPTION caption) {
    VE_GUARD_BEGIN
    return editCaption(vv, caption, __func__, [&](Caption& c) {
        // Only the first add takes a number. With nextOrder at 5, adding A and then B gives them 5
        // and 6; adding A again keeps 5 and still reports success.
        if (!c.added) {
            c.added = true;
            c.order = c.owner->nextOrder++;
        }
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEDeleteCaption(HVIRTUALVIDEO vv, HCAPTION caption) {
    VE_GUARD_BEGIN
    CaptionAccess c(vv, caption, __func__);
    if (!c.ok)
        return c.result;
    // The list is found through the owner, so erasing comes before the owner is cleared. The lock
    // in c stays held through all three steps.
    eraseObject(c->owner->captions, c.lk.get());
    c->owner = nullptr;
    retire(*c.lk.get());
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetCaptionTimeLine(HVIRTUALVIDEO vv, HCAPTION caption, int64_t start, int64_t end) {
    VE_GUARD_BEGIN
    if (!validSpan(start, end))
        return refuse(__func__, "the span must satisfy 0 <= start <= end");
    return editCaption(vv, caption, __func__, [&](Caption& c) {
        c.start = start;
        c.end = end;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetCaptionShowRect(HVIRTUALVIDEO vv, HCAPTION caption, float left, float top, float right,
                               float bottom) {
    VE_GUARD_BEGIN
    const SLIDE_RECT rect{left, top, right, bottom};
    // Equal edges pass, so a rectangle of zero width or height is accepted.
    if (!validRect(rect))
        return refuse(__func__, "the rectangle must be finite with right >= left and bottom >= top");
    return editCaption(vv, caption, __func__, [&](Caption& c) { c.rect = rect; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetCaptionFadeTime(HVIRTUALVIDEO vv, HCAPTION caption, int64_t fadeIn, int64_t fadeOut) {
    VE_GUARD_BEGIN
    if (fadeIn < 0 || fadeOut < 0)
        return refuse(__func__, "fades must not be negative");
    // Neither fade is checked against the caption's time span; both are stored as given.
    return editCaption(vv, caption, __func__, [&](Caption& c) {
        c.fadeIn = fadeIn;
        c.fadeOut = fadeOut;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetCaptionAnimation(HVIRTUALVIDEO vv, HCAPTION caption, int32_t animation) {
    VE_GUARD_BEGIN
    if (animation < 0)
        return refuse(__func__, "animation ids are not negative");
    // Only negative ids are refused; whether a larger id names a known animation is not checked at
    // this point.
    return editCaption(vv, caption, __func__, [&](Caption& c) { c.animation = animation; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetCaptionAnimationTime(HVIRTUALVIDEO vv, HCAPTION caption, int64_t duration) {
    VE_GUARD_BEGIN
    if (duration < 0)
        return refuse(__func__, "the animation time must not be negative");
    // Zero is accepted, and the animation id set by rdVESetCaptionAnimation is left alone.
    return editCaption(vv, caption, __func__, [&](Caption& c) { c.animationTime = duration; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetCaptionSpeed(HVIRTUALVIDEO vv, HCAPTION caption, float speed) {
    VE_GUARD_BEGIN
    if (!validSpeed(speed))
        return refuse(__func__, "the speed must lie in (0, 100]");
    return editCaption(vv, caption, __func__, [&](Caption& c) { c.speed = speed; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetCaptionStatus(HCAPTION caption, int32_t enabled) {
    VE_GUARD_BEGIN
    Locked lk(caption, Kind::Caption);
    if (!lk)
        return invalidHandle(__func__);
    // Every nonzero value enables the caption, so 1, 2 and -1 mean the same.
    lk.as<Caption>().enabled = enabled != 0;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetCaptionBigSizePath(HCAPTION caption, const char* pngPath) {
    VE_GUARD_BEGIN
    // Not decoded now: the big picture is read only for large output.
    const bool clear = !pngPath || !*pngPath;
    // A null or empty path means "remove the big picture" and needs no file. The disk is asked
    // before the lock is taken.
    if (!clear && !fileExists(pngPath))
        return VE_ERROR_OPEN_FILE;
    Locked lk(caption, Kind::Caption);
    if (!lk)
        return invalidHandle(__func__);
    // The clear case must be split off because a std::string cannot be built from a null pointer.
    lk.as<Caption>().bigPath = clear ? std::string() : std::string(pngPath);
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}
