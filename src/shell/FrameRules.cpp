/*
 * Works out a borderless window's geometry with functions that keep no state: numbers and
 * rectangles go in, a new value comes out. HitCodeAt turns a pointer position into a hit code,
 * from which EdgesOf gives the edges ScaledWindowRect moves and CursorOf the pointer shape. The
 * other functions stand alone and cover maximise, restore and the splitters.
 */
#include "shell/FrameRules.h"

#include "core/DpiScale.h"

#include <algorithm>
#include <cstdlib>

namespace frame {

int HitCodeAt(int x, int y, int w, int h) {
    // A zone holds its left and top edges, not its right and bottom ones.
    auto in = [x, y](int l, int t, int r, int b) { return x >= l && x < r && y >= t && y < b; };
    if (in(0, 0, 8, 8))
        return kHitTopLeft;
    if (in(w - 8, h - 8, w, h))
        return kHitBottomRight;
    if (in(w - 8, 0, w, 8))
        return kHitTopRight;
    if (in(0, h - 8, 8, h))
        return kHitBottomLeft;
    // In an 800 px wide window (400, 2) is the top strip and (400, 3) is already client area.
    if (in(8, 0, w - 8, 3))
        return kHitTop;
    if (in(0, 8, 8, h - 8))
        return kHitLeft;
    if (in(w - 8, 8, w, h - 8))
        return kHitRight;
    if (in(8, h - 8, w - 8, h))
        return kHitBottom;
    return kHitClient;
}

Qt::Edges EdgesOf(int hitCode) {
    switch (hitCode) {
    case kHitLeft:
        return Qt::LeftEdge;
    case kHitRight:
        return Qt::RightEdge;
    case kHitTop:
        return Qt::TopEdge;
    case kHitBottom:
        return Qt::BottomEdge;
    case kHitTopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case kHitTopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case kHitBottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case kHitBottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

Qt::CursorShape CursorOf(int hitCode) {
    switch (hitCode) {
    case kHitTopLeft:
    case kHitBottomRight:
        return Qt::SizeFDiagCursor;
    case kHitTopRight:
    case kHitBottomLeft:
        return Qt::SizeBDiagCursor;
    case kHitTop:
    case kHitBottom:
        return Qt::SizeVerCursor;
    case kHitLeft:
    case kHitRight:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

QRect ScaledWindowRect(const QRect& old, int hitCode, QPoint delta, QSize minSize) {
    const Qt::Edges edges = EdgesOf(hitCode);
    // r and b lie one past the last pixel, because QRect::right() is left + width - 1; r - l is
    // then the exact width.
    int l = old.left(), t = old.top(), r = old.left() + old.width(), b = old.top() + old.height();
    // The limit uses the fixed edge: left 100, width 800, minimum 600 and a travel of +300 give
    // min(400, 900 - 600) = 300, so the width stops at 600.
    if (edges & Qt::LeftEdge)
        l = std::min(l + delta.x(), r - minSize.width());
    if (edges & Qt::TopEdge)
        t = std::min(t + delta.y(), b - minSize.height());
    if (edges & Qt::RightEdge)
        r = std::max(r + delta.x(), l + minSize.width());
    if (edges & Qt::BottomEdge)
        b = std::max(b + delta.y(), t + minSize.height());
    return QRect(l, t, r - l, b - t);
}

QRect RestoreRectOnMaximise(const QRect& current, const QRect& workArea, bool hiddenBehindStartPage) {
    QRect r = current;
    if (hiddenBehindStartPage)
        r.moveTopLeft(QPoint(workArea.left() + (workArea.width() - current.width()) / 2,
                             workArea.top() + (workArea.height() - current.height()) / 2));
    if (r.left() + r.width() > workArea.width()) {
        // setLeft keeps the right edge and so alters the width; setWidth has to come after it.
        r.setLeft(workArea.left());
        r.setWidth(workArea.width());
    }
    if (r.top() + r.height() > workArea.height()) {
        r.setTop(workArea.top());
        r.setHeight(workArea.height());
    }
    return r;
}

QRect RestoreRect(const QRect& orgPos, const QRect& workArea) {
    if (std::abs(orgPos.width() - workArea.width()) > 10 ||
        std::abs(orgPos.height() - workArea.height()) > 10)
        return orgPos;
    // An orgPos of the full 1920 x 1040 work area becomes 1680 x 910, placed 120 px from its left
    // and 65 px from its top.
    const QSize size(orgPos.width() * 7 / 8, orgPos.height() * 7 / 8);
    return QRect(QPoint(workArea.left() + (workArea.width() - size.width()) / 2,
                        workArea.top() + (workArea.height() - size.height()) / 2),
                 size);
}

bool DragRestoreStarts(QPoint pressed, QPoint now, int pressedClientY, int titleBarHeight) {
    if (pressedClientY > titleBarHeight)
        return false;
    return std::abs(now.x() - pressed.x()) > 4 || std::abs(now.y() - pressed.y()) > 4;
}

QRect DragRestoreRect(const QRect& orgPos, int pointerScreenY, int pressedClientY) {
    QRect r = orgPos;
    r.moveTop(pointerScreenY - pressedClientY);
    return r;
}

TimelineSplit DragTimelineSplit(int y, int clientH, int sbOptionTop, int windowH, double dpi) {
    // With no limit reached, top comes back as y: clientH 1000 and y 600 give h 398, then 1000 -
    // 398 - 2 = 600.
    int h = clientH - y - 2;
    h = std::max(h, ScaleSize(240, dpi));
    // Runs after the minimum, so this cap wins where the two conflict.
    if (h - 2 - sbOptionTop > windowH - ScaleSize(400, dpi))
        h = windowH - ScaleSize(400, dpi) + 2 + sbOptionTop;
    return {clientH - h - 2, h};
}

TimelineSplit DisplayChangeSplit(int clientH, double dpi) {
    int top = clientH * 2 / 3;
    int h = clientH - top - 2;
    if (h < ScaleByDpi(280, dpi)) {
        h = ScaleByDpi(280, dpi);
        top = clientH - h - 2;
    }
    return {top, h};
}

Columns DragColumnSplit(int splitter, int x, int windowW, int materialW, int playerW, int playerLeft,
                        int editW, double dpi) {
    const int minP = ScaleSize(440, dpi);
    const int minC = ScaleSize(420, dpi);
    Columns c{materialW, playerW};
    if (splitter == 1) {
        c.material = std::max(x, minC);
        // The player takes what the other columns leave; if that is too little, the library gives
        // way. With s() at 1:1, window 1600, panel 420 and x 800 leave 372, so the player gets 440
        // and the library 732.
        c.player = windowW - c.material - editW - 8;
        if (c.player < minP) {
            c.player = minP;
            c.material = windowW - minP - editW - 8;
        }
    } else if (splitter == 2) {
        c.player = std::max(x - 4 - materialW, minP);
        // Tested last, so the property panel's minimum overrides the player's.
        if (windowW - 4 - x < minC)
            c.player = windowW - 4 - playerLeft - minC;
    }
    return c;
}

int PlayerWidthOnMaximise(int windowW, int materialWidthWhenMax, double dpi) {
    return std::max(windowW - 4 - materialWidthWhenMax - ScaleSize(610, dpi), ScaleSize(440, dpi));
}

} // namespace frame
