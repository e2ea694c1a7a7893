/*
 * Holds the one engine and the one host that the timeline talks to, as plain pointers that are
 * never freed here. The role functions hand out the same engine pointer, each converted to a
 * single interface.
 */
#include "timeline/TimelineEngine.h"

#include "timeline/ThumbnailLoader.h"

namespace {
TimelineEngine* s_engine = nullptr;
TimelineHost s_defaultHost;
TimelineHost* s_host = &s_defaultHost;
} // namespace

TimelineEngine* TimelineEngine::instance() {
    return s_engine;
}
void TimelineEngine::setInstance(TimelineEngine* engine) {
    if (engine != s_engine)
        tl::ThumbnailLoader::WaitForEngineJobs(); // snapshots under way use the engine that goes
    s_engine = engine;
}

namespace tl {
CompositionPort* composition() {
    return s_engine;
}
TransportPort* transport() {
    return s_engine;
}
SinglePlayerPort* singlePlayer() {
    return s_engine;
}
OverlayPort* overlay() {
    return s_engine;
}
MediaPicturePort* mediaPictures() {
    return s_engine;
}
} // namespace tl

TimelineHost* TimelineHost::instance() {
    return s_host;
}
void TimelineHost::setInstance(TimelineHost* host) {
    // Null puts the default host back, so instance() needs no null check.
    s_host = host ? host : &s_defaultHost;
}
