/*
 * Runs a reverse encode on a worker thread behind a modal progress window. RunReverseConversion
 * owns both; the window starts the thread shortly after it is shown and polls its progress by
 * timer. Cancelling only asks the thread to stop: the window closes when the thread's done signal
 * reaches threadDone, so success, failure and cancel end on one path. The engine job is shared
 * between the two threads under m_lock, while the stop flag is atomic and is never cleared, so a
 * thread object serves one conversion.
 */
#include "clipedit/ReverseConvertFrm.h"

#include "clipedit/EqPresets.h"
#include "core/DpiScale.h"
#include "core/Log.h"
#include "engine/ReverseEncodeJob.h"
#include "widgets/FormSupport.h"
#include "widgets/TextMeasure.h"
#include "widgets/WindowPlacement.h"

#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace ce {

ThreadReverseConvert::ThreadReverseConvert(const QString& strSourceFile, const QString& strOutputFile,
                                           QObject* parent)
    : QThread(parent), FstrSourceFile(strSourceFile), FstrOutputFile(strOutputFile) {}

// A QThread must not be destroyed while it runs, and run uses the members freed after this body.
ThreadReverseConvert::~ThreadReverseConvert() {
    Stop();
    wait();
}

void ThreadReverseConvert::Stop() {
    // The flag is set before the lock is taken. Either this call finds the job and stops it, or
    // run sees the flag after storing the job. Later calls return at once.
    if (m_stopped.exchange(true))
        return;
    QMutexLocker guard(&m_lock);
    if (m_job)
        m_job->Stop();
}

double ThreadReverseConvert::GetProgress() {
    QMutexLocker guard(&m_lock);
    return m_job ? m_job->Progress() : 0.0;
}

// A stage counts only if no stop came in the meantime, and the && chain in run then skips the
// rest. Even an encode that succeeded is reported as 0 if Stop was called before this check.
bool ThreadReverseConvert::step(bool done) {
    return done && !m_stopped.load();
}

// Under the lock, Stop and GetProgress either finish with a live job or find none.
void ThreadReverseConvert::closeJob() {
    QMutexLocker guard(&m_lock);
    m_job.reset();
}

void ThreadReverseConvert::run() {
    bool ok = false;
    if (!m_stopped.load()) {
        std::unique_ptr<eb::ReverseEncodeJob> made = eb::ReverseEncodeJob::Create();
        // The encode works through this plain pointer without the lock; holding the lock that long
        // would block Stop and GetProgress until the end.
        eb::ReverseEncodeJob* job = made.get();
        {
            QMutexLocker guard(&m_lock);
            m_job = std::move(made);
        }
        // A Stop between the creation and the lock above found no job: it is seen here. The job
        // stays until closeJob below, which is the only one to free it.
        if (job && !m_stopped.load())
            ok = step(job->SetInput(FstrSourceFile)) && step(job->SetOutput(FstrOutputFile)) &&
                 step(job->SetThreads(std::max(1, QThread::idealThreadCount()))) && step(job->Encode());
    }
    closeJob();
    // On failure or cancel, whatever stands at the output path goes, including a file that was
    // there before the run.
    if (!ok && QFile::exists(FstrOutputFile))
        QFile::remove(FstrOutputFile);
    emit done(ok ? 1 : 0);
}

