#pragma once
// TfrmStartToolsAnimation: the small window between starting a tool program and the moment the
// tool's own window is up: the tool's name and picture with a sliding bar, and a close button
// that asks the starting tool to cancel. After 12 seconds it asks to be closed (timedOut), from
// the start page and the main window alike, so a tool that never says it is ready cannot leave
// it on the screen.
#include <QWidget>

class QLabel;
class QTimer;
class TRdImageButton;

class TfrmStartToolsAnimation : public QWidget {
    Q_OBJECT
public:
    explicit TfrmStartToolsAnimation(QWidget* parent = nullptr);

    // The tool's name (language file) and picture; any other code empties the name.
    void SetAnimationType(int nType);
    int animationType() const { return m_nAnimationType; }
    // The bar's next left edge: 50 pixels on, re-entering from the left past the window's width.
    static int NextBarLeft(int left, int barWidth, int windowWidth);

    QLabel* imgBK = nullptr;
    QLabel* lblToolsName = nullptr;
    QLabel* lblTip = nullptr;
    QWidget* spLoadBK = nullptr;
    QWidget* spLoad = nullptr;
    TRdImageButton* btnFrmClose = nullptr;
    QTimer* TimerLoad = nullptr;
    QTimer* TimerCloseSelf = nullptr;

signals:
    void cancelRequested();
    void timedOut();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void TimerLoadTimer();
    int m_nAnimationType = -1;
};
