/*
 * Works out, from plain sizes, where overlay windows go and how their background pictures are cut
 * up. The slice functions pair source and target rectangles for a caller to draw; nothing is
 * painted or loaded here and no state is kept.
 */
#include "core/OverlayGeometry.h"

#include "core/DpiScale.h"
#include <algorithm>

int ToastWidth(int textWidth, int scaledPadding) {
    return textWidth + scaledPadding;
}

// An owner 800 wide and a toast 200 wide give 300; a toast wider than its owner gets a negative
// offset.
int ToastLeft(int ownerWidth, int toastWidth) {
    return (ownerWidth - toastWidth) / 2;
}

// Both ends keep their width and only the middle stretches sideways: with edge 10, a picture 100
// wide and a window 300 wide, 80 picture pixels cover 280.
QList<PictureSlice> ToastSlices(QSize picture, QSize window, int edge) {
    const int pw = picture.width(), ph = picture.height();
    const int w = window.width(), h = window.height();
    return {
        {QRect(0, 0, edge, ph), QRect(0, 0, edge, h)},
        {QRect(pw - edge, 0, edge, ph), QRect(w - edge, 0, edge, h)},
        {QRect(edge, 0, pw - 2 * edge, ph), QRect(edge, 0, w - 2 * edge, h)},
    };
}

QRect KeepHintOnDesktop(QRect hint, QRect desktop) {
    if (hint.left() < desktop.left())
        hint.moveLeft(desktop.left());
    if (hint.top() < desktop.top())
        hint.moveTop(desktop.top());
    if (hint.x() + hint.width() > desktop.width())
        hint.moveLeft(desktop.width() - hint.width());
    if (hint.y() + hint.height() > desktop.height())
        hint.moveTop(desktop.height() - hint.height());
    return hint;
}

QList<PictureSlice> ShadowSlices(QSize picture, QSize window, int corner) {
    const int c = corner;
    const int pw = picture.width(), ph = picture.height();
    const int w = window.width(), h = window.height();
    QList<PictureSlice> s;
    // Corners.
    s.append({QRect(0, 0, c, c), QRect(0, 0, c, c)});
    s.append({QRect(pw - c, 0, c, c), QRect(w - c, 0, c, c)});
    s.append({QRect(0, ph - c, c, c), QRect(0, h - c, c, c)});
    s.append({QRect(pw - c, ph - c, c, c), QRect(w - c, h - c, c, c)});
    // Edges.
    const int edgeW = w - 2 * c, edgeH = h - 2 * c;
    // With corner 20 and a picture 100 wide, a window 300 wide stretches 60 source pixels over
    // 260, while one 80 wide copies 40 to 40 unscaled. A window no wider than two corners leaves
    // edgeW at zero or less, so the top and bottom strips are left out.
    const int srcW = std::min(edgeW, pw - 2 * c), srcH = std::min(edgeH, ph - 2 * c);
    if (edgeW > 0 && srcW > 0) {
        s.append({QRect(c, 0, srcW, c), QRect(c, 0, edgeW, c)});
        s.append({QRect(c, ph - c, srcW, c), QRect(c, h - c, edgeW, c)});
    }
    if (edgeH > 0 && srcH > 0) {
        s.append({QRect(0, c, c, srcH), QRect(0, c, c, edgeH)});
        s.append({QRect(pw - c, c, c, srcH), QRect(w - c, c, c, edgeH)});
    }
    return s;
}

int ShadowAlpha(int percent) {
    // Out-of-range input becomes 100, not the nearest limit, so -5 gives 255 just as 100 does; 20
    // gives 51.
    if (percent < 0 || percent > 100)
        percent = 100;
    return int(RoundHalfToEven(percent * 2.55));
}

QString WaitingFrameFile(int index) {
    return QStringLiteral("Loading/loading_%1.png").arg(index, 2, 10, QLatin1Char('0'));
}

// Frames run from 0 to 49; 49 or anything above starts again at 0.
int NextWaitingFrame(int index) {
    return index >= kWaitingFrameCount - 1 ? 0 : index + 1;
}
