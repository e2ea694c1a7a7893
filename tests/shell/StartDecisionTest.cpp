/*
 * Checks the start-up choice that DecideStart and DecideAfterReturn make, using a scripted
 * environment in place of real dialogs and files. Each test fills the fields of a FakeEnv, passes
 * it with a list of arguments, then reads two things: the returned TStartDecision and the traces
 * the fake kept of what was asked or shown. The counters and the event list accumulate over the
 * life of a FakeEnv, so each scenario starts from a fresh one.
 */
#include "shell/StartDecision.h"
#include "core/MessageTipTypes.h"

#include <QSet>
#include <gtest/gtest.h>
#include <utility>

namespace StartDecisionTest_cpp {

namespace {
struct FakeEnv : TStartEnv {
    QSet<QString> files;
    // While this is false no unfinished draft is on record, whatever the two paths below hold.
    bool recordFound = false;
    QString recordDraft, recordProject;
    int answer = kDlgNo;
    bool startGuideGoesOn = true;
    QString startGuideProject;
    int asked = 0;
    int startGuideShown = 0;
    bool crashLoopNotice = false;
    QStringList events; // notice, question and start page in the order they came

    bool FileExists(const QString& path) override { return files.contains(path); }
    // Both outputs are overwritten even when the result is false, so a caller's earlier paths do
    // not survive the call.
    bool GetLastIsExceptExit(QString& d, QString& p) override {
        d = recordDraft;
        p = recordProject;
        return recordFound;
    }
    int AskOpenDraft() override {
        ++asked;
        events << "question";
        return answer;
    }
    // Reading the notice also clears it, so a second call on the same environment returns false.
    bool TakeCrashLoopNotice() override { return std::exchange(crashLoopNotice, false); }
    void ShowCrashLoopNotice() override { events << "crash notice"; }
    // The project is handed over even when the result is false; with the defaults the page goes on
    // and names no project.
    bool ShowStartGuide(QString& project) override {
        ++startGuideShown;
        events << "start page";
        project = startGuideProject;
        return startGuideGoesOn;
    }
};
} // namespace

TEST(StartDecision, CrashRestartOffersTheDraftAndNeverReopensUnasked) {
    FakeEnv env;
    env.files = {"/c/draft.pve"};
    env.answer = kDlgYes;
    // Only the draft is in the file set, so the question is still asked for it while the missing
    // project path comes back empty. The switch is matched without regard to case: the later calls
    // spell it in lower case.
    TStartDecision d = DecideStart({"/RestartByCrash", "/c/draft.pve", "/c/gone.pve"}, env);
    EXPECT_EQ(env.asked, 1);
    EXPECT_TRUE(d.bGoOn);
    EXPECT_TRUE(d.bReopen);
    EXPECT_EQ(d.strDraftFile, "/c/draft.pve");
    EXPECT_EQ(d.strProjectFile, "") << "a path that does not exist is emptied";
    EXPECT_EQ(env.startGuideShown, 0);

    // Declined: both paths forgotten, the start page decides.
    FakeEnv no;
    no.files = {"/c/draft.pve", "/c/p.pve"};
    no.answer = kDlgNo;
    d = DecideStart({"/restartbycrash", "/c/draft.pve", "/c/p.pve"}, no);
    EXPECT_FALSE(d.bReopen);
    EXPECT_TRUE(d.strDraftFile.isEmpty());
    EXPECT_TRUE(d.strProjectFile.isEmpty());
    EXPECT_EQ(no.startGuideShown, 1);
    EXPECT_TRUE(d.bGoOn);

    // Nothing left to restore: straight to a new empty project, no question.
    FakeEnv none;
    // Neither path exists and no draft is on record, so there is nothing to ask about.
    d = DecideStart({"/restartbycrash", "/c/a.pve", "/c/b.pve"}, none);
    EXPECT_TRUE(d.bGoOn);
    EXPECT_FALSE(d.bReopen);
    EXPECT_FALSE(d.bOpen);
    EXPECT_EQ(none.asked, 0);
    EXPECT_EQ(none.startGuideShown, 0);
}

TEST(StartDecision, ProjectOnTheCommandLine) {
    // An argument opens only if it exists and ends in .pve in any letter case: Film.PvE opens,
    // while an existing clip.mp4, a missing Film.pve and an empty argument all lead to the start
    // page.
    struct Case {
        const char* arg;
        bool exists;
        bool open;
    } cases[] = {
        {"/p/Film.pve", true, true},  {"/p/Film.PvE", true, true}, {"/p/Film.pve", false, false},
        {"/p/clip.mp4", true, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        FakeEnv env;
        if (c.exists)
            env.files.insert(c.arg);
        const TStartDecision d = DecideStart({c.arg}, env);
        EXPECT_EQ(d.bOpen, c.open) << c.arg;
        EXPECT_TRUE(d.bGoOn) << c.arg;
        EXPECT_EQ(env.startGuideShown, c.open ? 0 : 1) << c.arg;
        if (c.open) {
            EXPECT_EQ(d.strOpenPath, c.arg);
        }
    }
}

TEST(StartDecision, UnfinishedDraftAndStartPage) {
    FakeEnv yes;
    // The file set stays empty, so a draft taken from the record is reopened without FileExists
    // having to confirm it.
    yes.recordFound = true;
    yes.recordDraft = "/cfg/Draft/d.pve";
    yes.answer = kDlgYes;
    TStartDecision d = DecideStart({}, yes);
    EXPECT_TRUE(d.bReopen);
    EXPECT_TRUE(d.bGoOn);
    EXPECT_EQ(d.strDraftFile, "/cfg/Draft/d.pve");
    EXPECT_EQ(yes.startGuideShown, 0);

    FakeEnv closed;
    closed.recordFound = true;
    closed.recordDraft = "/cfg/Draft/d.pve";
    closed.recordProject = "/p/x.pve";
    // Cancel counts as a refusal: both recorded paths are dropped and the start page is shown,
    // whose false result then becomes bGoOn.
    closed.answer = kDlgCancel;
    closed.startGuideGoesOn = false;
    d = DecideStart({}, closed);
    EXPECT_FALSE(d.bGoOn) << "closing the start page ends the program";
    EXPECT_TRUE(d.strDraftFile.isEmpty());
    EXPECT_TRUE(d.strProjectFile.isEmpty());

    FakeEnv chosen;
    chosen.files = {"/p/chosen.pve"};
    // With no draft on record the question is skipped, and the project picked on the start page
    // becomes the path to open.
    chosen.startGuideProject = "/p/chosen.pve";
    d = DecideStart({}, chosen);
    EXPECT_EQ(chosen.asked, 0);
    EXPECT_TRUE(d.bOpen);
    EXPECT_EQ(d.strOpenPath, "/p/chosen.pve");

    FakeEnv again;
    d = DecideAfterReturn(again);
    EXPECT_TRUE(d.bGoOn);
    EXPECT_FALSE(d.bOpen);
    EXPECT_EQ(again.asked, 0);
}

// A start with a project on the command line (a file manager's) after a run that did not end
// normally offers the unfinished draft first; the named project opens after the restored draft,
// or at once when the draft is refused. The start page never shows.
TEST(StartDecision, AProjectOnTheCommandLineWaitsForTheUnfinishedDraftsQuestion) {
    for (const int answer : {kDlgYes, kDlgNo}) {
        SCOPED_TRACE(answer);
        FakeEnv env;
        env.files = {"/p/other.pve"};
        env.recordFound = true;
        env.recordDraft = "/cfg/Draft/A_20240301_091502.pve";
        env.recordProject = "/p/A.pve";
        env.answer = answer;
        const TStartDecision d = DecideStart({"/p/other.pve"}, env);
        // Comparing the whole list also proves that neither the crash notice nor the start page
        // appeared.
        EXPECT_EQ(env.events, (QStringList{"question"}));
        EXPECT_TRUE(d.bGoOn);
        EXPECT_TRUE(d.bOpen);
        EXPECT_EQ(d.strOpenPath, "/p/other.pve");
        EXPECT_EQ(d.bReopen, answer == kDlgYes);
        // Accepting sets bReopen and bOpen together, with the draft and the named project in
        // separate fields; refusing empties only the recorded pair.
        EXPECT_EQ(d.strDraftFile, answer == kDlgYes ? env.recordDraft : QString());
        EXPECT_EQ(d.strProjectFile, answer == kDlgYes ? env.recordProject : QString());
    }
}

// A restart whose named files are gone still offers the draft of the drafts record.
TEST(StartDecision, CrashRestartWithoutPathsStillOffersTheRecordedDraft) {
    FakeEnv env;
    env.recordFound = true;
    env.recordDraft = "/c/draft.pve";
    env.answer = kDlgYes;
    // Two empty paths make the decision fall back on the record, which is what separates this case
    // from the restart that asks nothing.
    const TStartDecision d = DecideStart({"/restartbycrash", "", ""}, env);
    EXPECT_EQ(env.asked, 1);
    EXPECT_TRUE(d.bReopen);
    EXPECT_TRUE(d.bGoOn);
    EXPECT_EQ(d.strDraftFile, "/c/draft.pve");
}

// After the crash restarts were stopped, the next ordinary start says so, then offers the draft.
TEST(StartDecision, StoppedCrashRestartsAreToldBeforeTheDraftIsOffered) {
    FakeEnv env;
    env.crashLoopNotice = true;
    env.recordFound = true;
    env.recordDraft = "/c/draft.pve";
    env.answer = kDlgNo;
    DecideStart({}, env);
    // The order matters here, not just the set: the start page comes last because the draft was
    // refused.
    EXPECT_EQ(env.events, (QStringList{"crash notice", "question", "start page"}));

    FakeEnv withProject;
    withProject.crashLoopNotice = true;
    withProject.files = {"/p/film.pve"};
    // No draft is on record, so the notice is the only event before the project opens.
    EXPECT_TRUE(DecideStart({"/p/film.pve"}, withProject).bOpen);
    EXPECT_EQ(withProject.events, (QStringList{"crash notice"}));
}

} // namespace StartDecisionTest_cpp
