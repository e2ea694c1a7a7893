#pragma once
// The engine objects the preview bridge made for an item, for tests that look at them in the
// engine. Items hold none; the bridge keeps them (by default the bridge set as the timeline's
// engine).
#include "engine/EngineBridge.h"
#include "timeline/ImageVideo.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

namespace vetest {

inline const eb::EngineBridgeHandles& bridgeHandles(const eb::EngineBridge* bridge = nullptr) {
    if (!bridge)
        bridge = dynamic_cast<eb::EngineBridge*>(TimelineEngine::instance());
    static const eb::EngineBridgeHandles none;
    return bridge ? bridge->Handles() : none;
}
inline HSCENE sceneHandle(const TImageVideo* item, const eb::EngineBridge* bridge = nullptr) {
    return bridgeHandles(bridge).Scene(item);
}
inline HMEDIA mediaHandle(const TImageVideo* item, const eb::EngineBridge* bridge = nullptr) {
    return bridgeHandles(bridge).Media(item);
}
inline HMEDIA backgroundHandle(const TImageVideo* item, const eb::EngineBridge* bridge = nullptr) {
    return bridgeHandles(bridge).MediaBK(item);
}
inline HCAPTION captionHandle(const TImageVideo* item, int nTextIndex,
                              const eb::EngineBridge* bridge = nullptr) {
    return bridgeHandles(bridge).Caption(item, nTextIndex);
}

// Whether the item's caption of text nTextIndex shows on the player (false without one).
inline bool captionShown(const TImageVideo* item, int nTextIndex, const eb::EngineBridge* bridge = nullptr) {
    ve::Locked lk(captionHandle(item, nTextIndex, bridge), ve::Kind::Caption);
    return lk && lk.as<ve::Caption>().enabled;
}

} // namespace vetest
