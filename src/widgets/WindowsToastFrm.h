#pragma once
// TfrmWindowsToast: a short text that shows inside a window for 5 seconds.
// One toast exists at a time.
#include <QImage>
#include <QWidget>

class QLabel;
class QTimer;
class QVariantAnimation;

class TfrmWindowsToast : public QWidget {
    Q_OBJECT
public:
    explicit TfrmWindowsToast(QWidget* owner);

    // Takes the text, sizes the window to it and centres the label.
    void SetText(const QString& text);
    QString Text() const;

    QLabel* lblToastTip = nullptr;
    QTimer* TimerHide = nullptr;
    int m_nTop = 0;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QImage GetToastBMP() const;
    void DrawToast();
    void TimerHideTimer();
    void animate(bool open);

    QImage m_picture;
    QVariantAnimation* m_animation = nullptr;
    bool m_closing = false;
};

// The one toast there is, or nullptr.
extern TfrmWindowsToast* g_frmWindowsToast;

// Replaces any toast by a new one inside owner at the given top.
void ShowToast(const QString& text, QWidget* owner, int top);
// Frees the toast; with closeFirst a visible toast is closed first.
void CloseToast(bool closeFirst);
