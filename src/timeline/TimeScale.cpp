/*
 * Converts between times and pixels, and derives the ruler's ticks, the fitting zoom level and the
 * scroll positions. GetTimeSpace turns a zoom level into pixels per second, from which rulerStep
 * and layoutRuler work; timeToX and xToTime take milliseconds per pixel instead, so 20 pixels per
 * second corresponds to a ratio of 50. Most functions keep no state. Debounce and RulerDrag do
 * remember earlier calls, and a drag must begin with press.
 */
#include "timeline/TimeScale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tl {

int64_t roundEven(double v) {
    // The default floating-point environment rounds to nearest, ties to even.
    return static_cast<int64_t>(std::nearbyint(v));
}

int clampZoom(int level) {
    return std::clamp(level, kZoomMin, kZoomMax);
}

// A started second counts as a whole one: 1000001 µs gives 2.
int64_t secondsUp(int64_t us) {
    int64_t s = us / 1000000;
    if (us % 1000000 != 0)
        s += 1;
    return s;
}

// The ratio must not be 0. At 50 ms per pixel, 2000000 µs gives x = 40.
int64_t timeToX(int64_t us, double timeRatio) {
    return roundEven(static_cast<double>(us) / 1000.0 / timeRatio);
}

int64_t xToTime(int64_t x, double timeRatio) {
    return roundEven(static_cast<double>(x) * 1000.0 * timeRatio);
}

int64_t lengthToWidth(int64_t us, double timeRatio) {
    return timeToX(us, timeRatio);
}

int64_t timelineWidth(int clientWidth, int64_t totalTimeUs, float pixelsPerSecond) {
    return clientWidth + roundEven(static_cast<double>(secondsUp(totalTimeUs)) * pixelsPerSecond);
}

double rulerFactor(double dpi) {
    // Above a display factor of 1.5 the ruler stops growing, so its height is at most 39.
    return dpi >= 1.5 ? 1.5 : dpi;
}

int rulerHeight(double dpi) {
    return static_cast<int>(roundEven(26.0 * rulerFactor(dpi)));
}

// Picks a step that keeps labelled ticks at least 100 px apart; p must be above 0. At p = 60 the
// step is 2 (120 px), at 40 it is 4 (160 px).
int rulerStep(float p) {
    if (p >= 100.0f)
        return 1;
    const int n = static_cast<int>(roundEven(100.0 / p));
    if (n < 4)
        return p <= 50.0f ? 4 : 2;
    // Goes to the next multiple of 4 above n, even when n is one already: p = 20 gives n = 5 and
    // step 8, and p = 25 gives n = 4 and also step 8.
    return n - (n % 4) + 4;
}

