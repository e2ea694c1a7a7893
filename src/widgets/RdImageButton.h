#pragma once
// The owner-drawn picture button of every window: four state pictures stretched
// over the button, an optional small picture at the left and a caption on top.
// It keeps its own enabled flag so that a disabled button still lies in the
// window and receives the mouse, but filters everything out itself.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

enum TTextAlign { taCustom = 0, taLeft = 1, taCenter = 2, taRight = 3 };

// The rectangle the state picture is drawn into; it always starts at (0, 0).
QRect ImageButtonDestRect(int pictureWidth, int pictureHeight, int clientWidth, int clientHeight,
                          bool stretch, bool proportional);

// Where a caption of textWidth x textHeight goes in a button of width x height, in the
// aligned modes (the caption offsets are added afterwards) or at the offsets (taCustom).
// Pressed (state 2) shifts it one pixel right and down.
QPoint ImageButtonCaptionPos(TTextAlign align, int width, int height, int textWidth, int textHeight, int left,
                             int top, bool pressed);

// A caption font of the given pixel height on a monitor of the given display factor,
// rounded like the canvas font height (halves to even).
int ImageButtonCaptionPixelSize(int pixelSize, double dpi);

class TRdImageButton : public QWidget {
    Q_OBJECT
public:
    explicit TRdImageButton(QWidget* owner = nullptr);
    ~TRdImageButton() override;

    const QPixmap& PicNormal() const { return FPicNormal; }
    const QPixmap& PicMouseOn() const { return FPicMouseOn; }
    const QPixmap& PicMouseDown() const { return FPicMouseDown; }
    const QPixmap& PicDisabled() const { return FPicDisabled; }
    const QPixmap& SmallPicNormal() const { return FSmallPicNormal; }
    const QPixmap& SmallPicMouseOn() const { return FSmallPicMouseOn; }
    const QPixmap& SmallPicMouseDown() const { return FSmallPicMouseDown; }
    const QPixmap& SmallPicDisabled() const { return FSmallPicDisabled; }
    void SetPicNormal(const QPixmap& picture);
    void SetPicMouseOn(const QPixmap& picture);
    void SetPicMouseDown(const QPixmap& picture);
    void SetPicDisabled(const QPixmap& picture);
    void SetSmallPicNormal(const QPixmap& picture);
    void SetSmallPicMouseOn(const QPixmap& picture);
    void SetSmallPicMouseDown(const QPixmap& picture);
    void SetSmallPicDisabled(const QPixmap& picture);

    bool Enabled() const { return FbEnable; }
    void SetEnabled(bool enabled);
    const QString& Caption() const { return FstrCaption; }
    void SetCaption(const QString& caption);
    const QFont& Font() const { return FCaptionFont; }
    const QColor& FontColor() const { return FCaptionColor; }
    void SetFont(const QFont& font, const QColor& color);
    const QFont& FontDisable() const { return FCaptionDisableFont; }
    const QColor& FontDisableColor() const { return FCaptionDisableColor; }
    void SetFontDisable(const QFont& font, const QColor& color);
    int CaptionLeft() const { return FnCaptionLeft; }
    void SetCaptionLeft(int left);
    int CaptionTop() const { return FnCaptionTop; }
    void SetCaptionTop(int top);
    TTextAlign CaptionAlign() const { return FCaptionAlign; }
    void SetCaptionAlign(TTextAlign align);
    int SmallPicLeft() const { return FnSmallPicLeft; }
    void SetSmallPicLeft(int left);

    bool Stretch() const { return FStretch; }
    void SetStretch(bool on);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool on);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool on);
    bool Center() const { return FCenter; }
    void SetCenter(bool on);
    bool IncrementalDisplay() const { return FIncrementalDisplay; }
    void SetIncrementalDisplay(bool on) { FIncrementalDisplay = on; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on);

    // 0 normal, 1 pointer over, 2 pressed.
    int MouseStatus() const { return FnMouseStatus; }
    void SetMouseStatus(int status);
    // Set while a click is delivered, until the next mouse-up or pointer entry.
    bool IsClicked() const { return FbClick; }

    QRect DestRect() const;

signals:
    void OnClick();
    void OnDblClick();
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseMove(Qt::KeyboardModifiers modifiers, int x, int y);
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void PictureChanged();
    void handleMouseDown(QMouseEvent* event);

    QPixmap FPicNormal;
    QPixmap FPicMouseOn;
    QPixmap FPicMouseDown;
    QPixmap FPicDisabled;
    QPixmap FSmallPicNormal;
    QPixmap FSmallPicMouseOn;
    QPixmap FSmallPicMouseDown;
    QPixmap FSmallPicDisabled;
    bool FStretch = false;
    bool FCenter = false;
    bool FIncrementalDisplay = false;
    bool FTransparent = false;
    bool FDrawing = false;
    bool FProportional = false;
    bool FbEnable = true;
    int FnMouseStatus = 0;
    QString FstrCaption;
    QFont FCaptionFont;
    QFont FCaptionDisableFont;
    QColor FCaptionColor;
    QColor FCaptionDisableColor;
    int FnCaptionLeft = 0;
    int FnCaptionTop = 0;
    int FnCaptionDisableLeft = 0;
    int FnCaptionDisableTop = 0;
    int FnSmallPicLeft = 6;
    bool FbClick = false;
    TTextAlign FCaptionAlign = taCenter;
    bool m_autoSize = false;
    bool m_leftPressed = false;
    bool m_arrowForDisabled = false;
};
