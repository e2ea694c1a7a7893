#pragma once
// The text windows of a set drawn over their parent: each visible text as its picture, the
// focused one inside a frame with four corner handles and a rotation handle above it. Dragging
// inside a window moves it, a corner resizes it, the round handle rotates it; typed keys edit
// the focused window's text (Backspace deletes, Enter starts a new line). Clicks that miss every
// window clear the focus. GUI thread only.
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>

namespace textctrl {

class TextWndSet;

class TextWndOverlay : public QWidget {
public:
    TextWndOverlay(TextWndSet* set, QWidget* parent);
    void WindowChanged(int i);
    // Window i's rectangle in pixels of this widget, unrotated.
    QRectF PixelRect(int i) const;
    // What a point hits: the window index (or -1) and the part: 0 body, 1..4 corners, 5 rotation.
    int HitTest(QPointF at, int* part) const;
    // The caret of the focused text window in this widget's pixels, unrotated (null when no
    // plain text is focused), and whether it shows in this phase of its blink.
    QLineF CaretLine() const;
    bool CaretShown() const { return m_caretOn; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    const QImage& picture(int i);
    void typeText(const QString& text, bool backspace);
    TextWndSet* m_set;
    QHash<int, QImage> m_pictures;
    int m_drag = -1, m_part = 0;
    QPointF m_pressAt;
    QRectF m_pressRect;
    bool m_moved = false;
    QTimer* m_blink = nullptr;
    bool m_caretOn = true;
};

} // namespace textctrl
