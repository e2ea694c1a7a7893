// The timeline reads media files (drop probes, filmstrips, freeze frames) and keyframe poses
// through the engine's readers, which the program installs with its engine bridge; this suite
// makes no bridge, so it installs them once before its first case.
#include "engine/EngineBridgeReaders.h"

namespace EngineReadersSetUp_cpp {

namespace {
[[maybe_unused]] const bool installed = (eb::InstallEngineReaders(), true);
} // namespace

} // namespace EngineReadersSetUp_cpp
