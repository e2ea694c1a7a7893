#pragma once
// The control bar under the player (pnPlayOption): play and pause on one spot, stop, full screen in
// and out, volume, the aspect label, the time labels, and the progress bar (track, fill and thumb)
// across its top. Its buttons are drawn glyphs. The bar lays itself out (RepostPalyerBtn) and
// reports presses; the player panel decides what they do.
#include "player/PlayBarFrm.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace vp {

enum class Glyph { Play, Pause, Stop, FullScreen, RestoreFullScreen, Volume, Aspect };

class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    GlyphButton(Glyph glyph, const char* name, QWidget* parent);
    Glyph glyph() const { return m_glyph; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    Glyph m_glyph;
    bool m_hover = false;
};

// A flat picture part of the progress bar (track or fill) that reports presses in its own x.
class BarPart : public QWidget {
    Q_OBJECT
public:
    BarPart(const char* name, QColor colour, QWidget* parent);

signals:
    void pressed(int x);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    QColor m_colour;
};

class TPlayOptionBar : public QWidget {
    Q_OBJECT
public:
    explicit TPlayOptionBar(QWidget* parent);

    GlyphButton *btnPlay, *btnPause, *btnStop, *btnFullScreen, *btnRestoreFullScreen, *btnVolume,
        *btnSelectAspect;
    QLabel *lblCurrentTime, *lblTimeSplit, *lblTotalTime, *lblAspectRatioTip, *lblAspectRatio;
    // The picture behind the aspect label and its drop-down button (the main window gives it its
    // skin picture and hover look).
    QLabel* imgAspectRatio;
    BarPart *imgPlaybarBottom, *imgPlayBarTop;
    // The thumb shown in full screen (the floating play head stands in otherwise): the same
    // picture and presses as the floating one.
    TfrmPlayBar* btnPlaySlip;

    // Lays out the buttons, labels and track. The track is centred on the thumb's height so the
    // thumb, a child of the bar, stays inside it. The transport row is RowHeight() high. On a row
    // too narrow for the aspect caption and selector beside the transport buttons (a window at its
    // smallest), they stand on a second row below it when the bar is as high as WantedHeight asks;
    // on a bar without that room the caption gives way first, then the aspect label, then its
    // button. Full screen shows none of them.
    void RepostPalyerBtn(bool fullScreen);
    // The height the bar asks for at width: one row, or two when the aspect caption and selector
    // do not fit beside the transport buttons (never in full screen).
    int WantedHeight(int width, bool fullScreen) const;
    static int RowHeight();
    // Fill width and thumb for a fill (0..track width).
    void SetFill(int fill);
    int trackWidth() const { return imgPlaybarBottom->width(); }

private:
    // True when the aspect caption and selector fit beside the transport buttons on one row of
    // width, as RepostPalyerBtn places them there.
    bool aspectFitsOnRow(int width) const;

signals:
    // A press on the bar itself (not on a child), in bar coordinates.
    void barPressed(QPoint pos);
    // The aspect drop-down button was clicked: the owner opens the project aspect menu.
    void aspectMenuRequested();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
};

} // namespace vp
