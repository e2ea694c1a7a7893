#pragma once
// TToolLauncher: the one tool run at a time (g_ThreadRunSubFunction's place) with its start
// animation. The start pages and the main window hand it a program and its arguments; it tells
// them through signals when the tool is up and when it has ended, and they restore their windows.
#include "startpage/StartToolsAnimationFrm.h"
#include "startpage/ThreadRunSubFunction.h"
#include "startpage/ToolCommands.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

// The temporary file a timeline item's sound is written to before the converter starts.
extern QString g_strExtractAudioFile;
// Set by the editor's return to the start page: the page starts the screen recorder, or the
// converter (with g_strFileToConvert), as soon as it shows.
extern bool g_bRestartScreenRecord;
extern bool g_bRestartVideoConvert;

class TToolLauncher : public QObject {
    Q_OBJECT
public:
    explicit TToolLauncher(QObject* parent = nullptr);
    ~TToolLauncher() override;

    // Where the tool programs are; the program's own folder unless set.
    void SetProgramDir(const QString& dir) { m_programDir = dir; }
    QString programDir() const;
    // The full path of a tool program, empty when it is not there (the command then does nothing).
    QString ToolPath(const QString& exe) const;

    struct TRequest {
        QString exe; // a name in the program folder
        QStringList args;
        int code = 0;
        bool fromStartPage = false;
        bool showAnimation = true;
        std::function<void(std::function<void()> done)> prepare; // work before the start
    };
    // Starts the run; false when one is already on or the program is missing.
    bool Launch(TRequest request);
    bool busy() const { return m_run != nullptr; }
    TThreadRunSubFunction* current() const { return m_run; }
    TfrmStartToolsAnimation* animation() const { return m_animation; }

    // The animation's close button and the progress window's cancel.
    void CancelRun();
    void ShowStartToolsAnimation(int nType);
    void CloseStartToolsAnimation();
    // Ends our running tool at shutdown (a limited wait, then killed).
    void StopRun();

signals:
    // The user cancelled the start (work before the start stops too).
    void cancelRequested();
    void beforeRun(TThreadRunSubFunction* run);
    void toolReady(TThreadRunSubFunction* run);
    void hostCollapse(bool collapsed);
    // The tool has ended: outcome from its exit status; the run is freed after the signal.
    void afterRun(TThreadRunSubFunction* run, sp::TToolOutcome outcome);

private:
    QString m_programDir;
    TThreadRunSubFunction* m_run = nullptr;
    QPointer<TfrmStartToolsAnimation> m_animation;
};
