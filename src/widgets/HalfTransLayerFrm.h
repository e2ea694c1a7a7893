#pragma once
// TfrmHalfTransLayer: the dark layer laid over a window while a modal dialog is open.
//
// It is a child widget painted translucently inside the window it dims, above every other
// child, so the dimming shows on any desktop: a separate translucent top-level would turn
// opaque black where no compositing manager blends windows. A layer shown over another window
// moves into that window for the time and returns to its first owner when closed.
#include "core/WindowMessages.h"

#include <QPointer>
#include <QWidget>

// An outside window asks the layer to close.
constexpr uint32_t WM_CLOSERETAINVIEW = WM_USER + 700;

class TfrmHalfTransLayer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmHalfTransLayer(QWidget* owner);

    // 0..255; 180 over the main window, 100 under the waiting window.
    void SetAlpha(int alpha);
    int Alpha() const { return m_alpha; }
    // Covers the whole of window (moving into it when it is another window) and shows.
    void ShowOver(QWidget* window);
    // Covers the rectangle of the host window given in its coordinates (a part of it).
    void ShowOverRect(QWidget* window, const QRect& area);
    // The window it is in (its parent widget).
    QWidget* Host() const { return parentWidget(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void moveInto(QWidget* window);

    QPointer<QWidget> m_owner; // the window it was made for; it returns there when closed
    bool m_wholeHost = true;   // follows the host's size
    int m_alpha = 180;
};
