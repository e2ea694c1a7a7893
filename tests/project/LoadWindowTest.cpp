// The load progress window in its three modes, and the information panel's rows.
#include "project/LoadProjectFrm.h"
#include "project/ProjectInfoPanel.h"
#include "support/QtTestApp.h"

#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace LoadWindowTest_cpp {

// The arguments are the position, the bar's width and the width of an end cap. A position of 150
// is held to 100 and one of -3 to 0, so the filled part stays within the bar.
TEST(LoadWindow, ProgressBarPieces) {
    const pj::ProgressBarPieces over = pj::LayoutProgressBar(150, 500, 6);
    EXPECT_EQ(over.percent, 100);
    EXPECT_EQ(over.filled, 500);
    const pj::ProgressBarPieces half = pj::LayoutProgressBar(50, 500, 6);
    EXPECT_EQ(half.filled, 250);
    EXPECT_TRUE(half.rightCapShown);
    // Half of 500 is 250, and the two caps of 6 leave 238 for the middle piece.
    EXPECT_EQ(half.middleWidth, 250 - 12);
    // One percent of 400 is 4 pixels, less than one cap of 6: the left cap is cut to 4, and
    // neither the middle nor the right cap has room.
    const pj::ProgressBarPieces tiny = pj::LayoutProgressBar(1, 400, 6);
    EXPECT_EQ(tiny.filled, 4);
    EXPECT_FALSE(tiny.rightCapShown);
    EXPECT_EQ(tiny.middleWidth, 0);
    EXPECT_EQ(tiny.leftCap, 4);
    EXPECT_EQ(pj::LayoutProgressBar(-3, 400, 6).percent, 0);
}

TEST(LoadWindow, ToolProgressCreepsToNinetyFiveInNineteenTicks) {
    int p = 0, ticks = 0;
    bool stop = false;
    while (!stop) {
        p = pj::NextToolProgress(p, &stop);
        ++ticks;
        // Ends the test if the stop flag is never set, where the loop would otherwise run forever.
        ASSERT_LE(ticks, 100);
    }
    EXPECT_EQ(p, 95);
    EXPECT_EQ(ticks, 19);
}

TEST(LoadWindow, ModeZeroStartsTheLoadAndCancelOnlyAsks) {
    EnsureTestApp();
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TfrmLoadProject w(&owner, TfrmLoadProject::LoadProjectFile);
    int started = 0, cancelled = 0;
    w.startLoad = [&] { ++started; };
    w.cancelLoad = [&] { ++cancelled; };
    EXPECT_FALSE(w.btnFrmClose->isVisibleTo(&w)) << "no close button while a project loads";
    w.show();
    // The load starts from the event loop after the window is shown, so the test has to let events
    // run before it can count the call. Both callbacks are set before show for the same reason.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started == 1; }, 3000));
    w.SetPbPosition(150);
    EXPECT_EQ(w.lblPercent->text(), "100%");
    w.SetPbPosition(37);
    EXPECT_EQ(w.lblPercent->text(), "37%");
    w.btnCancel->click();
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(w.isVisible()) << "the loader closes the window";
    // Calling reject only repeats the cancel request and leaves the window open; accept is what
    // closes it below.
    w.reject(); // Escape: the same request
    EXPECT_EQ(cancelled, 2);
    EXPECT_TRUE(w.isVisible());
    w.accept();
    EXPECT_FALSE(w.isVisible());
}

TEST(LoadWindow, ToolModesCreepAndCancelCloses) {
    EnsureTestApp();
    for (int mode : {TfrmLoadProject::TextToVoice, TfrmLoadProject::TextToVideo}) {
        TfrmLoadProject w(nullptr, mode);
        int cancelled = 0;
        w.cancelRun = [&] { ++cancelled; };
        EXPECT_TRUE(w.btnFrmClose->isVisibleTo(&w));
        w.show();
        // The wait runs the event loop, which the timer needs in order to tick. The position rests
        // at 95 with the timer stopped.
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.m_nPbPosition == 95; }, 5000));
        EXPECT_FALSE(w.TimerLoadTextToVoice->isActive());
        EXPECT_EQ(w.lblPercent->text(), "95%");
        // Unlike the project mode, one click here both reports the cancel and closes the window.
        w.btnFrmClose->click();
        EXPECT_EQ(cancelled, 1);
        EXPECT_TRUE(w.m_bCancelLoad);
        EXPECT_FALSE(w.isVisible());
    }
}

TEST(ProjectInfo, FrameRateAndSizeTexts) {
    EXPECT_EQ(pj::FrameRateText(25.0f), "25");
    EXPECT_EQ(pj::FrameRateText(30.0f), "30");
    // The float nearest 29.97 is widened to a double and shown with 15 significant digits, so its
    // rounding error is part of the expected text.
    EXPECT_EQ(pj::FrameRateText(29.97f), "29.9699993133545");
    EXPECT_EQ(pj::FrameSizeText(1080, 1920), "1080x1920");
    // A default-constructed QLocale takes the current default, which is put back below so that
    // later tests do not run with German number formats.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(pj::FrameRateText(23.976f), "23.9759998321533") << "a '.' whatever the locale";
    QLocale::setDefault(before);
    EXPECT_EQ(pj::SavePathLabelHeight(100, 200), 18);
    // A text 450 wide in a label 200 wide needs three lines of 18, which is 54; a width of 100
    // fits on one.
    EXPECT_EQ(pj::SavePathLabelHeight(450, 200), 54);
}

TEST(ProjectInfo, PanelShowsTheProjectOrTheNoNameText) {
    EnsureTestApp();
    TProjectInfoPanel panel(nullptr);
    panel.resize(360, 400);
    // With a project path given, the name and folder come from it and the other two arguments go
    // unused; with an empty path those two are shown instead.
    panel.ShowProject("/home/u/Videos/Trip.pve", "Untitled", "/ignored/");
    EXPECT_EQ(panel.lbl_ProjectName->text(), "Trip");
    EXPECT_EQ(panel.lbl_ProjectSavePath->text(), "/home/u/Videos/");
    panel.ShowProject(QString(), "Untitled", "/home/u/Desktop/Vantelo/");
    EXPECT_EQ(panel.lbl_ProjectName->text(), "Untitled");
    EXPECT_EQ(panel.lbl_ProjectSavePath->text(), "/home/u/Desktop/Vantelo/");
    panel.SetProjectRatioAndFPS(1080, 1920, 30);
    EXPECT_EQ(panel.lbl_ProjectRatio->text(), "1080x1920");
    EXPECT_EQ(panel.lbl_ProjectFPS->text(), "30");
    EXPECT_GT(panel.lbl_AspectTip->y(), panel.lbl_ProjectSavePath->y());
    EXPECT_GT(panel.lbl_FpsTip->y(), panel.lbl_RatioTip->y());
}

} // namespace LoadWindowTest_cpp
