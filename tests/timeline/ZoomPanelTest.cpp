/*
 * Runs the zoom panel against a real timeline view inside a shown host widget and checks that
 * three things stay in step: the view's zoom level, the hidden-range slider's value and the
 * thumb's pixel place. Input enters as button clicks, presses on the track or direct calls to the
 * thumb's mouse handlers; the result is read back from the view and compared with the pure
 * functions that turn levels into pixels. The fixture starts with no clips, so a test that needs
 * working buttons fills the main row first.
 */
#include "timeline/ZoomPanel.h"
#include "core/DpiScale.h"
#include "support/RecordingEngine.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineView.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace ZoomPanelTest_cpp {

using namespace tl;

namespace {
// Members are destroyed in reverse order, so the host and its child widgets go before the
// recording engine and the picture folder they were built with.
class ZoomPanel : public ::testing::Test {
protected:
    ZoomPanel() {
        g_fDPI = 1.0;
        g_strImagesDir = skin.path() + "/";
        g_nTotalTime = 0;
        g_nSeekTime = 0;
        host.resize(900, 400);
        view = new TTimelineView(&host);
        view->setGeometry(0, 40, 880, 326);
        view->CreateTimeLineItem();
        panel = new TTimelineZoomPanel(view, &host);
        panel->move(20, 10);
        // Qt's isVisible() is true only when the parents are shown too, so the checks on the fill
        // need this.
        host.show();
    }
    ~ZoomPanel() override {
        g_strImagesDir.clear();
        g_nTotalTime = 0;
    }
    // Lays n clips end to end from 0 and replaces what the row held: 2 clips of 5000000 cover 0 to
    // 10000000, which becomes the total time. CreateTimeLineItem must have run, since the main row
    // is looked up in g_ListItem.
    void fillMainRow(int n, int64_t each) {
        PTimeLineItem main = g_ListItem->at(view->rows().FindVideoTimeLineNum());
        main->lstItem = std::make_unique<TOwnedImageVideoList>();
        for (int i = 0; i < n; ++i) {
            auto* item = new TImageVideo;
            TVideoItem v;
            v.nStartTimeLine = i * each;
            v.nEndTimeLine = (i + 1) * each;
            item->RefreshVideoInfo(v);
            item->SetTimeLineItem(main);
            item->SetTimeRatio(view->TimeRatioPtr());
            // The list owns the clip from here on.
            main->lstItem->append(std::unique_ptr<TImageVideo>(item));
        }
        g_nTotalTime = n * each;
        view->RefreshImgTimeLine(g_nTotalTime, true);
    }
    int thumbCentre() const { return panel->btnZoomSlip->x() + panel->btnZoomSlip->width() / 2; }
    // Where the thumb's left edge belongs for a level, worked out from the widgets' current
    // geometry.
    int trackX(int level) const {
        return zoomSliderPlace(panel->imgZoomBK->x(), panel->imgZoomBK->width(), panel->btnZoomSlip->width(),
                               level)
            .thumbLeft;
    }

    QTemporaryDir skin;
    RecordingEngine engine;
    QWidget host;
    TTimelineView* view = nullptr;
    TTimelineZoomPanel* panel = nullptr;
};
} // namespace

TEST_F(ZoomPanel, EmptyTimelineDisablesTheButtonsAndHidesTheFill) {
    EXPECT_FALSE(panel->btnZoomIn->Enabled());
    EXPECT_FALSE(panel->btnZoomOut->Enabled());
    EXPECT_FALSE(panel->btnZoomAuto->Enabled());
    EXPECT_FALSE(panel->btnZoomSlip->Enabled());
    EXPECT_FALSE(panel->imgZoomTop->isVisible());
    EXPECT_EQ(panel->tbTimeZoom->value(), kZoomNewProject);
    EXPECT_EQ(panel->btnZoomSlip->x(), trackX(kZoomNewProject));
    QTest::mouseClick(panel->btnZoomOut, Qt::LeftButton);
    EXPECT_EQ(view->ZoomLevel(), kZoomNewProject) << "a disabled button does nothing";

    // The panel is not called here; it has to learn of the clips through the view's refresh.
    fillMainRow(2, 5000000);
    EXPECT_TRUE(panel->btnZoomOut->Enabled());
    EXPECT_TRUE(panel->imgZoomTop->isVisible());
}

