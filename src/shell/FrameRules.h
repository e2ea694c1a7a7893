#pragma once
// Rules of the borderless main window, apart from the widgets: the edge zones and
// their hit codes, the edge-resize rectangle, maximise and restore rectangles,
// drag-to-restore, the three splitters and the split after a display change.
// Sizes are in the window's pixels; "dpi" is the display factor g_fDPI.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace frame {

// The platform's non-client hit codes the frame uses.
enum HitCode {
    kHitClient = 1,
    kHitLeft = 10,
    kHitRight = 11,
    kHitTop = 12,
    kHitTopLeft = 13,
    kHitTopRight = 14,
    kHitBottom = 15,
    kHitBottomLeft = 16,
    kHitBottomRight = 17,
};

// The edge zone under client point (x, y) of a w x h window: 8 px corners and side
// strips, a 3 px top strip; not scaled with the display. kHitClient elsewhere.
int HitCodeAt(int x, int y, int w, int h);
// Which edges a hit code moves (Qt's edge flags); none for kHitClient.
Qt::Edges EdgesOf(int hitCode);
// The cursor shape shown over a hit code.
Qt::CursorShape CursorOf(int hitCode);

// The rectangle an edge drag gives: old rectangle, hit code of the dragged edge, the
// pointer's travel and the window's minimum size. A moving left or top edge stops
// where the opposite edge would come closer than the minimum; the opposite edge
// never moves. Codes that are no edge leave the rectangle as it was.
QRect ScaledWindowRect(const QRect& old, int hitCode, QPoint delta, QSize minSize);

// Restore rectangle taken when maximising: the current bounds (or, while the window
// is still hidden behind the start page, its size centred in the work area), pulled
// onto the work area where its right or bottom edge lies beyond it.
QRect RestoreRectOnMaximise(const QRect& current, const QRect& workArea, bool hiddenBehindStartPage);
// The rectangle a restore uses: a restore rectangle within 10 px of the work area's
// size in both directions shrinks to 7/8 of its size, centred in the work area.
QRect RestoreRect(const QRect& orgPos, const QRect& workArea);
// Drag-to-restore starts once the pointer has left the press point by more than 4 px
// in either direction, for a press inside the title bar.
bool DragRestoreStarts(QPoint pressed, QPoint now, int pressedClientY, int titleBarHeight);
// The restore rectangle after drag-to-restore: its top follows the pointer, keeping
// the press point's distance from the top; the height is kept.
QRect DragRestoreRect(const QRect& orgPos, int pointerScreenY, int pressedClientY);

// Timeline splitter: the timeline's new top and height for client y of the pointer.
struct TimelineSplit {
    int top = 0;
    int height = 0;
};
// clientH: client height; sbOptionTop: the timeline scroll box's top inside the
// timeline panel; windowH: the window's height. The timeline is at least s(240) high,
// and its scroll box at most window height - s(400).
TimelineSplit DragTimelineSplit(int y, int clientH, int sbOptionTop, int windowH, double dpi);
// The split after a display change: the timeline top at 2/3 of the client height,
// the timeline at least ScaleByDpi(280) high.
TimelineSplit DisplayChangeSplit(int clientH, double dpi);

// Column splitters: library width m and player width p for pointer x.
struct Columns {
    int material = 0;
    int player = 0;
};
// splitter 1: library/player, 2: player/property panel; others keep the widths.
// The library and the property panel are kept at least s(420), the player s(440).
Columns DragColumnSplit(int splitter, int x, int windowW, int materialW, int playerW, int playerLeft,
                        int editW, double dpi);
// The player width a maximise gives when the remembered library width differs.
int PlayerWidthOnMaximise(int windowW, int materialWidthWhenMax, double dpi);

} // namespace frame
