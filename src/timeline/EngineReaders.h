#pragma once
// What the timeline reads through the engine without touching the composition: facts, frames and
// sound levels of media files, and where a picture stands between its keyframes. The engine
// bridge sets them once at start-up (eb::InstallEngineReaders), before any worker thread reads
// them; each is safe to call from any thread. Unset (a test without the engine), the timeline
// reads nothing: no facts, no picture, no level, and the overlay keeps the base placement.
#include "core/UIStructAndFunction.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tl {

class StripSource;
struct TKeyFrameParam;

// What a media file holds, as far as placing it on the timeline needs.
struct MediaFacts {
    bool bReadable = false; // the engine opened it
    int64_t nDuration = 0;  // µs
    int nWidth = 0, nHeight = 0;
    double dbAspect = 0;    // shown width / height (sample aspect and rotation), 0 unknown
    double dbFrameRate = 0; // 0 unknown
    bool bStillPicture = false;
    bool bHasAudio = false;
};

// A picture between keyframes.
struct KeyFramePose {
    SLIDE_RECT rect{0, 0, 0, 0};
    double angle = 0;
    double alpha = 1;
};

struct EngineReaders {
    std::function<MediaFacts(const QString& file)> mediaFacts;
    // The frame shown at a source time as a w × h picture (exact: that frame, else the key frame
    // before it); null when none can be read.
    std::function<QImage(const QString& file, int64_t nTime, int nWidth, int nHeight, bool bExact)> frame;
    // A reader of one file's frames after another, and of sound levels, for the filmstrip worker.
    std::function<std::unique_ptr<StripSource>()> stripSource;
    // The pose at a time (µs from the item's start) between the keyframes, as the engine draws it.
    std::function<KeyFramePose(const std::vector<TKeyFrameParam>& frames, int64_t nTime)> keyFramePose;
};

const EngineReaders& engineReaders();
void SetEngineReaders(EngineReaders readers);

} // namespace tl
