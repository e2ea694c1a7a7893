#pragma once
// TfrmTextToVoice: the borderless frame that takes in the window of the text-to-voice (or
// text-to-video) tool, so that the tool shows as a modal dialog of the editor with the editor's
// title row, drop shadow and close button.
//
// The main window finds the tool's window by its title once the tool says it is up and hands it
// to EmbedToolWindow: the tool's window sits below a title row of ScaleByDpi(34) pixels, at its
// own size, and the frame takes that size. Taking another program's window in needs an X11
// session (widgets/ForeignWindows.h); on Wayland, and without a screen (offscreen), the frame is
// never shown: the tool keeps its own window and the editor its waiting window.
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <functional>

class QLabel;
class QWindow;
class TRdImageButton;
class TfrmShadow;

class TfrmTextToVoice : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTextToVoice(QWidget* owner);
    ~TfrmTextToVoice() override;

    // The height of the title row above the tool's window.
    static int TitleHeight();

    // Puts the tool's window (toolId, the window system's id; tool, its window as a Qt window) of
    // the given size below the title row and sizes the frame to hold it.
    void EmbedToolWindow(quintptr toolId, QWindow* tool, const QSize& toolSize);
    quintptr toolWindow() const { return m_hTextToVoice; }
    QWidget* toolContainer() const { return m_container; }
    // Shows the frame modally over its owner (the call returns at once).
    void ShowModal(const QString& title);
    // The tool's requests: collapse hides the frame (and the tool's window in it), restore brings
    // it back at the size it had when shown.
    void Collapse(bool collapse);
    QSize oldSize() const { return m_szOldSize; }

    // Asks the embedded tool's window to close (the tool then ends its run); set by the program,
    // replaced by tests.
    std::function<void(quintptr)> askToolToClose;

    QLabel* lblTitle = nullptr;
    TRdImageButton* btnFrmClose = nullptr;

    void btnFrmCloseClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Gives the tool's window back to the desktop (when it still exists) and forgets it: a window
    // left inside this frame would be destroyed with it under its program.
    void releaseToolWindow();

    quintptr m_hTextToVoice = 0;
    QPointer<QWindow> m_tool;
    QWidget* m_container = nullptr;
    QSize m_szOldSize;
    TfrmShadow* m_shadow = nullptr;
};
