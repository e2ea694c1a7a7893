#pragma once
// The preview's speed factor. Engine time = timeline time / factor; every time read back from the
// engine is multiplied by it. Re-timing the whole engine for a factor is planned on plain values
// (the calls per row type) and then sent; a factor the engine already runs at sends nothing, so
// play and pause at normal speed cost no engine calls however many items the timeline holds.
#include "timeline/TimelineGlobals.h"
#include "videoengine/VideoEngine.h"

#include <QList>
#include <cstdint>

namespace vp {

// g_fPlaySpeed: 1.0 at start and whenever the project's data are freed. No control changes it.
extern double g_fPlaySpeed;

struct SpeedCall {
    enum Kind { MediaSpeed, SceneTimeline, CaptionSpeed, CaptionTimeline, Zoom };
    Kind kind = MediaSpeed;
    void* handle = nullptr;     // media, scene, caption or zoom area
    void* media = nullptr;      // the clip's media for a zoom area
    double speed = 1.0;         // MediaSpeed, CaptionSpeed
    int64_t start = 0, end = 0; // timelines; a zoom's start and duration
    SLIDE_RECT rect{0, 0, 0, 0};
};

// The calls that re-time the rows for fSpeed (fSpeed <= 0 counts as 1).
QList<SpeedCall> PlanPlaySpeed(const QList<PTimeLineItem>& rows, double fSpeed);

// ApplyPlaySpeed: re-times the engine for fSpeed unless it already runs at it; with bSeek the
// preview is sought to the play-head's engine time. Returns the engine calls made.
class PlaySpeedState {
public:
    int ApplyPlaySpeed(HVIRTUALVIDEO vv, const QList<PTimeLineItem>* rows, bool bSeek, double fSpeed,
                       int64_t nSeekTime);
    double appliedSpeed() const { return m_fApplied; }
    // A new virtual video runs at normal speed.
    void reset() { m_fApplied = 1.0; }

private:
    double m_fApplied = 1.0;
};

} // namespace vp
