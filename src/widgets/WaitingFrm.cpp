/*
 * Runs one job on a worker thread while a modal window animates. Showing the window starts the
 * animation and a short timer, which calls the registered starter picked by m_nFunction, so both
 * must be set by then. The job's end arrives as a message from the worker itself, its finished
 * signal or a check made after connecting; the first one starts a short delay, after which the
 * worker is joined and deleted and the window closes.
 */
#include "widgets/WaitingFrm.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "core/OverlayGeometry.h"
#include "widgets/FormSupport.h"
#include "widgets/WindowCompositing.h"
#include "widgets/WindowPlacement.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <exception>

TfrmWaiting* g_frmWaiting = nullptr;

namespace {
// Function-local statics let a starter be registered before any window exists, and every window
// shares it.
TfrmWaiting::WorkerStarter& closeAllStarter() {
    static TfrmWaiting::WorkerStarter starter;
    return starter;
}
TfrmWaiting::WorkerStarter& removeMaterialStarter() {
    static TfrmWaiting::WorkerStarter starter;
    return starter;
}
} // namespace

WaitingWorker::WaitingWorker(uint32_t doneMessage, QObject* parent)
    : QThread(parent), m_doneMessage(doneMessage) {}

void WaitingWorker::run() {
    try {
        Execute();
    } catch (const std::exception& e) {
        WriteLog(QStringLiteral("Waiting job failed: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        WriteLog(QStringLiteral("Waiting job failed"));
    }
    // Posted from inside run(), so the thread is still finishing when the window gets the message;
    // the receiver must wait before deleting it.
    PostMessage(g_frmWaiting, m_doneMessage);
}

TfrmWaiting::TfrmWaiting(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    m_bOpaque = !WindowSystemComposites();
    if (!m_bOpaque)
        setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    resize(ScaleSize(100), ScaleSize(100));
    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TfrmWaiting::Timer1Timer);
    TimerDraw = new QTimer(this);
    TimerDraw->setInterval(50);
    connect(TimerDraw, &QTimer::timeout, this, &TfrmWaiting::TimerDrawTimer);
    DrawFrame(0);
}

TfrmWaiting::~TfrmWaiting() {
    // Destroying a QThread that still runs aborts the program, so this blocks until the job has
    // ended.
    for (QThread* worker : {m_ThreadCloseMainFrm, m_ThreadRemoveMaterial}) {
        if (worker) {
            worker->wait();
            delete worker;
        }
    }
}

void TfrmWaiting::SetCloseAllStarter(WorkerStarter starter) {
    closeAllStarter() = std::move(starter);
}

void TfrmWaiting::SetRemoveMaterialStarter(WorkerStarter starter) {
    removeMaterialStarter() = std::move(starter);
}

void TfrmWaiting::showEvent(QShowEvent* event) {
    if (QWidget* owner = parentWidget()) {
        wp::CentreOn(this, owner);
        // Needs the centring above to have happened, since pos() selects which part of the owner
        // is copied.
        if (m_bOpaque)
            m_backdrop = owner->grab(QRect(owner->mapFromGlobal(pos()), size())).toImage();
    }
    QDialog::showEvent(event);
    m_finishing = false;
    // The starter runs from the event loop rather than inside the show event, so the close() in
    // Timer1Timer cannot happen while the window is still being shown.
    Timer1->start();
    m_nWaitIndex = 0;
    DrawFrame(0);
    TimerDraw->start();
}

void TfrmWaiting::hideEvent(QHideEvent* event) {
    TimerDraw->stop();
    QDialog::hideEvent(event);
}

void TfrmWaiting::Timer1Timer() {
    Timer1->stop();
    if (m_nFunction == 0 && closeAllStarter()) {
        m_ThreadCloseMainFrm = closeAllStarter()();
        watchWorker(m_ThreadCloseMainFrm, WM_CLOSEALLDONE);
    } else if (m_nFunction == 1 && removeMaterialStarter()) {
        m_ThreadRemoveMaterial = removeMaterialStarter()();
        watchWorker(m_ThreadRemoveMaterial, WM_REMOVEMATERIALDONE);
    } else {
        close();
    }
}

void TfrmWaiting::watchWorker(QThread* worker, uint32_t doneMessage) {
    if (!worker) {
        // Nothing was started, so nothing will report: do not wait for it.
        PostMessage(this, doneMessage);
        return;
    }
    // A worker that ends without its message still ends the wait.
    QPointer<TfrmWaiting> self(this);
    // The lambda runs on the window's thread because the window is the context object.
    connect(worker, &QThread::finished, this, [self, doneMessage] {
        if (self)
            PostMessage(self, doneMessage);
    });
    // The worker is handed over already started and may have finished before the connect, in which
    // case its signal was missed. A duplicate message does no harm, as m_finishing absorbs it.
    if (worker->isFinished())
        PostMessage(this, doneMessage);
}

bool TfrmWaiting::event(QEvent* event) {
    if (const TMessageEvent* m = AsMessage(event)) {
        if (m->msg == WM_CLOSEALLDONE || m->msg == WM_REMOVEMATERIALDONE) {
            // One job can report its end more than once; only the first report schedules
            // workerDone.
            if (!m_finishing) {
                m_finishing = true;
                QTimer::singleShot(200, this, &TfrmWaiting::workerDone);
            }
            return true;
        }
    }
    return QDialog::event(event);
}

void TfrmWaiting::workerDone() {
    for (QThread** worker : {&m_ThreadCloseMainFrm, &m_ThreadRemoveMaterial}) {
        if (*worker) {
            (*worker)->wait();
            // The pointer is cleared after the delete so that the destructor does not wait on or
            // delete the worker again.
            delete *worker;
            *worker = nullptr;
        }
    }
    close();
}

void TfrmWaiting::TimerDrawTimer() {
    m_nWaitIndex = NextWaitingFrame(m_nWaitIndex);
    DrawFrame(m_nWaitIndex);
}

void TfrmWaiting::DrawFrame(int index) {
    const QImage frame = SkinImage(WaitingFrameFile(index));
    if (frame.isNull())
        return; // a missing frame leaves the previous picture
    m_frame = frame;
    update();
}

void TfrmWaiting::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Source mode replaces the old pixels, alpha included, so the previous frame does not show
    // through the next one.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (!m_bOpaque)
        p.fillRect(rect(), Qt::transparent);
    else if (!m_backdrop.isNull())
        p.drawImage(rect(), m_backdrop);
    else
        p.fillRect(rect(), QColor(0x16, 0x13, 0x10));
    if (m_frame.isNull())
        return;
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(rect(), m_frame);
}
