// Virtual videos, scenes, transitions, filters and overlays.
#include "videoengine/api/ApiSupport.h"
#include "videoengine/decode/PictureCache.h"
#include "videoengine/decode/Probe.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/model/ModelOps.h"
#include "videoengine/preview/Player.h"

#include <algorithm>

using namespace ve;

namespace {

// Makes a scene that belongs to no virtual video yet; rdVEAddScene gives it an owner later. The
// pip flag is fixed here and decides which of the video's two scene lists it joins.
HSCENE createScene(const char* call, int64_t start, int64_t end, bool pip) {
    if (!validSpan(start, end)) {
        refuse(call, "the span must satisfy 0 <= start <= end");
        return nullptr;
    }
    auto scene = std::make_shared<Scene>(pip);
    scene->start = start;
    scene->end = end;
    // Until it is added, a scene (and media put into it) is guarded by a lock of its own.
    return toHandle(registerObject(scene, std::make_shared<OwnerLock>()));
}

// A main-track scene of the given virtual video, locked; sets result on failure.
Scene* ownedMainScene(const Locked& lk, HVIRTUALVIDEO vv, const char* call, int32_t& result) {
    // The lock is taken by the caller and only inspected here, so the returned pointer is good for
    // as long as the caller's Locked lives. result is written on failure only, which is why
    // callers start it at VE_RESULT_OK.
    if (!lk) {
        result = invalidHandle(call);
        return nullptr;
    }
    Scene& scene = lk.as<Scene>();
    // The virtual video is not looked up, only its id is compared with the owner's. A scene that
    // was never added has no owner and ends here too, with the null test guarding the id() call.
    if (!scene.owner || scene.owner->id() != fromHandle(vv)) {
        log(LogLevel::Warning, "%s: the scene is not part of this virtual video", call);
        result = VE_ERROR_WRONG_OWNER;
        return nullptr;
    }
    if (scene.pictureInPicture) {
        result = refuse(call, "transitions belong to main-track scenes");
        return nullptr;
    }
    return &scene;
}

// Shared body of the shader and grey picture transitions. All checks that touch files come before
// the lock, and the scene is changed only once each of them has passed, so a failure leaves the
// earlier transition in place.
int32_t setTransition(const char* call, HVIRTUALVIDEO vv, HSCENE sceneHandle, const char* path,
                      int64_t duration, TransitionKind kind) {
    if (duration <= 0)
        return refuse(call, "the duration must be positive");
    if (!fileExists(path))
        return VE_ERROR_OPEN_FILE;
    // The grey picture is decoded now, outside any lock, so that a bad file is reported here.
    if (kind == TransitionKind::GrayImage && !loadPicture(path))
        return VE_ERROR_OPEN_FILE;
    Locked lk(sceneHandle, Kind::Scene);
    int32_t result = VE_RESULT_OK;
    Scene* scene = ownedMainScene(lk, vv, call, result);
    if (!scene)
        return result;
    // Only kind, path and duration are replaced. A mode set earlier by rdVESetSceneTransitionMode
    // is kept, so the two calls may come in either order.
    scene->transition.kind = kind;
    scene->transition.path = path;
    scene->transition.duration = duration;
    return VE_RESULT_OK;
}

// Shared body of filters and overlays. The effect is filled in completely before the lock is
// taken, so file access does not block the virtual video, and an early return simply drops the
// unregistered object.
HSCENE addEffect(const char* call, HVIRTUALVIDEO vv, const char* path, int64_t start, int64_t end,
                 EffectKind kind) {
    if (!validSpan(start, end)) {
        refuse(call, "the span must satisfy 0 <= start <= end");
        return nullptr;
    }
    if (!fileExists(path)) {
        log(LogLevel::Warning, "%s: file not found: %s", call, path ? path : "(null)");
        return nullptr;
    }
    auto effect = std::make_shared<Effect>(kind);
    effect->path = path;
    effect->start = start;
    effect->end = end;
    // Only overlays are probed, because they must supply a picture; this also fills effect->info.
    // For a filter it is enough that the file exists, and its info keeps the default values.
    if (kind == EffectKind::Overlay &&
        (probeMedia(path, effect->info) != VE_RESULT_OK || !effect->info.hasVideo)) {
        log(LogLevel::Warning, "%s: not a picture or video: %s", call, path);
        return nullptr;
    }
    Locked lk(vv, Kind::VirtualVideo);
    if (!lk) {
        invalidHandle(call);
        return nullptr;
    }
    VirtualVideo& video = lk.as<VirtualVideo>();
    // The owner is a plain pointer back to the video, while the video holds the effect through a
    // shared pointer, so the two do not keep each other alive.
    effect->owner = &video;
    // Registering with the video's own lock means that a later call with the effect's handle locks
    // the whole virtual video. The effect is registered and listed under that same lock.
    const uint64_t id = registerObject(effect, video.lock());
    video.effects.push_back(effect);
    return toHandle(id);
}

} // namespace

