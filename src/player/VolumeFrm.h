#pragma once
// The preview volume pop-up: a vertical 0..100 slider above the volume button. Its value is the
// master volume of both preview engines; it survives closing, and a press anywhere outside closes
// the pop-up (a Qt::Popup window does that by itself).
#include "player/PlayerGeometry.h"

#include <QWidget>
#include <functional>

class TfrmVolume : public QWidget {
    Q_OBJECT
public:
    explicit TfrmVolume(QWidget* parent = nullptr);

    int Position() const { return m_nPosition; } // tbVolume's position, percent
    void SetPosition(int value);
    // Opens above the button (left at the button's left, bottom 4 px above its top) or closes.
    void btnVolumeClick(QWidget* button);
    // Thumb drag and track press in pop-up coordinates (the mouse handlers and tests).
    void btnVolumeSlipMouseDown(int y);
    void btnVolumeSlipMouseMove(int y);
    void btnVolumeSlipMouseUp();
    void imgVolumeBKMouseDown(int y);
    QRect thumbRect() const { return m_thumb; }
    const vp::VolumeTrack& track() const { return m_track; }

    // Applies v (0..1) to the engines that exist; each returns the engine's result.
    std::function<void(double)> applyVolume;

signals:
    void volumeChanged(int value);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void tbVolumeChange();
    void placeThumb(int thumbTop);

    vp::VolumeTrack m_track;
    QRect m_thumb;
    int m_nPosition = 100;
    bool m_btnDown = false;
    int m_YDown = 0;
};
