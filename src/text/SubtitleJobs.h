#pragma once
// The two long subtitle jobs behind a modal progress window with a cancel button: importing a
// subtitle file (TThreadLoadSRT reads and parses it; each cue becomes a subtitle on the GUI
// thread, one per event-loop turn, so the window paints and the cancel button answers) and
// applying one subtitle's style to all others (TThreadApplyToAllSubtitle renders the new
// pictures; every change of items and captions is handed to the GUI thread).
#include "core/UIStructAndFunction.h"
#include "text/SrtCues.h"
#include "timeline/TimelineTextInfo.h"

#include <QDialog>
#include <QThread>
#include <atomic>
#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TImageVideo;

// The modal progress window both jobs show (bar, percent, tip, cancel).
class TSubtitleProgressFrm : public QDialog {
    Q_OBJECT
public:
    TSubtitleProgressFrm(QWidget* parent, const QString& title, const QString& cancel);
    // Percent above 100 shows 100; "%.1f%" when fraction, else whole.
    void SetPbPosition(double percent, bool fraction = false);
    void SetTip(const QString& tip);
    QString Tip() const;
    bool CancelRequested() const { return m_cancel; }
    double Percent() const { return m_percent; }
signals:
    void cancelled();

protected:
    void reject() override; // Escape and the close box cancel too
    QLabel *lblTitle = nullptr, *lblTip = nullptr, *lblPercent = nullptr;
    QProgressBar* pb = nullptr;
    QPushButton* btnCancel = nullptr;
    bool m_cancel = false;
    double m_percent = 0;
};

// The progress window of applying the current subtitle's style to all the others.
class TfrmApplyStyleToAllSubtitle : public TSubtitleProgressFrm {
    Q_OBJECT
public:
    TfrmApplyStyleToAllSubtitle(QWidget* parent, const QString& title, const QString& cancel);
};

// Reads and parses a subtitle file off the GUI thread; Stop ends the reading within moments
// (the result is then Stopped and no cue is kept).
class TThreadLoadSRT : public QThread {
    Q_OBJECT
public:
    explicit TThreadLoadSRT(const QString& file, QList<QByteArray> codePages = SubtitleCodePages(QString()),
                            QObject* parent = nullptr, QList<QByteArray> ownPages = {},
                            QList<QByteArray> localePages = {}, QByteArray forced = {})
        : QThread(parent), m_file(file), m_codePages(std::move(codePages)), m_ownPages(std::move(ownPages)),
          m_localePages(std::move(localePages)), m_forced(std::move(forced)) {}
    void Stop() { m_stop = true; }
    SrtReadResult Result() const { return m_result; }
    const QList<TSRTSubtitleInfo>& Cues() const { return m_cues; }
    const SrtOddCues& Odd() const { return m_odd; }
    // The code pages tried when the text could not be read.
    const QList<QByteArray>& Tried() const { return m_tried; }
    // How the text was read: a guess with its readings, lines of mixed encodings.
    const SubtitleDecoding& Decoding() const { return m_decoding; }

protected:
    void run() override {
        SrtReadOptions options;
        options.codePages = m_codePages;
        options.ownPages = m_ownPages;
        options.localePages = m_localePages;
        options.forced = m_forced;
        options.decoding = &m_decoding;
        options.stop = &m_stop;
        options.tried = &m_tried;
        m_result = ReadSrtFile(m_file, m_cues, &m_odd, options);
    }

private:
    QString m_file;
    QList<QByteArray> m_codePages, m_ownPages, m_localePages;
    QByteArray m_forced;
    SubtitleDecoding m_decoding;
    std::atomic<bool> m_stop{false};
    SrtReadResult m_result = SrtReadResult::Missing;
    QList<TSRTSubtitleInfo> m_cues;
    SrtOddCues m_odd;
    QList<QByteArray> m_tried;
};

// The import window: set the file, the timeline start and what to do with the cues, then exec().
class TfrmLoadSRT : public TSubtitleProgressFrm {
    Q_OBJECT
public:
    // Answers false once a stop is asked; done cues of the file are in.
    using Progress = std::function<bool(int done)>;
    struct Hooks {
        // Before the first cue: false when there is no place for subtitles (nothing imported).
        std::function<bool()> begin;
        // Every cue at once (one undo step), the file's time 0 at startTimeLine (µs); progress is
        // called now and then. Returns how many subtitles were made and the last one's end (µs).
        std::function<int(const QList<TSRTSubtitleInfo>& cues, int64_t startTimeLine,
                          const Progress& progress, int64_t& lastEnd)>
            importCues;
        // After the cues (also after a cancel), when any was made.
        std::function<void(int made, int64_t lastEnd)> finish;
    };
    TfrmLoadSRT(QWidget* parent, const QString& title, const QString& cancel, Hooks hooks);
    ~TfrmLoadSRT() override;