HVIRTUALVIDEO rdVEVirtualVideoCreate() {
    VE_GUARD_BEGIN
    auto vv = std::make_shared<VirtualVideo>();
    // The video is registered with the lock it carries itself. Scenes, media and effects that join
    // it are put under this one lock.
    return toHandle(registerObject(vv, vv->lock()));
    VE_GUARD_END(nullptr)
}

namespace {

// The still pictures a virtual video's scenes, overlays and captions show: the picture cache lets
// them go with it, so a closed project leaves none of its pictures behind.
std::vector<std::string> picturesOf(const VirtualVideo& video) {
    // Paths are copied as strings, so the list stays usable after the model objects are gone. The
    // same file used twice appears twice, and paths of video files are included, as nothing here
    // sorts them out.
    std::vector<std::string> paths;
    for (const auto* list : {&video.scenes, &video.pipScenes})
        for (const auto& scene : *list) {
            for (const auto& media : scene->media)
                paths.push_back(media->path);
            if (!scene->transition.path.empty())
                paths.push_back(scene->transition.path);
        }
    for (const auto& effect : video.effects)
        paths.push_back(effect->path);
    for (const auto& caption : video.captions) {
        paths.push_back(caption->path);
        if (!caption->bigPath.empty())
            paths.push_back(caption->bigPath);
    }
    return paths;
}

} // namespace

