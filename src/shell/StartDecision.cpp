#include "shell/StartDecision.h"

#include "core/MessageTipTypes.h"
#include "core/PathNames.h"

namespace {
void askStartGuide(TStartEnv& env, TStartDecision& d) {
    QString chosen;
    d.bGoOn = env.ShowStartGuide(chosen);
    if (d.bGoOn && !chosen.isEmpty()) {
        d.strProjectFile = chosen;
        if (env.FileExists(chosen)) {
            d.bOpen = true;
            d.strOpenPath = chosen;
        }
    }
}

// Offers the draft; a refusal forgets both paths.
void offerDraft(TStartEnv& env, TStartDecision& d) {
    if (env.AskOpenDraft() == kDlgYes) {
        d.bReopen = true;
    } else {
        d.strDraftFile.clear();
        d.strProjectFile.clear();
    }
}
} // namespace

TStartDecision DecideStart(const QStringList& arguments, TStartEnv& env) {
    TStartDecision d;
    const QString first = arguments.value(0);
    if (first.toLower() == QLatin1String("/restartbycrash")) {
        d.strDraftFile = arguments.value(1);
        d.strProjectFile = arguments.value(2);
        if (!d.strDraftFile.isEmpty() && !env.FileExists(d.strDraftFile))
            d.strDraftFile.clear();
        if (!d.strProjectFile.isEmpty() && !env.FileExists(d.strProjectFile))
            d.strProjectFile.clear();
        // Nothing named survives: a draft of the drafts record is still offered (a crash
        // before the restart paths were known must not drop it); without one, a new
        // empty project.
        if (d.strDraftFile.isEmpty() && d.strProjectFile.isEmpty() &&
            !env.GetLastIsExceptExit(d.strDraftFile, d.strProjectFile)) {
            d.strDraftFile.clear();
            d.strProjectFile.clear();
            d.bGoOn = true;
            return d;
        }
        offerDraft(env, d);
        if (d.bReopen)
            d.bGoOn = true;
        else
            askStartGuide(env, d);
        return d;
    }
    if (env.TakeCrashLoopNotice())
        env.ShowCrashLoopNotice();
    // The unfinished draft is offered before anything else opens, also before a project named on
    // the command line (a file manager's start): opening another project replaces the drafts, and
    // unsaved work would go without the user ever being asked.
    if (env.GetLastIsExceptExit(d.strDraftFile, d.strProjectFile))
        offerDraft(env, d);
    if (!first.isEmpty() && env.FileExists(first) && GetFileExtUpper(first) == QLatin1String("PVE")) {
        // Opened after the restored draft (which the gate before another project then saves),
        // or at once when the draft was refused.
        d.bOpen = true;
        d.strOpenPath = first;
        d.bGoOn = true;
        return d;
    }
    if (d.bReopen)
        d.bGoOn = true;
    else
        askStartGuide(env, d);
    return d;
}

TStartDecision DecideAfterReturn(TStartEnv& env) {
    TStartDecision d;
    askStartGuide(env, d);
    return d;
}
