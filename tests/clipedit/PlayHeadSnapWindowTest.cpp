// The play head and the player's frame from the real main window: a press on a keyframe's mark
// puts the play head on the keyframe's own time (the player showing that frame, so that the next
// add finds the keyframe there), a click on the seek bar takes the nearest frame, opening a clip's
// panel brings the play head onto the clip, and Reset on the keyframe tab gives the player's
// selection frame the picture's own size again.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/KeyFramePage.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerGeometry.h"
#include "player/PlayerPanel.h"
#include "player/PlayerUpLayerFrm.h"
#include "player/ShapeEx.h"
#include "shell/EditingWindow.h"
#include "support/ClipPanelDriver.h"
#include "support/MediaFixtures.h"
#include "support/PlayerFrames.h"
#include "timeline/Keyframes.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/RdImageButton.h"

#include <QScrollBar>
#include <cmath>

namespace PlayHeadSnapWindowTest_cpp {

using namespace editing;

namespace {

// Times are in microseconds (S is one second), so one frame at this rate lasts 40000.
constexpr int kFps = 25;

// A clip whose frames show their own index.
const vetest::IndexClipFile& source() {
    // Built on the first call and shared by the tests after that. A test asserts ok before it uses
    // the file.
    static const vetest::IndexClipFile m("index6s.mp4", kFps, 6);
    return m;
}

// The helpers let a test compare two independent things: the time the play head holds and the
// index that can be read in the picture itself.
struct PlayHeadSnap : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    TRdImageButton* toolButton(const char* name) const {
        return w->findChild<TRdImageButton*>(QString::fromLatin1(name));
    }
    // Read from the picture's content, not worked out from its time, so a right time with a wrong
    // picture still fails. A negative value means no index could be read.
    int shownIndex() const { return vetest::shownFrameIndex(player()->frame()); }
    // Waits up to five seconds for the player to hold a readable frame at the play head's time.
    // The result of the wait is dropped because the caller's comparison of the returned index
    // reports the failure.
    int settledIndex() {
        (void)QTest::qWaitFor([&] { return player()->frameTime() == g_nSeekTime && shownIndex() >= 0; },
                              5000);
        EXPECT_TRUE(playerSettled()) << "the player is still busy"; // a later frame of the request has drawn
        return shownIndex();
    }
    // The global play head and the transport get the same time; settledIndex() compares the
    // player's frame time with the global.
    void seek(int64_t t) {
        g_nSeekTime = t;
        tl::transport()->SeekToTime(true, t);
    }
    TImageVideo* addIndexClip() {
        tl::MaterialTile t = fileTile(QString::fromStdString(source().path), 6 * S, false, false);
        t.FAddVideoInfo.nWidth = vetest::IndexClip::kWidth;
        t.FAddVideoInfo.nHeight = vetest::IndexClip::kHeight;
        t.FAddVideoInfo.bHasAudioTrack = 0;
        return add(t);
    }
};

} // namespace

TEST_F(PlayHeadSnap, APressOnAKeyframeMarkPutsThePlayHeadOnTheKeyframe) {
    ASSERT_TRUE(source().ok);
    TImageVideo* clip = addIndexClip();
    ASSERT_TRUE(clip);
    // The clip is selected directly, not by a click, because a click on a clip opens its panel and
    // can move the play head.
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    seek(4 * S);
    QTest::mouseClick(toolButton("btnKeyFrame"), Qt::LeftButton);
    ASSERT_EQ(clip->KeyFrameItemNum(), 1);
    ASSERT_EQ(clip->m_KeyMainDataList[0]->FrameParam.TDateTime, 4 * S);
    // The panel has to be closed here, or the wait for edit status after the press would succeed
    // at once and prove nothing.
    panel()->CloseEdit(true);
    // One second is far from the keyframe, so a play head at 4 s afterwards can only come from the
    // press.
    seek(S);
    EXPECT_EQ(settledIndex(), kFps);

    // repaint() draws at once, so the mark's rectangle is read after the clip's present state has
    // been painted.
    view->viewport()->repaint();
    const QRect mark = clip->m_KeyMainDataList[0]->KeyFrameRectData;
    ASSERT_FALSE(mark.isEmpty());
    // The mark's rectangle is relative to the clip's top left corner. Adding that corner gives a
    // position in the timeline's content, and taking off the scroll values gives one in the
    // viewport: corner 100, mark 300 and scroll 50 make x 350.
    const QPoint onMark = clip->BoundsRect().topLeft() + mark.center() -
                          QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, onMark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    EXPECT_EQ(g_nSeekTime, 4 * S) << "the keyframe's own time";
    EXPECT_EQ(settledIndex(), 4 * kFps) << "the keyframe's frame";
    // The press selects the existing keyframe, index 0, and the count below shows that it adds no
    // second one.
    EXPECT_EQ(clip->m_DownKeyFrameNum, 0);
    EXPECT_EQ(clip->KeyFrameItemNum(), 1);

    // At speed 1.9 the keyframe keeps its place in the source and lies between two frames of the
    // timeline (4 s / 1.9, cut to the microsecond): the press takes the frame it belongs to.
    paneltest::clickPanelTab(panel(), ce::EditTab::Video);
    paneltest::typeIntoRow(panel(), ce::Member::Speed, "1.9");
    // 4000000 / 1.9 is 2105263.16, and the fraction is dropped.
    ASSERT_EQ(clip->m_KeyMainDataList[0]->FrameParam.TDateTime, 2105263);
    panel()->CloseEdit(true);
    seek(S / 2);
    view->viewport()->repaint();
    // Read again after the repaint, since the new speed has moved the keyframe along the timeline.
    const QRect moved = clip->m_KeyMainDataList[0]->KeyFrameRectData;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      clip->BoundsRect().topLeft() + moved.center() -
                          QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    // 2105263 / 40000 is 52.63, and frame 53 starts at 53 * 40000 = 2120000. The play head is thus
    // 14737 past the keyframe, which must still count as the selected one.
    EXPECT_EQ(g_nSeekTime, 2120000) << "frame 53 of the timeline, not a time between frames";
    EXPECT_EQ(clip->m_DownKeyFrameNum, 0) << "the keyframe stays the selected one";
    (void)settledIndex();
    // The time is compared here, not the index: at speed 1.9 the picture's index counts source
    // frames and no longer equals the timeline's frame number.
    EXPECT_EQ(player()->frameTime(), 2120000);
}

