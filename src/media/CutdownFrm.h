#pragma once
// TfrmCutdown: the animated countdown over the player before a recording starts. Frames
// "countdown/daojishi_000NN.png" of the skin folder, one every 40 ms from 1 to 74; after the last
// it closes and tells its receiver (finished, queued). It lies inside the main window above the
// player, drawn with the frames' own transparency, so it needs no compositing window manager.
#include <QImage>
#include <QPointer>
#include <QWidget>

class QTimer;

class TfrmCutdown : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLastFrame = 74;
    static constexpr int kFrameMs = 40;

    explicit TfrmCutdown(QWidget* owner);
    void DrawCutDown(int nIndex);
    int m_nCutDown = 0;   // the frame shown
    QTimer* TimerCutDown; // 40 ms, off until shown

signals:
    // The last frame was shown (WM_CUTDOWNFINISH).
    void finished();

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void TimerCutDownTimer();
    QImage m_frame;
};

// The running countdown (null when none).
extern QPointer<TfrmCutdown> frmCutdown;
