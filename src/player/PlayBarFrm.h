#pragma once
// The floating play head: the progress thumb drawn over its place on the control bar (normal,
// mouse over, pressed). Presses and drags on it are the thumb's own (they are forwarded with
// positions relative to the thumb, which has the same size and place).
#include <QWidget>

class TfrmPlayBar : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPlayBar(QWidget* parent);

    // Moves to a thumb position in the bar's coordinates; Y is ignored (centred on the track).
    void SetFloatPlaySlipPos(int X, int trackTop, int trackHeight);
    bool MouseOn() const { return m_bMouseOn; }
    bool MouseDown() const { return m_bMouseDown; }

signals:
    void thumbPressed(QPoint pos);
    void thumbMoved(QPoint pos);
    void thumbReleased(QPoint pos);

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool m_bMouseOn = false;
    bool m_bMouseDown = false;
};
