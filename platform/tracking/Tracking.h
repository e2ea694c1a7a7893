#pragma once
// Usage tracking calls. This layer keeps no data and sends nothing: each call becomes one
// log line through the sink the program installs (nothing at all without a sink).
#include <functional>
#include <string>

using TrackingInstance = int;
using TrackingLogSink = std::function<void(const std::string&)>;

void TrackingSetLogSink(TrackingLogSink sink);

TrackingInstance DCreateInstance(const char* productId, const char* productNumber, const char* version,
                                 const char* credits, const char* appStore, int reserved,
                                 const char* languageCode, const char* extra, int testServer,
                                 const char* endpoint, int reserved2);
TrackingInstance DGetInstance(int index);
void DTrackCrash(TrackingInstance instance, const char* kind, int value);
void DTrackTask(TrackingInstance instance, const char* task, const char* detail);
void DTrackClick(TrackingInstance instance, const char* page, const char* control);
void DDestroyInstance(int index);
