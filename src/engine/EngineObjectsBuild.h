#pragma once
// Whether the engine bridge is building its objects for an item (a scene, a transition) right now.
// The bridge counts the project as changed while it builds, as an edit does; the note that tells
// whether the file holds the project follows the edits themselves, and a build is none: it follows
// an edit that was told already, or a play, a tried transition or an opened project that change
// nothing.
namespace eb {

inline int g_nEngineObjectsBuilding = 0;

inline bool EngineObjectsBuilding() {
    return g_nEngineObjectsBuilding > 0;
}

// Marks a build for as long as it lives.
class EngineObjectsBuild {
public:
    EngineObjectsBuild() { ++g_nEngineObjectsBuilding; }
    ~EngineObjectsBuild() { --g_nEngineObjectsBuilding; }
    EngineObjectsBuild(const EngineObjectsBuild&) = delete;
    EngineObjectsBuild& operator=(const EngineObjectsBuild&) = delete;
};

} // namespace eb