    QString m_strSRTFile;
    int64_t m_nStartTimeLine = 0; // µs where the file's time 0 lands
    // The tip shown while the cues come in; a "%s" in it takes the words of the cue in hand.
    QString m_strTip;
    int m_nDelayMs = 500; // the window shows this long before the job starts
    // The code pages tried after the detector's answer for a file without byte-order mark.
    QList<QByteArray> m_codePages = SubtitleCodePages(QString());
    // Read first when the detector is unsure of a short text; those of the locale give no guess.
    QList<QByteArray> m_ownCodePages, m_localeCodePages;
    // The window that asks for the encoding when the words are a guess: title, text, buttons.
    QString m_strPickTitle, m_strPickInfo, m_strPickOK, m_strPickCancel;

    // -1 imported, 0 not; ReadResult() says why when nothing was imported.
    int Ret() const { return m_nRet; }
    SrtReadResult ReadResult() const { return m_readResult; }
    // What reading changed in the cues or left out of them.
    const SrtOddCues& Odd() const { return m_odd; }
    // Undecodable: the code pages tried, in turn.
    const QList<QByteArray>& Tried() const { return m_tried; }
    int Made() const { return m_made; }
    // How the file's text was read (the code page the user picked when asked).
    const SubtitleDecoding& Decoding() const { return m_decoding; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void startReading(const QByteArray& forced);
    void parsed();
    bool progress(int done);
    void done();
    Hooks m_hooks;
    TThreadLoadSRT* m_thread = nullptr;
    QList<TSRTSubtitleInfo> m_cues;
    SrtOddCues m_odd;
    QList<QByteArray> m_tried;
    SubtitleDecoding m_decoding;
    int m_made = 0, m_nRet = 0;
    int64_t m_lastEnd = 0;
    SrtReadResult m_readResult = SrtReadResult::Missing;
    bool m_started = false;
};

// Asks which encoding a subtitle file is in when its words are a guess: the encodings that read
// it plainly in a list, the first lines of the one chosen below it. Picked() after exec().
class TfrmSubtitleEncoding : public QDialog {
    Q_OBJECT
public:
    TfrmSubtitleEncoding(QWidget* parent, const QString& title, const QString& info, const QString& ok,
                         const QString& cancel, const QList<SubtitleReading>& readings);
    QByteArray Picked() const;
    // The first words of a reading: its first cues' words, or its first lines when none reads.
    static QString Preview(const QString& text);

    QComboBox* cmbEncoding = nullptr;
    QPlainTextEdit* memPreview = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr;

private:
    QList<SubtitleReading> m_readings;
};

// One subtitle's new look, worked out by the apply-to-all worker.
struct SubtitleRestyle {
    TImageVideo* item = nullptr;
    TTextInfo text; // text 0 with the template, its own words, new pictures and rectangle
};

// Renders the new pictures of every other subtitle of the source's track. Items are read at
// the start (on the GUI thread) and never touched by the worker; each result goes to apply on
// the GUI thread, in track order, until a stop is asked.
class TThreadApplyToAllSubtitle : public QThread {
    Q_OBJECT
public:
    struct Job {
        TImageVideo* source = nullptr;
        QList<TImageVideo*> items; // the track's items in list order (the source among them)
        QSize windowSize;          // the player's size: the small pictures
        QSize fullSize;            // the full-frame pictures
        QString folder;            // where pictures go
    };
    explicit TThreadApplyToAllSubtitle(const Job& job, QObject* parent = nullptr);
    void Stop() { m_stop = true; }
    // The restyle of one text record (pure; any thread): template with the old words, kind and
    // index; rectangle scaled with the font size and centred on (cx, cy).
    static TTextInfo Restyled(const TTextInfo& old, const RD_VE_TEXT_PARAM& templ, int32_t animation,
                              int32_t angle, double cx, double cy, double sourceFontSize);
signals:
    // Queued to the GUI thread.
    void itemDone(const SubtitleRestyle& change, double percent, const QString& words);
    void finishedAll();

protected:
    void run() override;

private:
    struct Input {
        TImageVideo* item;
        TTextInfo text0;
        bool skip;
    };
    QList<Input> m_inputs;
    RD_VE_TEXT_PARAM m_template{};
    int32_t m_animation = 0, m_angle = 0;
    double m_cx = 0.5, m_cy = 0.9;
    Job m_job;
    std::atomic<bool> m_stop{false};
};

Q_DECLARE_METATYPE(SubtitleRestyle)
