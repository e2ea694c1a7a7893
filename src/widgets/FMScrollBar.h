#pragma once
// Painted scroll bars of the dark skin. The scrolled window keeps its own
// scroll bars and all their scrolling; each bar only gets its looks painted
// over (arrows from the shared "RES_SCROLLBAR.png" sprite, a rounded thumb in
// the skin's colours) and is watched for the pointer so that the part under it
// is drawn hot or pressed.
#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QScrollBar>
#include <QString>

class QAbstractScrollArea;
class QPainter;
class QStyle;
class QWidget;

// Parts of a bar, as scroll codes: arrows, pages beside the thumb, the thumb.
enum : int {
    kScrollFirstArrow = 0,
    kScrollSecondArrow = 1,
    kScrollPageBefore = 2,
    kScrollPageAfter = 3,
    kScrollThumb = 5,
    kScrollNone = -1
};

QColor ScrollBarBackColor(); // background and track
QColor ScrollThumbColor(int look);

enum ScrollLook { slNormal = 0, slHot = 1, slPressed = 2 };

// The part under position p along a bar of length len whose arrow buttons are cw long and
// whose thumb runs from thumbTop to thumbBottom.
int GetScrollCode(int p, int cw, int thumbTop, int thumbBottom, int len);
// Look of the first (code 0) or second (code 1) arrow, and of the thumb.
ScrollLook ScrollArrowLook(int arrowCode, int scrollPos, bool buttonDown);
ScrollLook ScrollThumbLook(int scrollPos, bool buttonDown);
// Whether the thumb is drawn. start and end are the thumb's first pixel and the pixel
// after its last one. A thumb spanning the whole track between the arrows (start cw, end
// panelLen - cw) only shows while pressed; a vertical thumb in the normal look ending at
// 2 x cw is not drawn either.
bool ScrollThumbDrawn(ScrollLook look, bool vertical, int start, int end, int panelLen, int cw);
// The thumb's rounded rectangle (exclusive right/bottom) and its corner size, for thumb
// rectangle t of the bar.
struct ScrollThumbShape {
    QRect rect;
    int cornerWidth;
    int cornerHeight;
};
ScrollThumbShape ScrollThumbGeometry(bool vertical, int tLeft, int tTop, int tRight, int tBottom);

// The shared arrow sprite: false when the file does not exist (bars then have no arrows).
bool LoadScrollBarImage(const QString& file);
void FreeScrollBarImage();
bool ScrollBarImageLoaded();

// One painted bar over one scroll bar of the scrolled window.
class TDBScrollBar : public QObject {
    Q_OBJECT
public:
    explicit TDBScrollBar(QObject* owner);
    ~TDBScrollBar() override;

    // Binds to the scrolled window's horizontal (0) or vertical (1) bar.
    void Attach(QAbstractScrollArea* aControl, int aType);
    void SetPosition();
    void HideScrollbar();
    void ButtonUp();
    int GetScrollCode(QPoint point) const;
    // The window reported a scroll action on this bar (a scroll code, see above).
    void ScrollNotified(int code);
    void Repaint();

    // Paints the bar's looks; the bar widget's own painting is replaced by this.
    void Paint(QPainter& painter);

    QScrollBar* bar() const { return m_bar.data(); }

    int FLen = 0;
    int FthumbTop = 0;
    int Fthumbbottom = 0;
    QPoint Ftrackp;
    int Ftrackthumb = 0;
    bool FLButtonDown = false;
    int FsbDir = 0;
    int FScrollPos = kScrollNone;
    int FCW = 0;
    QAbstractScrollArea* FControl = nullptr;
    int FsbType = 0;
    QRect FsbRect;
    bool FsbVisible = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readGeometry();
    QPointer<QScrollBar> m_bar;
};

// Watches one scrolled window; the base of the bar hook.
class TFMControl : public QObject {
    Q_OBJECT
public:
    explicit TFMControl(QObject* owner = nullptr);
    ~TFMControl() override;

    QWidget* FControl = nullptr;

protected:
    virtual void AfterProc(QEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Starts watching FControl's events.
    void Hook();

private:
    QPointer<QWidget> m_hooked;
};

// Painted bars for both scroll bars of one scrolled window.
class TFMScrollBar : public TFMControl {
    Q_OBJECT
public:
    explicit TFMScrollBar(QObject* owner = nullptr);
    ~TFMScrollBar() override;

    void InitScrollbar(QAbstractScrollArea* aControl);

    TDBScrollBar* Fhb = nullptr;
    TDBScrollBar* Fvb = nullptr;

protected:
    void AfterProc(QEvent* event) override;

private:
    QWidget* m_corner = nullptr;
};
