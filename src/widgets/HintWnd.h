#pragma once
// TwdHintWnd: the program's hint window. Once installed it shows every
// control's hint (tool tip): a framed box in the hint colour with light text,
// kept on the desktop and shown on top without taking the focus.
#include <QImage>
#include <QWidget>
#include <functional>

class TwdHintWnd : public QWidget {
    Q_OBJECT
public:
    explicit TwdHintWnd(QWidget* parent = nullptr);
    ~TwdHintWnd() override;

    // Shows text in rect (screen coordinates), moved onto the desktop when needed.
    void ActivateHint(QRect rect, const QString& text, Qt::LayoutDirection direction = Qt::LeftToRight);
    // The rectangle a hint needs for text at pos, no wider than maxWidth.
    QRect CalcHintRect(int maxWidth, const QString& text, QPoint pos) const;
    const QImage& hintBitmap() const { return FHintBmp; }
    // The text of the hint shown last.
    const QString& text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintHintBitmap(const QString& text, Qt::LayoutDirection direction);

    QImage FWndBmp;
    QImage FHintBmp;
    QString m_text;
};

// Makes TwdHintWnd show every control's hint from now on.
void InstallHintWindow();
// The hint window in use, or nullptr before InstallHintWindow.
TwdHintWnd* CurrentHintWindow();
// Hints of a control that paints several parts itself (the timeline's rows and
// headers): source gives the hint for a point of w, in w's coordinates; an empty
// text shows none. The source goes with w.
void SetHintSource(QWidget* w, std::function<QString(QPoint)> source);
// How long a hint stays up (ms).
void SetHintHidePause(int ms);
