#pragma once
// What the deferred start-up opens: a crash draft, a project named on the command
// line, an unfinished draft, or whatever the start page chooses.
#include <QString>
#include <QStringList>

// The world the decision asks. The question and the start page are modal.
class TStartEnv {
public:
    virtual ~TStartEnv() = default;
    virtual bool FileExists(const QString& path) = 0;
    // The drafts record of a run that did not end with a normal close; false when none.
    virtual bool GetLastIsExceptExit(QString& draftFile, QString& projectFile) = 0;
    // The question "open the unfinished draft?"; answers a dialog result (6 = yes).
    virtual int AskOpenDraft() = 0;
    // The start page: true when the user went on to the editor; projectFile is the
    // project the page chose (empty for a new project).
    virtual bool ShowStartGuide(QString& projectFile) = 0;
    // True once after crash restarts were stopped (the last runs crashed); then the user
    // is told before anything else of the start-up.
    virtual bool TakeCrashLoopNotice() { return false; }
    virtual void ShowCrashLoopNotice() {}
};

struct TStartDecision {
    bool bGoOn = false;   // false: the start page was closed, the program ends
    bool bReopen = false; // reopen the draft (or the project) of an unfinished run
    bool bOpen = false;   // open strOpenPath (after the reopened draft when both are set)
    QString strOpenPath;
    QString strDraftFile; // the remembered draft and project paths afterwards
    QString strProjectFile;
};

// The first start-up. arguments are the command-line arguments without the program.
// After a crash ("/restartbycrash" "<draft>" "<project>") the draft is offered with
// the same question as an unfinished draft, never reopened unasked: a draft that
// crashes the program would otherwise crash it again on every restart. A restart whose
// paths are both gone falls back to the drafts record, so a draft is never dropped
// unasked. An ordinary start after stopped crash restarts tells the user first. An unfinished
// draft is offered on every start, also one with a project on the command line, which then
// opens after it.
TStartDecision DecideStart(const QStringList& arguments, TStartEnv& env);

// After the user came back to the start page: the start page alone decides.
TStartDecision DecideAfterReturn(TStartEnv& env);
