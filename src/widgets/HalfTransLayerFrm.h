#pragma once
// TfrmHalfTransLayer: the dark layer laid over the main window while a modal
// dialog is open.
#include "core/WindowMessages.h"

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
    // Takes the owner's position and size and shows.
    void ShowOver(QWidget* window);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int m_alpha = 180;
};
