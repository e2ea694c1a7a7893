#pragma once
// The sound extraction of a clip or a media file, as the user sees it: a save dialog for the MP3
// (suggested in the export folder, named after the clip), then a modal progress window that runs
// TThreadConvertToAudio, shows its progress and the time left, can stop it, and ends with the
// result: the written file with "Play" and "Open folder", or the failure with the job's value.
//
//   ex::SoundSource src;
//   ex::ExtractSound(owner, ex::SoundSourceOfItem(item, src) ? &src : nullptr, exportFolder);
//
// A source without sound gets a message and no file. The job runs on its own thread; the window
// only polls it, so the editor never freezes.
#include "export/SoundExtraction.h"
#include "export/ThreadConvertToAudio.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;
class QWidget;

class AudioExtractDialog : public QDialog {
    Q_OBJECT
public:
    AudioExtractDialog(ex::SoundSource source, QString savePath, QWidget* parent = nullptr);
    ~AudioExtractDialog() override;

    // How the command ended. The first four are the window's; the last two mean no window ran.
    enum Outcome { Running = -1, Stopped = 0, Written = 1, Failed = 2, NoSound = 3, NotChosen = 4 };
    Outcome outcome() const { return m_outcome; }
    int32_t jobResult() const { return m_nResult; }
    double shownPercent() const { return m_fShown; }
    const QString& savePath() const { return m_strSavePath; }

    void TimerProgressTimer();
    void btnCancelClick();
    void btnOpenFolderClick();
    void btnPlayClick();

    // Opening a file or folder with the desktop's program; tests put a recorder in its place.
    std::function<void(const QString& path)> openPath;

    QLabel *lblTitle = nullptr, *lblTip = nullptr, *lblTimeLeft = nullptr, *lblPercent = nullptr;
    QWidget *imgPBBK = nullptr, *imgPBFill = nullptr;
    QPushButton *btnCancel = nullptr, *btnOK = nullptr, *btnPlay = nullptr, *btnOpenFolder = nullptr,
                *btnFrmClose = nullptr;
    QTimer* TimerProgress = nullptr;

signals:
    void extractionDone(int outcome);

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void startJob();
    void jobFinished();
    void setPercent(double p);

    const ex::SoundSource m_source;
    const QString m_strSavePath;
    std::unique_ptr<TThreadConvertToAudio> m_thread;
    TConvertStatus m_status = MakeConvertStatus();
    Outcome m_outcome = Running;
    int32_t m_nResult = 0;
    double m_fShown = 0;
    int64_t m_nTicks = 0;
    bool m_bStarted = false;
};

namespace ex {

struct ExtractSoundHooks {
    // The save dialog: the chosen file, empty when cancelled. Default: a file dialog.
    std::function<QString(QWidget* owner, const QString& suggested)> chooseFile;
    // A message to the user. Default: the program's message box.
    std::function<void(QWidget* owner, const QString& text)> tell;
    // Runs the progress window (modal). Default: exec().
    std::function<void(AudioExtractDialog& dialog)> run;
};

// The whole command: the "no sound" message for a null source, else the save dialog and the
// progress window. Returns the outcome (NoSound or NotChosen when no window ran).
AudioExtractDialog::Outcome ExtractSound(QWidget* owner, const SoundSource* source, const QString& folder,
                                         const ExtractSoundHooks& hooks = {});

} // namespace ex
