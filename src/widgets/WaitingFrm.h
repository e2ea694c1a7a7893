#pragma once
// TfrmWaiting: the modal waiting animation that runs one long job on a worker
// thread (closing the project, or deleting many timeline items) and closes
// when the worker reports its end.
#include "core/WindowMessages.h"

#include <QDialog>
#include <QImage>
#include <QThread>
#include <functional>

class QTimer;

constexpr uint32_t WM_CLOSEALLDONE = WM_USER + 304;
constexpr uint32_t WM_REMOVEMATERIALDONE = WM_USER + 305;

class TfrmWaiting;
// The waiting window on show; the workers post their end to it.
extern TfrmWaiting* g_frmWaiting;

// A job behind the waiting window. Whatever Execute does, throws included, the
// worker posts its completion message to g_frmWaiting when it ends, so the
// modal window never waits for a worker that has died.
class WaitingWorker : public QThread {
    Q_OBJECT
public:
    explicit WaitingWorker(uint32_t doneMessage, QObject* parent = nullptr);
    uint32_t doneMessage() const { return m_doneMessage; }

protected:
    virtual void Execute() = 0;

private:
    void run() final;
    uint32_t m_doneMessage;
};

class TfrmWaiting : public QDialog {
    Q_OBJECT
public:
    // Starts the worker of a function and hands it over (nullptr: nothing to wait for).
    // The close-project starter fills the project writer's system caches first.
    using WorkerStarter = std::function<QThread*()>;

    explicit TfrmWaiting(QWidget* owner);
    ~TfrmWaiting() override;

    // The subsystems that own the two jobs register how to start them.
    static void SetCloseAllStarter(WorkerStarter starter);
    static void SetRemoveMaterialStarter(WorkerStarter starter);

    int m_nFunction = 0; // 0 close the project, 1 delete the selected timeline items
    QThread* m_ThreadCloseMainFrm = nullptr;
    QThread* m_ThreadRemoveMaterial = nullptr;
    int m_nWaitIndex = 0;
    QTimer* Timer1 = nullptr;
    QTimer* TimerDraw = nullptr;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Timer1Timer();
    void TimerDrawTimer();
    void DrawFrame(int index);
    void watchWorker(QThread* worker, uint32_t doneMessage);
    void workerDone();

    QImage m_frame;
    // Without a compositor the window is opaque: it shows the part of its owner it covers (the
    // dimmed main window) below the animation, taken as it shows.
    bool m_bOpaque = false;
    QImage m_backdrop;
    bool m_finishing = false;
};
