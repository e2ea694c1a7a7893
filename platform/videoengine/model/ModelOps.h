// Removal helpers of the composition model. The caller holds the lock of the objects' owner.
#pragma once

#include "videoengine/model/Model.h"

#include <algorithm>

namespace ve {

// Marks the object dead and forgets its handle.
void retire(Object& object);
// Retires a scene and every media in it.
void retireScene(Scene& scene);
// Detaches a media from its scene and retires it.
void removeMediaFromScene(Media& media);
// Retires every object of a virtual video except the virtual video itself.
void retireContents(VirtualVideo& vv, bool scenesAndOverlays, bool audio);

template <class T> void eraseObject(std::vector<std::shared_ptr<T>>& list, const Object* object) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [object](const std::shared_ptr<T>& p) { return p.get() == object; }),
               list.end());
}

} // namespace ve