TfrmReverseConvert::TfrmReverseConvert(ThreadReverseConvert* thread, QWidget* owner)
    : QDialog(owner), m_thread(thread) {
    setObjectName(QStringLiteral("frmReverseConvert"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    // The look of the program's other progress windows (the import's): the skin's picture under
    // light text, a blue bar on a dark groove, rounded corners.
    setStyleSheet(
        QStringLiteral(
            "QLabel{color:#C5C9D2;} QPushButton{color:#C5C9D2;background:#2A2C33;border:1px solid #3A3D46;"
            "border-radius:4px;padding:4px 16px;} QPushButton:hover{background:#363943;}"
            "QProgressBar{background:#3A3D46;border:none;border-radius:%1px;}"
            "QProgressBar::chunk{background:#3D8BFF;border-radius:%1px;}")
            .arg(ScaleByDpi(6)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ScaleByDpi(30), ScaleByDpi(14), ScaleByDpi(30), ScaleByDpi(20));
    lblTitle = new QLabel(LangText("frmReverseConvert", "lblTitle", "Reverse"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTip = new QLabel(LangText("frmReverseConvert", "lblTip", "Making the reversed clip…"), this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("imgPBBK"));
    // Tenths of a percent, to match the one decimal of the label.
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    lblPercent = new QLabel(this);
    lblPercent->setObjectName(QStringLiteral("lblPercent"));
    btnCancel = new QPushButton(LangText("frmReverseConvert", "btnCancel", "Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lblTitle->setFont(YaHeiFont(ScaleByDpi(14), true));
    lblTip->setFont(YaHeiFont(ScaleByDpi(12)));
    lblPercent->setFont(YaHeiFont(ScaleByDpi(12)));
    btnCancel->setFont(YaHeiFont(ScaleByDpi(12)));
    m_bar->setFixedHeight(ScaleByDpi(12));
    for (QWidget* w : std::initializer_list<QWidget*>{lblTitle, lblTip, m_bar, lblPercent})
        layout->addWidget(w);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    resize(ScaleByDpi(560), ScaleByDpi(240));
    SetRoundWindowRegion(this, 5);
    SetPbPosition(0);

    TimerStart = new QTimer(this);
    TimerStart->setSingleShot(true);
    TimerStart->setInterval(200);
    TimerProgress = new QTimer(this);
    TimerProgress->setInterval(500);
    connect(TimerStart, &QTimer::timeout, this, [this] {
        // A cancel during the 200 ms wait does not prevent the start: the thread then skips the
        // encode and sends done(0), which is what closes the window.
        if (m_thread && !m_thread->isRunning() && !m_finished)
            m_thread->start();
        TimerProgress->start();
    });
    connect(TimerProgress, &QTimer::timeout, this, [this] {
        if (m_thread)
            SetPbPosition(m_thread->GetProgress());
    });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (m_thread)
            m_thread->Stop(); // the window stays until the thread reports
        btnCancel->setEnabled(false);
    });
    // The signal is sent from the worker thread; the queued connection runs threadDone in the
    // window's thread, where widgets may be touched.
    if (m_thread)
        connect(m_thread, &ThreadReverseConvert::done, this, &TfrmReverseConvert::threadDone,
                Qt::QueuedConnection);
}

// The thread is borrowed, so it is stopped and waited for here but not deleted.
TfrmReverseConvert::~TfrmReverseConvert() {
    if (m_thread) {
        m_thread->Stop();
        m_thread->wait();
    }
}

void TfrmReverseConvert::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    wp::CentreOnOwner(this, parentWidget());
    // A show event can come again, for example after the window was minimised; the checks keep a
    // running or finished conversion from being started anew.
    if (!m_finished && !TimerStart->isActive() && !TimerProgress->isActive())
        TimerStart->start();
}

void TfrmReverseConvert::paintEvent(QPaintEvent*) {
    PaintRoundedSkin(this, QStringLiteral("ConvertBK.png"), 0, QColor(0x1B, 0x1C, 0x21));
}

void TfrmReverseConvert::reject() {
    if (m_finished) {
        QDialog::reject();
        return;
    }
    // Before the result is known, closing is only a request to cancel. Once the button is
    // disabled, click does nothing, so repeated Escapes are harmless.
    btnCancel->click();
}

// The bar cuts off and the label rounds: 37.46 sets the bar to 374 and the text to 37.5%.
void TfrmReverseConvert::SetPbPosition(double nPos) {
    const double v = std::clamp(nPos, 0.0, 100.0);
    m_bar->setValue(int(v * 10));
    lblPercent->setText(QString::asprintf("%.1f", v) + QLatin1Char('%'));
}

QString TfrmReverseConvert::percentText() const {
    return lblPercent->text();
}

void TfrmReverseConvert::threadDone(int result) {
    if (m_finished)
        return;
    // Set before the closing below, so reject may now really close the window and showEvent no
    // longer starts the timer.
    m_finished = true;
    TimerStart->stop();
    TimerProgress->stop();
    m_nRet = result;
    SetPbPosition(result == 1 ? 100 : 0);
    if (m_thread)
        m_thread->wait(); // the thread has ended its work; wait for it to finish before closing
    // This is QDialog::done, which ends exec, not the thread's signal of the same name.
    done(result == 1 ? QDialog::Accepted : QDialog::Rejected);
}

int RunReverseConversion(const QString& source, const QString& output, QWidget* owner) {
    // Declared before the window, so it outlives it: the window's destructor still calls Stop and
    // wait on it.
    ThreadReverseConvert thread(source, output);
    int ret = 0;
    {
        TfrmReverseConvert frm(&thread, owner);
        frm.exec();
        ret = frm.m_nRet;
    }
    // The window's destructor has waited for the thread, so nothing in run can still be writing
    // the file. This also covers a window closed without a result, where ret is still 0.
    if (ret != 1 && QFile::exists(output))
        QFile::remove(output);
    return ret;
}

} // namespace ce
