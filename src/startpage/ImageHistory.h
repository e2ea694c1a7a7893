#pragma once
// TImageHistory: one recent work or draft as a card (background, fitted cover, function icon,
// name, and a line with date, time and duration). The classic page keeps its cards hidden
// behind list rows; the tabbed page shows them as its history list.
#include "timeline/ImageVideo.h" // TMouseState, shared with the timeline's rows

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

// The size every new card gets; each page sets it before it makes cards.
extern int g_nHistoryItemWidth;
extern int g_nHistoryItemHeight;

class TImageHistory : public QWidget {
    Q_OBJECT
public:
    explicit TImageHistory(QWidget* owner = nullptr);

    // Card geometry at a display factor.
    static QRect BackgroundRect(double dpi);                  // the cover box at the top left
    static QRect FunctionIconRect(int tileWidth, double dpi); // 16 x 16 at the right, below the box
    static int NameTop(double dpi);
    // A cover of pictureSize fitted into the box (may grow), centred.
    static QRect CoverRect(const QSize& pictureSize, double dpi);

    QString strDisplayText() const { return FstrDisplayText; }
    void SetstrDisplayText(const QString& value);
    QString strDisplayDes() const { return FstrDisplayDes; }
    void SetstrDisplayDes(const QString& value);
    QString strDisplayDate, strDisplayTime, strDisplayFileSize, strDisPlayProjectTime, strHistoryFilePath;
    QString strCoverPath() const { return FstrCoverPath; }
    void SetstrCoverPath(const QString& value);
    bool Selected() const { return FbSelected; }
    void SetSelected(bool value);
    TMouseState State() const { return FState; }

    int nCurrentStatus = 0;    // 0 normal, 1 hover or pressed, 2 checked, 3 unchecked, 5 on the icon
    bool bCheck = false;       // check mode: a press toggles the check mark
    bool bChangeStatus = true; // false while the entry's name is edited: no icon, no opening
    bool ISMouseOnFunctionRC = false;
    int getFunctionIconMenuX() const { return FrcFunctionX; }
    int getFunctionIconMenuY() const { return FrcFunctionY; }
    // How often the card was drawn anew (a redraw request followed by a paint).
    int drawCount() const { return m_drawCount; }

    void ReDraw();
    void RefreshHint();

    QWidget* Tag = nullptr; // the list row bound to this card, when there is one

signals:
    void clicked(TImageHistory* self);
    void doubleClicked(TImageHistory* self);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void DrawTile();
    QString FstrDisplayText, FstrDisplayDes, FstrCoverPath;
    bool FbSelected = false;
    TMouseState FState = TMouseState::msNormal;
    bool m_bReDraw = true;
    bool FbIsMouseDown = false;
    QRect FrcFunction;
    int FrcFunctionX = 0, FrcFunctionY = 0;
    QImage FPicBk, FPicConver;
    QImage m_card;
    int m_drawCount = 0;
};
