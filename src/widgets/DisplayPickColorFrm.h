#pragma once
// The screen colour picker: a round magnifying loupe that follows the pointer
// over the main window, with a read-out of the colour under it. A left or
// middle click takes the colour, a right click or a click outside the program
// cancels. The picker grabs the mouse while it shows, so the picking click
// never reaches the control beneath it; it samples a grab of the program's
// own window, as other programs' pixels cannot be read everywhere.
#include <QImage>
#include <QWidget>

class ChromaKeyHost;
class QTimer;
class TfrmDisplayPickColorValue;

class TfrmDisplayPickColor : public QWidget {
    Q_OBJECT
public:
    TfrmDisplayPickColor(ChromaKeyHost* host, TfrmDisplayPickColorValue* valueForm,
                         QWidget* parent = nullptr);
    ~TfrmDisplayPickColor() override;

    // Magnifies the square around pt (screen point) when it lies on the main window.
    void RefreshCapture(QPoint pt);
    // The magnified square around pt; takes its centre pixel into m_ColorPick.
    QImage CaptureScreenByPt(QPoint pt);
    void DrawCapture(const QImage& picture);
    void MoveByCursor(QPoint pt);

    QTimer* TimerClose = nullptr;
    quint32 m_ColorPick = 0; // 0xAARRGGBB of the last capture's centre pixel
    bool m_bHasPick = false;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FormShow();
    void FormClose();
    void TimerCloseTimer();
    void endPick(bool take);
    bool onPickWindow(QPoint pt) const;

    ChromaKeyHost* m_host;
    TfrmDisplayPickColorValue* m_valueForm;
    bool m_cursorSet = false; // the cross cursor replaces the screen cursor while picking
    QImage m_bmpCircle;
    QImage m_bmpScreen; // the grab of the main window, taken when picking starts
    QImage m_loupe;     // the drawn loupe
    QList<QWidget*> m_disabledPanels;
};
