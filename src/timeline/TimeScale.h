#pragma once
// Time <-> pixel mapping, zoom levels, ruler ticks and the small rules of ruler
// and play-head dragging. Plain functions so tests reach them without a window.
#include <QRect>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

namespace tl {

// Nearest integer, halves to the even neighbour (the timeline's rounding everywhere).
int64_t roundEven(double v);

inline constexpr int kZoomMin = 15;
inline constexpr int kZoomMax = 1200;
inline constexpr int kZoomNewProject = 363;
inline constexpr int64_t kEmptyProjectLength = 60000000; // an empty project is laid out as 60 s

int clampZoom(int level);

// Whole seconds of a length in µs, rounded up.
int64_t secondsUp(int64_t us);

// x of a time (µs) at ms-per-pixel ratio; time (µs) of a pixel.
int64_t timeToX(int64_t us, double timeRatio);
int64_t xToTime(int64_t x, double timeRatio);

// Pixel width of a length at a ratio (items, transitions).
int64_t lengthToWidth(int64_t us, double timeRatio);

// Timeline width: the client width plus the laid-out seconds at p pixels per second.
int64_t timelineWidth(int clientWidth, int64_t totalTimeUs, float pixelsPerSecond);

// Ruler factor and height for a display factor.
double rulerFactor(double dpi);
int rulerHeight(double dpi);

// Seconds per labelled tick at p pixels per second.
int rulerStep(float pixelsPerSecond);

struct RulerMark {
    int x = 0;
    bool major = false; // major bar (10 px) or minor (5 px)
};
struct RulerLabel {
    QRect box; // y from 0 to the label height
    QString text;
    bool leftAligned = false;
};
struct RulerLayout {
    int step = 0;       // seconds per labelled tick
    int minor = 10;     // minor ticks per step
    double spacing = 0; // pixels per step
    bool shortLabels = false;
    int64_t firstTick = 0;
    int64_t lastTick = 0;
    QVector<RulerMark> marks;
    QVector<RulerLabel> labels;
};

// Ruler marks and labels for the visible part: scroll offset S, ruler width, laid-out
// seconds, ruler height and label box height.
RulerLayout layoutRuler(float pixelsPerSecond, int64_t scrollPos, int rulerWidth, int64_t seconds, int height,
                        int labelHeight);

// "HH:MM:SS" for whole seconds and "HH:MM:SS.d" for milliseconds (tenths), 0 or less gives zeros.
QString formatSecHMS(int64_t seconds);
QString formatMsHMSTenth(int64_t ms);

// Zoom level that fits a project into the client width; nullopt for an empty project.
std::optional<int> fitToWindowLevel(int64_t totalTimeUs, int clientWidth);

// Scroll position when a zoom is applied: C knob centre, P play-head x.
int64_t scrollForZoom(int64_t knobCentre, int64_t playHeadX, bool useSlip, int64_t currentPos,
                      int clientWidth);

// Accepts one press per interval of the tick count (zoom buttons, shortcuts).
class Debounce {
public:
    explicit Debounce(int64_t intervalMs) : m_interval(intervalMs) {}
    bool accept(int64_t nowMs);

private:
    int64_t m_interval;
    std::optional<int64_t> m_last;
};

// A drag on the ruler zooms or scrolls. Moves act in steps of 5 screen pixels; a fast
// move that skips the exact multiples still lands on the step below it.
class RulerDrag {
public:
    void press(bool zoom, int64_t startValue);
    bool zooming() const { return m_zoom; }
    bool moved() const { return m_moved; }
    int64_t startValue() const { return m_start; }
    // d = press x - current x (screen). Returns the new zoom level or scroll position when
    // the quantised move changed, nothing otherwise. scrollRange chooses the scroll speed.
    std::optional<int64_t> move(int d, int64_t scrollRange);

private:
    bool m_zoom = false;
    bool m_moved = false;
    int64_t m_start = 0;
    int m_lastStep = 0;
};

// Knob drag: the knob left held so that the play head stays between time 0 and the end E
// (E in timeline-area pixels), given the knob half width w and the scroll position.
int64_t clampKnobLeft(int64_t left, int halfWidth, int64_t scrollPos, int64_t endX);

// Scroll position after SetBtnSlipPos when the play head left the visible part: the play
// head comes to a quarter of the width. nullopt when it is visible.
std::optional<int64_t> scrollToShowPlayHead(int64_t playHeadX, int64_t scrollPos, int clientWidth);

} // namespace tl

// Pixels per second of a zoom level (15..1200).
float GetTimeSpace(int nPercent);