TEST_F(PlayHeadSnap, ASeekBarClickTakesTheNearestFrame) {
    ASSERT_TRUE(source().ok);
    ASSERT_TRUE(addIndexClip());
    vp::BarPart* track = w->m_playerPanel->pnPlayOption()->imgPlaybarBottom;
    ASSERT_TRUE(track);
    const int width = track->width();
    // Also keeps the loop's step, width / 13, above zero.
    ASSERT_GT(width, 100);
    int checked = 0;
    for (int x = width / 10; x < width * 9 / 10; x += width / 13) {
        QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(x, track->height() / 2));
        // With a width of 1300 and a total of 6 s, x = 230 gives about 1061538, which is 26.54
        // frames; that rounds to frame 27, at 1080000.
        const double exact = double(x) / width * double(g_nTotalTime);
        const int frame = int(std::llround(exact * kFps / double(S)));
        SCOPED_TRACE(x);
        EXPECT_EQ(g_nSeekTime, int64_t(frame) * S / kFps) << "the time of the nearest frame";
        // The only clip starts at zero and runs at normal speed, so timeline frame and picture
        // index are the same number.
        EXPECT_EQ(settledIndex(), frame);
        ++checked;
    }
    // Guards against a loop that passes because it hardly ran.
    EXPECT_GE(checked, 8);
}

TEST_F(PlayHeadSnap, OpeningAClipsPanelBringsThePlayHeadOntoTheClip) {
    ASSERT_TRUE(source().ok);
    TImageVideo* first = add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 2 * S;
    TImageVideo* second = addIndexClip();
    ASSERT_TRUE(first && second);
    // The times expected below rest on this start: the second clip covers 2 s to 8 s.
    ASSERT_EQ(second->VideoItemInfo().nStartTimeLine, 2 * S);
    seek(S / 2);
    const TVideoItem& v = second->VideoItemInfo();
    // The click lands at the clip's middle, 5 s, so the expected 2 s shows that the play head goes
    // to the clip's start and not to the clicked time.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      at((v.nStartTimeLine + v.nEndTimeLine) / 2, second->TimeLineItem()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    ASSERT_EQ(panel()->EditedItem(), second);
    EXPECT_EQ(g_nSeekTime, v.nStartTimeLine) << "the play head on the edited clip";
    EXPECT_EQ(settledIndex(), 0) << "the player shows the clip's first picture";

    // A play head already inside the clip stays where it is.
    panel()->CloseEdit(true);
    seek(3 * S);
    editor().UnSelectedVideoTimeLineItem(nullptr);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      at((v.nStartTimeLine + v.nEndTimeLine) / 2, second->TimeLineItem()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
    // Neither the clip's start at 2 s nor the clicked 5 s.
    EXPECT_EQ(g_nSeekTime, 3 * S);
}

TEST_F(PlayHeadSnap, ResetOnTheKeyframeTabGivesTheSelectionFrameThePicturesSize) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    editor().UnSelectedVideoTimeLineItem(clip);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    seek(S);
    QTest::mouseClick(toolButton("btnKeyFrame"), Qt::LeftButton);
    ASSERT_TRUE(panel()->IsInEditStatus());
    ASSERT_EQ(clip->KeyFrameItemNum(), 1);
    ASSERT_EQ(panel()->currentTab(), ce::EditTab::KeyFrame);
    vp::TPlayerPanel* player = w->m_playerPanel;
    if (!player->IsOverlayVisible())
        player->ShowPictureInVideoUpLayer(clip, g_nSeekTime);
    TfrmPlayerUpLayer* up = player->frmPlayerUpLayer();
    // The expected rectangle is the clip's media position converted to the player widget's present
    // size. It is checked before the edit, so the last comparison has a proven starting point.
    const QRect whole = vp::FrameFromSlide(clip->rcMediaPos(), w->pnPlay->width(), w->pnPlay->height());
    ASSERT_EQ(up->spImage()->geometry(), whole);

    paneltest::typeIntoBox(panel()->keyFramePage()->row(ce::Member::KeyFrameScale)->valueBox(), "50");
    // The scale is stored in hundredths of a percent: 50 typed is 5000, and full size is 10000.
    ASSERT_EQ(clip->m_KeyMainDataList[0]->KeyFrameScale, 5000);
    // Half the width is expected; the limit of three quarters leaves room for rounding.
    EXPECT_LT(up->spImage()->width(), whole.width() * 3 / 4) << "the frame follows the keyframe's scale";

    paneltest::clickPanelReset(panel());
    EXPECT_EQ(clip->m_KeyMainDataList[0]->KeyFrameScale, 10000);
    // Checked apart from the stored scale, because the value could be restored while the frame on
    // screen stayed small.
    EXPECT_EQ(up->spImage()->geometry(), whole) << "the frame is the picture's own size again";
}

} // namespace PlayHeadSnapWindowTest_cpp