QString formatSecHMS(int64_t seconds) {
    if (seconds <= 0)
        return QStringLiteral("00:00:00");
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString formatMsHMSTenth(int64_t ms) {
    if (ms <= 0)
        return QStringLiteral("00:00:00.0");
    // Tenths are cut off, not rounded: 1999 ms gives "00:00:01.9".
    return formatSecHMS(ms / 1000) + QLatin1Char('.') + QString::number((ms % 1000) / 100);
}

static QString shorten(const QString& s) {
    const int colon = s.indexOf(QLatin1Char(':'));
    return colon < 0 ? s : s.mid(colon + 1);
}

RulerLayout layoutRuler(float p, int64_t S, int rulerWidth, int64_t seconds, int H, int labelHeight) {
    RulerLayout r;
    r.step = rulerStep(p);
    // One tick more on each side, and 240 px more on the right, so that labels reaching in from
    // outside the view are laid out too.
    r.firstTick = std::max<int64_t>(0, roundEven(static_cast<double>(S) / p / r.step) - 1);
    r.lastTick = roundEven(static_cast<double>(S + rulerWidth + 240) / p / r.step) + 1;
    // The hours may be dropped only while they are zero on every label; a project of an hour or
    // longer keeps them even when scrolled to its start.
    r.shortLabels = r.lastTick * r.step < 3600 && seconds < 3600;
    const float T = static_cast<float>(r.step) * p;
    r.spacing = T;
    r.minor = (r.step == 1 && T >= 150.0f) ? 20 : 10;
    const int m = r.minor;
    const int64_t halfBox = roundEven(T / 2.0);
    auto centredBox = [&](int64_t centre) {
        const int64_t left = centre - halfBox;
        // QRect built from two points includes both corners, hence the - 1.
        return QRect(QPoint(int(left), 0),
                     QPoint(int(roundEven(left + static_cast<double>(T))) - 1, labelHeight - 1));
    };
    Q_UNUSED(H);
    for (int64_t i = r.firstTick; i <= r.lastTick; ++i) {
        // Each tick is computed from its index instead of adding up rounded steps, so rounding
        // errors don't grow along the ruler.
        const int64_t x = roundEven(i * static_cast<double>(T)) - S;
        r.marks.push_back({int(x), true});
        for (int j = 1; j < m; ++j) {
            const int64_t mx = roundEven(j * static_cast<double>(T) / m) + x;
            if (j == 10 && m == 20) {
                r.marks.push_back({int(mx), true});
                // The half-second label between two ticks; the step is 1 here, so i = 3 gives 3500
                // ms and "00:00:03.5".
                QString t = formatMsHMSTenth((i + 1) * r.step * 1000 - 500);
                r.labels.push_back({centredBox(mx), r.shortLabels ? shorten(t) : t, false});
            } else {
                r.marks.push_back({int(mx), false});
            }
        }
        QString t = m == 20 ? formatMsHMSTenth(i * r.step * 1000) : formatSecHMS(i * r.step);
        if (r.shortLabels)
            t = shorten(t);
        // A centred box would begin half a step before time 0, so the first label starts at its
        // tick.
        if (i == 0)
            r.labels.push_back(
                {QRect(QPoint(int(x), 0),
                       QPoint(int(roundEven(x + static_cast<double>(T))) - 1, labelHeight - 1)),
                 t, true});
        else
            r.labels.push_back({centredBox(x), t, false});
    }
    return r;
}

std::optional<int> fitToWindowLevel(int64_t totalTimeUs, int clientWidth) {
    if (totalTimeUs <= 0)
        return std::nullopt;
    const int64_t seconds = secondsUp(totalTimeUs);
    int n = 1;
    // The scale grows with the level, so the first level that overflows ends the search.
    while (n <= kZoomMax && roundEven(static_cast<double>(GetTimeSpace(n)) * seconds) <= clientWidth)
        ++n;
    // n - 1 is the last level that fits: 60 s in 1200 px gives 375, at 20 pixels per second. If
    // even the lowest zoom is too wide, the result is still kZoomMin.
    return clampZoom(n - 1);
}

// With useSlip the play head lands under the knob: C = 300 and P = 1000 scroll to 700. Otherwise a
// visible play head keeps the position, and a hidden one is centred.
int64_t scrollForZoom(int64_t C, int64_t P, bool useSlip, int64_t cur, int clientWidth) {
    if (C >= P)
        return 0;
    if (useSlip)
        return P - C;
    if (cur < P && P < cur + clientWidth)
        return cur;
    return P - clientWidth / 2;
}

bool Debounce::accept(int64_t nowMs) {
    // A refused press doesn't restart the interval, so a held key still gets through: with 100 ms,
    // presses at 0 and 110 pass and one at 60 doesn't.
    if (m_last && nowMs - *m_last < m_interval)
        return false;
    m_last = nowMs;
    return true;
}

void RulerDrag::press(bool zoom, int64_t startValue) {
    m_zoom = zoom;
    m_start = startValue;
    m_moved = false;
    m_lastStep = 0;
}

std::optional<int64_t> RulerDrag::move(int d, int64_t scrollRange) {
    if (std::abs(d) < 2)
        return std::nullopt;
    const int step = d / 5 * 5; // toward zero: 7 px counts as 5, 12 as 10
    if (step == m_lastStep)
        return std::nullopt;
    m_lastStep = step;
    m_moved = true;
    if (m_zoom)
        return m_start - step; // a move to the right zooms in
    int64_t factor = 10;
    if (scrollRange >= 1000001)
        factor = 100;
    else if (scrollRange < 100001)
        factor = 1;
    return m_start + step * factor;
}

// The knob's centre is left + w; the limits put it at time 0 (-scrollPos) and at endX. If they
// cross, the lower one wins.
int64_t clampKnobLeft(int64_t left, int w, int64_t scrollPos, int64_t endX) {
    const int64_t lo = -scrollPos - w;
    const int64_t hi = endX - w;
    return std::max(lo, std::min(left, hi));
}

std::optional<int64_t> scrollToShowPlayHead(int64_t x, int64_t scrollPos, int clientWidth) {
    const int64_t onScreen = x - scrollPos;
    if (onScreen >= 0 && onScreen <= clientWidth)
        return std::nullopt;
    // For x = 1000 and a width of 800 this gives 800, which shows the play head at 200.
    return x - clientWidth / 4;
}

} // namespace tl

float GetTimeSpace(int nPercent) {
    // Level 0 would give a scale of 0, by which rulerStep would divide.
    if (nPercent == 0)
        nPercent = 1;
    const float low = static_cast<float>(nPercent) / 300.0f;
    if (nPercent <= 300)
        return low;
    // Above 300 the steep part takes over only where it is the larger one, so that the
    // scale never drops when the level rises (the steep line alone starts near 0 at 301).
    const float steep = static_cast<float>((nPercent - 300) * 240) / 900.0f;
    // The steep line wins from level 304 on (1.067 against 1.013); level 1200 gives 240 pixels per
    // second.
    return std::max(low, steep);
}
