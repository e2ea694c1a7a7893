#pragma once
// Geometry of the toast, hint, shadow and waiting windows on plain values.
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

struct PictureSlice {
    QRect source; // in the picture
    QRect target; // in the window
};

// Toast: its width from the measured text and its left edge centred in the owner.
int ToastWidth(int textWidth, int scaledPadding);
int ToastLeft(int ownerWidth, int toastWidth);

// Toast background: left edge, right edge and stretched middle, full height.
QList<PictureSlice> ToastSlices(QSize picture, QSize window, int edge);

// Hint window kept on the desktop (moved, never resized).
QRect KeepHintOnDesktop(QRect hint, QRect desktop);

// Shadow: nine-slice with square corners; the centre stays empty. The edges
// take as many picture pixels as they are long, or the whole strip stretched.
QList<PictureSlice> ShadowSlices(QSize picture, QSize window, int corner = 20);

// Constant alpha for a transparency percent (outside 0..100 counts as 100).
int ShadowAlpha(int percent);

// Waiting animation: the frame file under the skin folder and the next frame.
constexpr int kWaitingFrameCount = 50;
QString WaitingFrameFile(int index);
int NextWaitingFrame(int index);
