#pragma once
// TVoiceToTextRun: one voice-to-text run of the main window. The clip's sound is extracted to the
// run's own sound file (TThreadConvertToAudio, with a status word made for this run), then the
// recogniser program is started as our own child with the sound and result paths as separate
// arguments; its "progress N" lines feed the progress. The run owns everything it starts: Stop()
// ends the extraction thread and kills only this child; nothing outlives the run object.
// Each run has its own sound and result files, so a result left from an earlier run is never read.
#include "startpage/SpeechHandOff.h"

#include <QObject>
#include <QString>
#include <memory>

class QProcess;
class QTimer;
class TThreadConvertToAudio;

class TVoiceToTextRun : public QObject {
    Q_OBJECT
public:
    enum class TOutcome { Written, NoModel, NoSpeech, Failed, Stopped };

    // recogniser: the full path of the recognition program.
    TVoiceToTextRun(QString recogniser, QString lang, sp::TVoiceToTextFiles files, QObject* parent = nullptr);
    ~TVoiceToTextRun() override;

    // Extracts [cutStart, cutEnd) µs of source, then recognises. Reports through finished().
    void Start(const QString& source, qint64 cutStart, qint64 cutEnd);
    void Stop();
    // 0..100 over both steps.
    int Progress() const;
    const sp::TVoiceToTextFiles& files() const { return m_files; }

    // The longest each step may take.
    int extractionLimitMs = 10 * 60 * 1000;
    int recognitionLimitMs = 30 * 60 * 1000;

signals:
    void finished(TVoiceToTextRun::TOutcome outcome);

private:
    void extracted();
    // Starts the recogniser on the extracted sound; its exit status says whether the result file
    // was written.
    void RunVoiceToText();
    void end(TOutcome outcome);
    void halt();

    QString m_recogniser, m_lang;
    sp::TVoiceToTextFiles m_files;
    std::unique_ptr<TThreadConvertToAudio> m_extract;
    QProcess* m_process = nullptr;
    QTimer* m_limit = nullptr;
    int m_recognised = 0;
    bool m_ended = false;
};
