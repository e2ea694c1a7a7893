#pragma once
// Making the reversed copy of a clip's file: ThreadReverseConvert runs the engine's reverse
// encoder; TfrmReverseConvert is the modal progress window that starts it, shows its progress,
// cancels it and closes with the result once the thread has ended.
//
// Stop and close never race: Stop, GetProgress and the thread's closing of the engine job all
// take one lock, so the job is never stopped or asked after it was closed; the window learns the
// result from a queued signal sent after the job was closed, and waits for the thread before
// freeing it.
#include <QDialog>
#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace eb {
class ReverseEncodeJob;
}

namespace ce {

class ThreadReverseConvert final : public QThread {
    Q_OBJECT
public:
    ThreadReverseConvert(const QString& strSourceFile, const QString& strOutputFile,
                         QObject* parent = nullptr);
    ~ThreadReverseConvert() override; // waits for the thread

    // Marks the thread stopped and stops the engine job when one runs.
    void Stop();
    // The job's progress in percent; 0 without a job.
    double GetProgress();
    bool IsStopped() const { return m_stopped.load(); }

signals:
    // Sent once, after the job was closed: 1 done, 0 failed or cancelled (the output deleted).
    void done(int result);

protected:
    void run() override; // Execute

private:
    bool step(bool done);
    void closeJob();

    QString FstrSourceFile, FstrOutputFile;
    QMutex m_lock; // guards m_job against Stop and GetProgress
    std::unique_ptr<eb::ReverseEncodeJob> m_job;
    std::atomic<bool> m_stopped{false};
};

class TfrmReverseConvert final : public QDialog {
    Q_OBJECT
public:
    // Takes the thread (created, not started); texts from section "frmReverseConvert".
    TfrmReverseConvert(ThreadReverseConvert* thread, QWidget* owner);
    ~TfrmReverseConvert() override;

    int m_nRet = 0; // 1 done, 0 failed or cancelled

    // SetPbPosition: values above 100 count as 100.
    void SetPbPosition(double nPos);
    QPushButton* cancelButton() const { return btnCancel; }
    QProgressBar* progressBar() const { return m_bar; }
    QString percentText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override; // the skin's progress-window picture
    void reject() override;                       // Escape and the window's close cancel like the button

private:
    void threadDone(int result);

    ThreadReverseConvert* m_thread;
    QLabel* lblTitle = nullptr;
    QLabel* lblTip = nullptr;
    QProgressBar* m_bar = nullptr;
    QLabel* lblPercent = nullptr;
    QPushButton* btnCancel = nullptr;
    QTimer* TimerStart = nullptr;
    QTimer* TimerProgress = nullptr;
    bool m_finished = false;
};

// Makes the reversed copy of source at output behind the modal window; returns m_nRet. A result
// other than 1 leaves no file at output.
int RunReverseConversion(const QString& source, const QString& output, QWidget* owner);

} // namespace ce