TEST_F(ZoomPanel, ButtonsChangeTheLevelAndTheThumbFollows) {
    fillMainRow(2, 5000000);
    int64_t now = 1000; // the clock the buttons' one-click-per-500-ms rule reads
    view->SetZoomClickClock([&] { return now; });
    QTest::mouseClick(panel->btnZoomOut, Qt::LeftButton);
    EXPECT_EQ(view->ZoomLevel(), kZoomNewProject + 5);
    EXPECT_EQ(panel->tbTimeZoom->value(), kZoomNewProject + 5);
    EXPECT_EQ(panel->btnZoomSlip->x(), trackX(kZoomNewProject + 5));
    now += 499;
    QTest::mouseClick(panel->btnZoomIn, Qt::LeftButton);
    EXPECT_EQ(view->ZoomLevel(), kZoomNewProject + 5) << "a second click within 500 ms is ignored";
    // The clock now reads 1500, exactly 500 after the first click. The ignored click at 1499 must
    // not have restarted the wait.
    now += 1;
    QTest::mouseClick(panel->btnZoomIn, Qt::LeftButton);
    EXPECT_EQ(view->ZoomLevel(), kZoomNewProject) << "500 ms after the first";
    EXPECT_EQ(panel->btnZoomSlip->x(), trackX(kZoomNewProject));

    // The clock still reads 1500, so the fit button is not held back by the click just before it.
    QTest::mouseClick(panel->btnZoomAuto, Qt::LeftButton);
    const std::optional<int> fit = fitToWindowLevel(g_nTotalTime, view->viewport()->width());
    ASSERT_TRUE(fit);
    EXPECT_EQ(view->ZoomLevel(), *fit);
    EXPECT_EQ(panel->btnZoomSlip->x(), trackX(*fit));
    // The fill ends under the thumb's centre, not at its edge.
    EXPECT_EQ(panel->imgZoomTop->width(), thumbCentre() - panel->imgZoomBK->x());
}

TEST_F(ZoomPanel, PressOnTheTrackOrBesideItSetsTheLevel) {
    fillMainRow(2, 5000000);
    // x equal to the width is one past the last pixel; the track's full length stands for
    // kZoomMax.
    QTest::mouseClick(panel->imgZoomBK, Qt::LeftButton, {}, QPoint(panel->imgZoomBK->width(), 1));
    EXPECT_EQ(view->ZoomLevel(), kZoomMax);
    // QRect::right() is left + width - 1, hence the + 1.
    EXPECT_EQ(thumbCentre(), panel->imgZoomBK->geometry().right() + 1);
    // A press on the panel itself counts when it falls within the track's span.
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->imgZoomBK->x(), 1));
    EXPECT_EQ(view->ZoomLevel(), kZoomMin);
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(panel->imgZoomBK->x() - 3, 1));
    EXPECT_EQ(view->ZoomLevel(), kZoomMin) << "left of the track: nothing";
}

TEST_F(ZoomPanel, DraggingTheThumbZoomsAndReleasePlacesItFromTheLevel) {
    fillMainRow(2, 5000000);
    const int startLeft = panel->btnZoomSlip->x();
    // 6 is where the thumb is gripped; moves count from there, so 6 + 20 shifts it by 20.
    panel->btnZoomSlipMouseDown(6);
    EXPECT_TRUE(engine.calls.contains("ClearThumbnails"));
    panel->btnZoomSlipMouseMove(6 + 20); // the first move after the press is taken
    EXPECT_EQ(panel->btnZoomSlip->x(), startLeft + 20);
    const int during = view->ZoomLevel();
    EXPECT_EQ(during, zoomLevelForThumb(panel->imgZoomBK->x(), panel->imgZoomBK->width(), startLeft + 20,
                                        panel->btnZoomSlip->width()));
    panel->btnZoomSlipMouseMove(6 + 1000); // held at the track's right end
    EXPECT_EQ(thumbCentre(), panel->imgZoomBK->geometry().right() + 1);
    panel->btnZoomSlipMouseUp();
    EXPECT_FALSE(panel->IsThumbDragged());
    EXPECT_EQ(view->ZoomLevel(), kZoomMax);
    EXPECT_EQ(panel->btnZoomSlip->x(), trackX(kZoomMax));
    // Were the drag still on, this would pull the thumb to the left end and change the level.
    panel->btnZoomSlipMouseMove(6 - 500); // no drag without a press
    EXPECT_EQ(view->ZoomLevel(), kZoomMax);
}

TEST_F(ZoomPanel, RulerAndFitChangesMoveTheThumbToo) {
    fillMainRow(2, 5000000);
    // Set on the view itself, with no panel control touched.
    view->tbTimeZoomChange(675);
    EXPECT_EQ(panel->tbTimeZoom->value(), 675);
    EXPECT_EQ(panel->btnZoomSlip->x(), trackX(675));
}

} // namespace ZoomPanelTest_cpp
