/*
 * Turns tracking calls into text lines for the one installed sink. An instance is only the number
 * 1 or 0: creating sets a flag, DGetInstance answers from it, and events with instance 0 write
 * nothing.
 */
#include "tracking/Tracking.h"

#include <mutex>

namespace {
std::mutex g_mutex;
TrackingLogSink g_sink;
bool g_created = false;

void emit(const std::string& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The sink runs with g_mutex held, and the mutex is not recursive, so a sink must not make
    // tracking calls that log or install another sink.
    if (g_sink)
        g_sink("tracking: " + line);
}
// Building a std::string from null is undefined, so null becomes empty text.
std::string text(const char* s) {
    return s ? std::string(s) : std::string();
}
} // namespace

void TrackingSetLogSink(TrackingLogSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

TrackingInstance DCreateInstance(const char* productId, const char*, const char* version, const char*,
                                 const char* appStore, int, const char* languageCode, const char*,
                                 int testServer, const char* endpoint, int) {
    g_created = true;
    emit("instance " + text(productId) + " " + text(version) + " store=" + text(appStore) + " lang=" +
         text(languageCode) + " test=" + std::to_string(testServer) + " endpoint=" + text(endpoint));
    return 1;
}

TrackingInstance DGetInstance(int) {
    return g_created ? 1 : 0;
}

void DTrackCrash(TrackingInstance instance, const char* kind, int value) {
    if (instance)
        emit("crash " + text(kind) + " " + std::to_string(value));
}

void DTrackTask(TrackingInstance instance, const char* task, const char* detail) {
    if (instance)
        emit("task " + text(task) + " " + text(detail));
}

void DTrackClick(TrackingInstance instance, const char* page, const char* control) {
    if (instance)
        emit("click " + text(page) + " " + text(control));
}

void DDestroyInstance(int) {
    // Logged only while an instance exists, so a second destroy writes nothing.
    if (g_created)
        emit("instance destroyed");
    g_created = false;
}
