#pragma once
// Rules of text pictures that need no window: the reference size of the large pictures, the
// strip an unplaced, oversized text is moved to, and unique picture names.
#include "core/RectAndTextRecords.h"
#include "core/UIStructAndFunction.h"

#include <QRectF>
#include <QSize>
#include <QString>

namespace tx {

// A text's rectangle as the size rule of text pictures takes it (textctrl::RenderTextForFrame):
// an unset rectangle is empty there, which stands for the whole frame.
inline QRectF TextRectOf(const SLIDE_RECT& rc) {
    return rc.Right == 0 || rc.Bottom == 0 ? QRectF()
                                           : QRectF(QPointF(rc.Left, rc.Top), QPointF(rc.Right, rc.Bottom));
}

// Whether a text's record alone draws its picture (its words and style were taken into it and it
// has a place): then neither its style file nor a window is needed to draw it again.
inline bool RecordDrawsItself(const TTextInfo& text) {
    return text.bEdit != 0 && !IsSlideRectEmpty(text.rcPos);
}

// The large pictures' size for a monitor of size monitor and the project's aspect (1 9:16,
// 2 4:3, 3 1:1, 4 3:4, 5 6:7, -1 custom, anything else 16:9): the monitor's height at that
// ratio, or its width when that is too wide.
QSize FullScreenSizeByRatio(QSize monitor, int32_t aspect, QSize customFrame);

// An unplaced text whose window reaches below 1.05 of the frame and is taller than 0.12 goes to
// a strip at the frame's foot (0.9..1.0), centred, keeping its proportions. True when moved.
bool ApplyFootStrip(SLIDE_RECT& rc);

// A new picture name in folder: time stamp "YYYYMMDDHHMMSSZZZ", a counter that keeps names of
// one millisecond apart, then "_<index>.png" or "_<index>_big.png".
QString NewTextPictureName(const QString& folder, int index, bool big);

} // namespace tx

namespace tx {

// A window turned by a non-zero angle keeps its unrotated size and is centred on the box it
// snapped to; an unturned window takes the box.
SLIDE_RECT SnappedWindowRect(const SLIDE_RECT& unrotated, const SLIDE_RECT& snapped, int angle);

} // namespace tx
