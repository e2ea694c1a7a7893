/*
 * Stateless helpers that order and retime subtitle items, pick list rows, and convert positions
 * between typed text, player pixels and fractions of the frame. Timeline values are in
 * microseconds; only the set-time values arrive in milliseconds. The row lookup expects ascending
 * starts, the order SortByStart leaves.
 */
#include "text/SubtitleRules.h"

#include "core/DataPaths.h"
#include "timeline/ImageVideo.h"

#include <QPoint>
#include <algorithm>
#include <cmath>

namespace sub {

QString SubtitleStyleFile() {
    return ProgramDataDir() + QStringLiteral("TextStyle/defualt.json");
}

void SortByStart(QList<TImageVideo*>& items) {
    std::stable_sort(items.begin(), items.end(), [](const TImageVideo* a, const TImageVideo* b) {
        return a->VideoItemInfo().nStartTimeLine < b->VideoItemInfo().nStartTimeLine;
    });
}

// The lookup is a linear scan and treats equal starts by position. With starts 10, 20, 30, a cue
// at 20 gets row 1, before its equal; one at 10 also gets row 1, after its equal; one at 30 is
// appended.
int FindSubtitleIndexByTime(const QList<int64_t>& starts, int64_t t) {
    if (starts.isEmpty())
        return -1;
    if (starts.size() == 1)
        return t < starts.first() ? 0 : -1;
    if (t >= starts.last())
        return -1;
    if (t < starts.first())
        return 0;
    for (int i = 0; i + 1 < starts.size(); ++i)
        if (starts.at(i) <= t && t <= starts.at(i + 1))
            return i + 1;
    return -1;
}

// For an item from 0 to 2000000, a play head at 1500000 stays and one at 1500001 seeks. An item
// shorter than 500 ms seeks wherever the play head is.
bool RowClickSeeks(int64_t seek, int64_t start, int64_t end) {
    return seek < start || seek > end - 500000;
}

bool ApplySetTime(TVideoItem& v, int64_t startMs, int64_t lengthMs) {
    const int64_t start = startMs * 1000, length = lengthMs * 1000;
    if (start == v.nStartTimeLine && length == v.nEndTimeLine - v.nStartTimeLine)
        return false;
    v.nStartTimeLine = start;
    v.nEndTimeLine = start + length;
    v.nEndCutTime = v.nStartCutTime + length;
    return true;
}

int PositionFieldValue(const QString& text, const QString& hint) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok)
        return value;
    const int last = hint.trimmed().toInt(&ok);
    return ok ? last : 0;
}

bool PositionFieldAccepts(const QString& current, QChar typed) {
    if (typed.isDigit())
        return true;
    return typed == QLatin1Char('-') && !current.contains(QLatin1Char('-'));
}

SLIDE_RECT CentreOn(const SLIDE_RECT& rc, double x, double y) {
    const double w = rc.Right - rc.Left, h = rc.Bottom - rc.Top;
    const double left = x - w / 2, top = y - h / 2;
    return SLIDE_RECT{float(left), float(top), float(left + w), float(top + h)};
}

SLIDE_RECT BottomCentre(const SLIDE_RECT& rc) {
    const double w = rc.Right - rc.Left, h = rc.Bottom - rc.Top;
    const double left = (1 - w) / 2, top = 1 - h;
    return SLIDE_RECT{float(left), float(top), float(left + w), float(top + h)};
}

QPoint CentreInPixels(const SLIDE_RECT& rc, int width, int height) {
    if (width <= 0 || height <= 0)
        return QPoint();
    return QPoint(int(std::nearbyint(width * (double(rc.Left) + rc.Right) / 2)),
                  int(std::nearbyint(height * (double(rc.Top) + rc.Bottom) / 2)));
}

double PixelsToFraction(int value, int size) {
    return size > 0 ? double(value) / size : 0.0;
}

// Counts the item at position as done: position 0 of 4 gives 25, position 3 gives 100.
double ApplyProgress(int position, int count) {
    return count > 0 ? std::min(100.0, (position * 100.0 + 100.0) / count) : 100.0;
}

} // namespace sub