// Takes a virtual video down in a fixed order: player, contents, the video itself, then cached
// pictures. The player is closed before the lock is taken, so its threads are not waited for while
// this call holds the lock.
int32_t rdVEVirtualVideoDestory(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    closePlayer(vv); // joins the player's threads before the model goes
    std::vector<std::string> pictures;
    {
        Locked lk(vv, Kind::VirtualVideo);
        if (!lk)
            return invalidHandle(__func__);
        VirtualVideo& video = lk.as<VirtualVideo>();
        // The paths must be collected before retireContents, while the lists they come from are
        // still filled.
        pictures = picturesOf(video);
        retireContents(video, true, true);
        // The video is retired after its contents, whose owner pointers refer to it.
        retire(video);
    }
    // Runs after the inner block has released the lock; it needs only the copied paths, not the
    // model.
    forgetPictures(pictures);
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Unlike rdVEVirtualVideoDestory, this keeps the virtual video and its handle, so new scenes can
// be added afterwards. The audio flag passed to retireContents is false.
int32_t rdVEClearScenes(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    std::vector<std::string> pictures;
    {
        Locked lk(vv, Kind::VirtualVideo);
        if (!lk)
            return invalidHandle(__func__);
        pictures = picturesOf(lk.as<VirtualVideo>());
        retireContents(lk.as<VirtualVideo>(), true, false);
    }
    forgetPictures(pictures);
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// The counterpart of rdVEClearScenes with the two flags swapped. No pictures are gathered, as this
// call leaves the scenes alone.
int32_t rdVEClearAudioMedias(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    Locked lk(vv, Kind::VirtualVideo);
    if (!lk)
        return invalidHandle(__func__);
    retireContents(lk.as<VirtualVideo>(), false, true);
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// An unknown handle gives 0, not an error code, so callers cannot tell it from a video of zero
// length by the result.
int64_t rdVEGetTotalPlaybackTime(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    Locked lk(vv, Kind::VirtualVideo);
    if (!lk) {
        invalidHandle(__func__);
        return 0;
    }
    return totalPlaybackTime(lk.as<VirtualVideo>());
    VE_GUARD_END(0)
}

int32_t rdVESetTimelineLength(HVIRTUALVIDEO vv, int64_t length) {
    VE_GUARD_BEGIN
    Locked lk(vv, Kind::VirtualVideo);
    if (!lk)
        return invalidHandle(__func__);
    // A negative length is raised to 0 and not refused: -5 is stored as 0. The explicit int64_t is
    // needed because std::max cannot deduce one type from an int64_t and the int 0.
    lk.as<VirtualVideo>().timelineLength = std::max<int64_t>(length, 0);
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdSetCaptionShowTopMost(HVIRTUALVIDEO vv, int32_t topMost) {
    VE_GUARD_BEGIN
    Locked lk(vv, Kind::VirtualVideo);
    if (!lk)
        return invalidHandle(__func__);
    lk.as<VirtualVideo>().captionsTopMost = topMost != 0;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

HSCENE rdVECreateScene(int64_t start, int64_t end) {
    VE_GUARD_BEGIN
    return createScene(__func__, start, end, false);
    VE_GUARD_END(nullptr)
}

HSCENE rdVECreatePIPScene(int64_t start, int64_t end) {
    VE_GUARD_BEGIN
    return createScene(__func__, start, end, true);
    VE_GUARD_END(nullptr)
}

// Hands a finished scene to a virtual video. Both locks are held until the end, so no other call
// can change the scene or the video while the scene moves from one lock to the other.
int32_t rdVEAddScene(HVIRTUALVIDEO vv, HSCENE sceneHandle) {
    VE_GUARD_BEGIN
    // Lock order: the scene's own lock first, then the virtual video's. Only a scene that belongs
    // to no virtual video can be added, so its lock is never another virtual video's.
    Locked sceneLk(sceneHandle, Kind::Scene);
    if (!sceneLk)
        return invalidHandle(__func__);
    Scene& scene = sceneLk.as<Scene>();
    if (scene.owner) {
        log(LogLevel::Warning, "%s: the scene was added before", __func__);
        return VE_ERROR_WRONG_OWNER;
    }
    Locked vvLk(vv, Kind::VirtualVideo);
    if (!vvLk)
        return invalidHandle(__func__);
    VirtualVideo& video = vvLk.as<VirtualVideo>();
    // From now on the scene and its media live under the virtual video's lock.
    changeOwnerLock(scene.id(), video.lock());
    // Media added earlier were registered with the scene's first lock and have to move along; left
    // behind, they would be edited under a different lock than their scene. Media added later get
    // the video's lock directly in rdVESceneAddMedia.
    for (const auto& media : scene.media)
        changeOwnerLock(media->id(), video.lock());
    scene.owner = &video;
    // Main-track and picture-in-picture scenes draw from the same counter, so order records the
    // sequence of adding across both lists.
    scene.order = video.nextOrder++;
    // The cast is valid because the handle was resolved as Kind::Scene. From here the video shares
    // ownership of the scene.
    auto shared = std::static_pointer_cast<Scene>(sceneLk.shared());
    (scene.pictureInPicture ? video.pipScenes : video.scenes).push_back(shared);
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Deletes whatever the handle stands for: an effect, a media or a scene. Effects are tried first,
// and that lock ends with the if block, before the second lookup starts.
int32_t rdVEDeleteScene(HSCENE handle) {
    VE_GUARD_BEGIN
    // Callers also remove a background media, a filter or an overlay with this call.
    if (Locked effectLock(handle, Kind::Effect); effectLock) {
        Effect& effect = effectLock.as<Effect>();
        // The effect leaves its video's list before it is retired, so the list never holds a
        // retired effect.
        if (VirtualVideo* video = effect.owner)
            eraseObject(video->effects, &effect);
        retire(effect);
        return VE_RESULT_OK;
    }
    Locked lk(handle, Kind::Scene, Kind::Media);
    if (!lk)
        return invalidHandle(__func__);
    // The lookup accepts two kinds, so the kind must be tested before as<>() is used with either
    // type.
    if (lk.get()->kind() == Kind::Media) {
        removeMediaFromScene(lk.as<Media>());
        return VE_RESULT_OK;
    }
    Scene& scene = lk.as<Scene>();
    if (VirtualVideo* video = scene.owner) {
        // A scene sits in one of the two lists at most; erasing from both saves a test of
        // pictureInPicture. A scene that was never added has no owner and is only retired.
        eraseObject(video->scenes, &scene);
        eraseObject(video->pipScenes, &scene);
    }
    retireScene(scene);
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Also accepts the handles of filters and overlays, which carry a start and end of their own.
// Media inside a scene keep their own timeline values.
int32_t rdVEUpdateSceneTimeline(HSCENE handle, int64_t start, int64_t end) {
    VE_GUARD_BEGIN
    if (!validSpan(start, end))
        return refuse(__func__, "the span must satisfy 0 <= start <= end");
    Locked lk(handle, Kind::Scene, Kind::Effect);
    if (!lk)
        return invalidHandle(__func__);
    if (lk.get()->kind() == Kind::Effect) {
        lk.as<Effect>().start = start;
        lk.as<Effect>().end = end;
    } else {
        lk.as<Scene>().start = start;
        lk.as<Scene>().end = end;
    }
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Sets the level of a picture-in-picture scene. The scene must have been added to this virtual
// video first, otherwise the result is VE_ERROR_WRONG_OWNER.
int32_t rdVESetPIPSceneLevel(HVIRTUALVIDEO vv, HSCENE sceneHandle, int32_t level) {
    VE_GUARD_BEGIN
    if (level < 0)
        return refuse(__func__, "the level must not be negative");
    Locked lk(sceneHandle, Kind::Scene);
    if (!lk)
        return invalidHandle(__func__);
    Scene& scene = lk.as<Scene>();
    if (!scene.owner || scene.owner->id() != fromHandle(vv))
        return VE_ERROR_WRONG_OWNER;
    if (!scene.pictureInPicture)
        return refuse(__func__, "levels belong to picture-in-picture scenes");
    scene.level = level;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Switches a scene, filter or overlay on or off without removing it; any non-zero value switches
// it on.
int32_t rdVESetSceneStatus(HSCENE handle, int32_t enabled) {
    VE_GUARD_BEGIN
    Locked lk(handle, Kind::Scene, Kind::Effect);
    if (!lk)
        return invalidHandle(__func__);
    if (lk.get()->kind() == Kind::Effect)
        lk.as<Effect>().enabled = enabled != 0;
    else
        lk.as<Scene>().enabled = enabled != 0;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

HMEDIA rdVESceneAddMedia(HSCENE sceneHandle, const char* path) {
    VE_GUARD_BEGIN
    if (!path)
        return nullptr;
    // Probe before taking the lock: it reads the file.
    auto media = std::make_shared<Media>();
    // A failed probe returns before anything is registered, so the scene is unchanged and the new
    // media simply goes away.
    if (probeMedia(path, media->info) != VE_RESULT_OK) {
        log(LogLevel::Warning, "%s: cannot open %s", __func__, path);
        return nullptr;
    }
    media->path = path;
    Locked lk(sceneHandle, Kind::Scene);
    if (!lk) {
        invalidHandle(__func__);
        return nullptr;
    }
    Scene& scene = lk.as<Scene>();
    media->scene = &scene;
    // lk.lock() is the lock the scene uses at this moment: its own before rdVEAddScene, the
    // virtual video's afterwards. The media thus always shares its scene's lock.
    const uint64_t id = registerObject(media, lk.lock());
    scene.media.push_back(media);
    return toHandle(id);
    VE_GUARD_END(nullptr)
}

int32_t rdVESceneDeleteMedia(HMEDIA mediaHandle) {
    VE_GUARD_BEGIN
    Locked lk(mediaHandle, Kind::Media);
    if (!lk)
        return invalidHandle(__func__);
    removeMediaFromScene(lk.as<Media>());
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Moves a media to the front of its scene's list and keeps the order of the rest: A, B, C with C
// chosen becomes C, A, B. The scene handle is only compared with the media's own scene.
int32_t rdSetMediaScenceBottomMost(HSCENE sceneHandle, HMEDIA mediaHandle) {
    VE_GUARD_BEGIN
    Locked lk(mediaHandle, Kind::Media);
    if (!lk)
        return invalidHandle(__func__);
    Media& media = lk.as<Media>();
    if (!media.scene || media.scene->id() != fromHandle(sceneHandle))
        return VE_ERROR_WRONG_OWNER;
    auto& list = media.scene->media;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == &media) {
            // The copy keeps the media alive and at hand between erase and insert, as erase drops
            // the list's reference.
            std::shared_ptr<Media> keep = list[i];
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            list.insert(list.begin(), keep);
            // The list has just been rearranged, and a media occurs in it once, so the search ends
            // here.
            break;
        }
    }
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Stores the mode apart from the transition's file and duration, so it can be set before or after
// them.
int32_t rdVESetSceneTransitionMode(HVIRTUALVIDEO vv, HSCENE sceneHandle, int32_t mode) {
    VE_GUARD_BEGIN
    if (mode != 3)
        return refuse(__func__, "the only transition mode is 3");
    Locked lk(sceneHandle, Kind::Scene);
    int32_t result = VE_RESULT_OK;
    Scene* scene = ownedMainScene(lk, vv, __func__, result);
    if (!scene)
        return result;
    scene->transition.mode = mode;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetSceneTransitionWithShader(HVIRTUALVIDEO vv, HSCENE scene, const char* path, int64_t duration) {
    VE_GUARD_BEGIN
    return setTransition(__func__, vv, scene, path, duration, TransitionKind::Shader);
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetSceneTransitionWithGrayImage(HVIRTUALVIDEO vv, HSCENE scene, const char* path,
                                            int64_t duration) {
    VE_GUARD_BEGIN
    return setTransition(__func__, vv, scene, path, duration, TransitionKind::GrayImage);
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Puts a default Transition in place of the old one, so the mode is reset along with kind, path
// and duration.
int32_t rdVEDeleteSceneTransition(HVIRTUALVIDEO vv, HSCENE sceneHandle) {
    VE_GUARD_BEGIN
    Locked lk(sceneHandle, Kind::Scene);
    int32_t result = VE_RESULT_OK;
    Scene* scene = ownedMainScene(lk, vv, __func__, result);
    if (!scene)
        return result;
    scene->transition = Transition();
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// The result is typed HSCENE but stands for an effect. rdVEUpdateSceneTimeline, rdVESetSceneStatus
// and rdVEDeleteScene accept it; calls that ask for Kind::Scene alone, such as
// rdVESetPIPSceneLevel, do not.
HSCENE rdVEAddFilter(HVIRTUALVIDEO vv, const char* path, int64_t start, int64_t end) {
    VE_GUARD_BEGIN
    return addEffect(__func__, vv, path, start, end, EffectKind::Filter);
    VE_GUARD_END(nullptr)
}

// Returns null if the file cannot be probed or has no picture, for instance a file with sound
// only.
HSCENE rdVEAddOverlay(HVIRTUALVIDEO vv, const char* path, int64_t start, int64_t end) {
    VE_GUARD_BEGIN
    return addEffect(__func__, vv, path, start, end, EffectKind::Overlay);
    VE_GUARD_END(nullptr)
}
