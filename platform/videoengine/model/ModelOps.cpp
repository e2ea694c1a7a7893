/*
 * Takes objects out of the model from the inside out, media before their scene, with one shared
 * step that marks each dead and unregisters it.
 */
#include "videoengine/model/ModelOps.h"

namespace ve {

void retire(Object& object) {
    object.markDead();
    unregisterObject(object.id());
}

void retireScene(Scene& scene) {
    for (const auto& media : scene.media) {
        // Another holder of this media's shared_ptr must not keep a raw pointer to a scene that
        // may be freed.
        media->scene = nullptr;
        retire(*media);
    }
    scene.media.clear();
    scene.owner = nullptr;
    retire(scene);
}

void removeMediaFromScene(Media& media) {
    // Erasing drops the scene's shared_ptr, so another reference must keep the media alive for the
    // lines below.
    if (media.scene)
        eraseObject(media.scene->media, &media);
    media.scene = nullptr;
    retire(media);
}

void retireContents(VirtualVideo& vv, bool scenesAndOverlays, bool audio) {
    if (scenesAndOverlays) {
        for (const auto& scene : vv.scenes)
            retireScene(*scene);
        for (const auto& scene : vv.pipScenes)
            retireScene(*scene);
        for (const auto& effect : vv.effects)
            retire(*effect);
        for (const auto& caption : vv.captions)
            retire(*caption);
        // Cleared only after the loops, so that the lists' references outlast the retiring.
        vv.scenes.clear();
        vv.pipScenes.clear();
        vv.effects.clear();
        vv.captions.clear();
    }
    if (audio) {
        for (const auto& item : vv.audioMedia)
            retire(*item);
        vv.audioMedia.clear();
    }
}

} // namespace ve
