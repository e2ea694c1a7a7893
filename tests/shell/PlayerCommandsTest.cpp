// The player of the main window as the user drives it: the selection frame when the window
// changes size, the progress thumb in full screen, the picture after playback ends, the keyframe
// buttons after a click on the seek bar, and the bar's times and picture after timeline edits.
#include "core/TimeText.h"
#include "engine/EngineBridge.h"
#include "player/PlayBarFrm.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerGeometry.h"
#include "player/PlayerPanel.h"
#include "player/PlayerUpLayerFrm.h"
#include "player/ShapeEx.h"
#include "shell/EditingWindow.h"
#include "shell/NeighbourServices.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/RdImageButton.h"

#include <QSignalSpy>
#include <cmath>

namespace PlayerCommandsTest_cpp {

using namespace editing;

namespace {

struct PlayerCommands : EditingWindow {
    vp::TPlayerPanel* panel() const { return w->m_playerPanel; }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    TRdImageButton* toolButton(const char* name) const {
        return w->findChild<TRdImageButton*>(QString::fromLatin1(name));
    }
    QString shownTime() const { return panel()->pnPlayOption()->lblCurrentTime->text(); }
    QString shownTotal() const { return panel()->pnPlayOption()->lblTotalTime->text(); }
    static QString timeText(int64_t us) { return FormatTimeMsHMSCenti(us / 1000); }
    // The mean of red, green and blue over the player's picture (-1 before the first one).
    double brightness() const {
        const QImage f = player() ? player()->frame() : QImage();
        if (f.isNull())
            return -1;
        double sum = 0;
        int n = 0;
        for (int y = 0; y < f.height(); y += 4)
            for (int x = 0; x < f.width(); x += 4, ++n)
                sum += (qRed(f.pixel(x, y)) + qGreen(f.pixel(x, y)) + qBlue(f.pixel(x, y))) / 3.0;
        return n ? sum / n : -1;
    }
    // The viewport point of an item's middle.
    QPoint middleOf(const TImageVideo* item) const {
        const TVideoItem& v = item->VideoItemInfo();
        return at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem());
    }
};

} // namespace

// The dashed frame of the selected clip goes with the player when the window is maximised and
// restored: it stays over the clip's picture.
TEST_F(PlayerCommands, SelectionFrameFollowsThePlayerWhenTheWindowChangesSize) {
    w->btnRestoreClick(nullptr);
    w->setGeometry(QRect(0, 0, 1300, 800));
    QApplication::processEvents();
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    editor().UnSelectedVideoTimeLineItem(clip);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    panel()->transport().SeekToTime(S, true);
    panel()->ShowPictureInVideoUpLayer(clip, g_nSeekTime);
    TfrmPlayerUpLayer* up = panel()->frmPlayerUpLayer();
    ASSERT_TRUE(panel()->IsOverlayVisible());

    for (bool maximise : {true, false}) {
        SCOPED_TRACE(maximise ? "maximised" : "restored");
        const QSize before = w->pnPlay->size();
        if (maximise)
            w->btnMaxClick(w->btnMax);
        else
            w->setGeometry(QRect(0, 0, 1280, 720)); // a smaller window than the first one
        QApplication::processEvents();
        ASSERT_NE(w->pnPlay->size(), before) << "the player did not change size";
        ASSERT_TRUE(panel()->IsOverlayVisible());
        EXPECT_EQ(up->geometry(), w->pnPlay->geometry());
        // The frame (with its handles' margin) around the clip's picture at the new size.
        EXPECT_EQ(up->spImage()->geometry(),
                  vp::FrameFromSlide(clip->rcMediaPos(), w->pnPlay->width(), w->pnPlay->height()));
    }
}

// In full screen the bar's own thumb shows and drags the play head like the floating one.
TEST_F(PlayerCommands, FullScreenThumbDragsThePlayHead) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    panel()->transport().SeekToTime(0, true);
    panel()->btnFullScreenClick();
    ASSERT_TRUE(panel()->IsMaxPlayer());
    vp::TPlayOptionBar* bar = panel()->pnPlayOption();
    TfrmPlayBar* thumb = bar->btnPlaySlip;
    ASSERT_TRUE(thumb->isVisible());
    // It is drawn (an orange ring on the bar), not an empty patch.
    const QImage look = thumb->grab().toImage();
    const QColor ring = look.pixelColor(QPoint(3, thumb->height() / 2) * look.devicePixelRatio());
    EXPECT_GT(ring.red(), 200);
    EXPECT_LT(ring.blue(), 100);

    const QPoint centre(thumb->width() / 2, thumb->height() / 2);
    const int half = bar->trackWidth() / 2;
    QTest::mousePress(thumb, Qt::LeftButton, {}, centre);
    QMouseEvent move(QEvent::MouseMove, QPointF(centre + QPoint(half, 0)),
                     QPointF(thumb->mapToGlobal(centre + QPoint(half, 0))), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(thumb, &move);
    QTest::mouseRelease(thumb, Qt::LeftButton, {}, centre + QPoint(half, 0));
    EXPECT_NEAR(double(g_nSeekTime), S, 0.05 * S) << "half the track is half the project";
    EXPECT_NEAR(thumb->x() + thumb->width() / 2 - bar->imgPlaybarBottom->x(), half, 2);
    panel()->btnRestoreFullScreenClick();
    EXPECT_FALSE(thumb->isVisible());
}

// When playback reaches the end the player stays paused on the last picture, with the play
// head and its line at the end.
TEST_F(PlayerCommands, AtTheEndThePlayerShowsTheLastPictureAndStaysPaused) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    g_nSeekTime = 2 * S;
    ASSERT_TRUE(add(fileTile(media().picture, S, false, true)));
    auto* player = qobject_cast<PlayerWidget*>(w->pnPlay);
    ASSERT_TRUE(player);
    panel()->transport().SeekToTime(2500000, true);
    QSignalSpy finished(w->m_engine, &eb::EngineBridge::playFinished);
    panel()->transport().btnPlayClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, 20000)) << "playback never ended";
    EXPECT_EQ(w->m_engine->PlayStatus(), eb::PLAY_STATUS_PAUSE);
    EXPECT_EQ(g_nSeekTime, g_nTotalTime);
    EXPECT_LE(std::llabs(lineTime() - g_nTotalTime), int64_t(view->TimeRatio() * 1000) + 1);
    // The last item is the red picture: the player shows it, not black.
    auto leftRed = [&] {
        const QImage f = player->frame();
        return f.isNull() ? -1 : qRed(f.pixel(f.width() / 4, f.height() / 2));
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftRed() > 150; }, 5000))
        << "the player shows red " << leftRed() << " at the end";
}

// A click on the player's seek bar away from the keyframe offers the add button, and that button
// adds a keyframe there: it no longer deletes the keyframe the play-head left behind.
TEST_F(PlayerCommands, ASeekBarClickOffersTheAddButtonForTheNewTime) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    editor().UnSelectedVideoTimeLineItem(clip);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    panel()->transport().SeekToTime(0, true);
    QTest::mouseClick(toolButton("btnKeyFrame"), Qt::LeftButton);
    ASSERT_EQ(clip->KeyFrameItemNum(), 1);
    ASSERT_TRUE(toolButton("btn_DelKeyFrame")->isVisible()) << "at the keyframe the delete button shows";

    vp::BarPart* track = panel()->pnPlayOption()->imgPlaybarBottom;
    QTest::mouseClick(track, Qt::LeftButton, {}, QPoint(track->width() * 3 / 4, track->height() / 2));
    ASSERT_NEAR(double(g_nSeekTime), 1.5 * S, 0.05 * S) << "three quarters of the bar";
    EXPECT_TRUE(toolButton("btnKeyFrame")->isVisible()) << "no keyframe near 1.5 s: the add button";
    EXPECT_FALSE(toolButton("btn_DelKeyFrame")->isVisible());
    QTest::mouseClick(toolButton("btnKeyFrame"), Qt::LeftButton);
    ASSERT_EQ(clip->KeyFrameItemNum(), 2) << "the button added a keyframe";
    EXPECT_EQ(clip->m_KeyMainDataList[0]->FrameParam.TDateTime, 0);
    EXPECT_NEAR(double(clip->m_KeyMainDataList[1]->FrameParam.TDateTime), 1.5 * S, 0.05 * S);
}

// Deleting the only clip leaves the player black, not on the clip's last picture.
TEST_F(PlayerCommands, DeletingTheOnlyClipLeavesThePlayerBlack) {
    TImageVideo* red = add(fileTile(media().picture, S, false, true));
    ASSERT_TRUE(red);
    panel()->transport().SeekToTime(0, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return brightness() > 40; }, 5000)) << "the red picture shows";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, middleOf(red));
    ASSERT_EQ(g_SelectVideoTimeLineItem, red);
    TimelineHost::instance()->CloseEdit(true); // the click opened its panel: the tool bar deletes
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_TRUE(itemsOf(Material_TYPE_VIDEO).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return brightness() >= 0 && brightness() < 5; }, 5000))
        << "the player still shows " << brightness();
    EXPECT_EQ(shownTotal(), timeText(0));
}

// An audio clip moved on the timeline to end later lengthens the project: the player's total
// time says so at once.
TEST_F(PlayerCommands, TheTotalTimeFollowsAMovedAudioClip) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    g_nSeekTime = 0;
    TImageVideo* tone = add(fileTile(media().tone, 3 * S, true, false));
    ASSERT_TRUE(tone);
    panel()->transport().SeekToTime(0, true);
    ASSERT_EQ(shownTotal(), timeText(3 * S));
    const QPoint from = middleOf(tone);
    vetest::dragOnTimeline(view, from,
                           from + (at(2 * S, tone->TimeLineItem()) - at(0, tone->TimeLineItem())));
    ASSERT_GT(tone->VideoItemInfo().nStartTimeLine, S) << "the drag moved the audio clip";
    ASSERT_EQ(g_nTotalTime, tone->VideoItemInfo().nEndTimeLine);
    EXPECT_EQ(shownTotal(), timeText(g_nTotalTime));
}

// A trim moves the play-head to the trimmed edge: the time under the player and its picture go
// there with the play-head line.
TEST_F(PlayerCommands, AfterATrimThePlayerShowsThePlayHeadsTimeAndPicture) {
    TImageVideo* first = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(first);
    view->ReposeTimeLineItem();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, middleOf(first)); // selected for the trim
    panel()->transport().SeekToTime(500000, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player()->frameTime() == 500000; }, 5000));
    const QPoint edge = at(2 * S, first->TimeLineItem()) - QPoint(2, 0);
    vetest::dragOnTimeline(view, edge, at(1500000, first->TimeLineItem()) - QPoint(2, 0));
    ASSERT_LT(first->Duration(), 1750000) << "the drag trimmed the first clip";
    const int64_t t = first->VideoItemInfo().nEndTimeLine;
    ASSERT_EQ(g_nSeekTime, t) << "the play-head stands at the trimmed edge";
    EXPECT_LE(std::llabs(lineTime() - t), int64_t(view->TimeRatio() * 1000) + 1);
    EXPECT_EQ(shownTime(), timeText(t));
    EXPECT_EQ(shownTotal(), timeText(g_nTotalTime));
    EXPECT_TRUE(QTest::qWaitFor([&] { return player()->frameTime() == t; }, 5000))
        << "the player shows " << player()->frameTime() << " instead of " << t;
}

// Right after a project is opened, the player at 00:00 shows the clip's first frame, the one an
// export starts with (not one a tenth of a second in): for a whole clip, a clip cut to start at
// 1 s, and a reversed clip (whose first frame is the source's last).
TEST_F(PlayerCommands, AnOpenedProjectShowsItsFirstFrameAtTheStart) {
    const std::string reversed = folders.path().toStdString() + "/clip-reversed.mp4";
    HMEDIAREVERSE job = rdVEMediaReverseCreate();
    ASSERT_TRUE(job);
    const bool made = rdVEMediaReverseSetInputFile(job, media().clip.toUtf8().constData()) == VE_RESULT_OK &&
                      rdVEMediaReverseSetOutputPath(job, reversed.c_str()) == VE_RESULT_OK &&
                      rdVEMediaReverseEncode(job) == VE_RESULT_OK;
    rdVEMediaReverseClose(job);
    ASSERT_TRUE(made) << "the reversed copy";
    struct Case {
        const char* name;
        int64_t cutFrom; // the clip's left edge trimmed to this source time
        bool reverse;
        int firstFrame; // the source frame shown first
    };
    const Case cases[] = {{"whole", 0, false, 0},
                          {"cut at 1 s", S, false, vetest::PatternClip::kFps},
                          {"reversed", 0, true, vetest::PatternClip::kFrames - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (const QList<TImageVideo*> before = itemsOf(Material_TYPE_VIDEO); !before.isEmpty())
            ASSERT_TRUE(editor().DeleteItems(before)); // the previous case's clip
        g_nSeekTime = 0;
        TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
        ASSERT_TRUE(clip);
        if (c.cutFrom > 0) {
            ASSERT_TRUE(editor().TrimItem(clip, true, c.cutFrom));
            ASSERT_EQ(clip->VideoItemInfo().nStartTimeLine, 0) << "the main track closes up";
            ASSERT_EQ(clip->VideoItemInfo().nStartCutTime, c.cutFrom);
        }
        if (c.reverse) {
            TVideoEditInfo e;
            CopyVideoEditInfo(clip->VideoEditInfo(), &e);
            e.bEdit = -1;
            e.bReversePlay = -1;
            e.strReverseFile = QString::fromStdString(reversed);
            ASSERT_TRUE(editor().EditItem(clip, e));
        }
        ASSERT_TRUE(w->SaveProjectAs(folders.path() + QStringLiteral("/first-%1").arg(int(&c - cases))));
        const QString file = g_strProjectFile;
        ASSERT_TRUE(w->OpenProjectFile(file));
        ASSERT_EQ(itemsOf(Material_TYPE_VIDEO).size(), 1);
        EXPECT_EQ(shownTime(), timeText(0));
        // The pattern's left half is black in the first frame and lighter in each one after it.
        const auto leftGrey = [&] {
            const QImage f = player()->frame();
            return f.isNull() ? -99 : qGray(f.pixel(f.width() / 2 - f.height() / 3, f.height() / 2));
        };
        const double want = vetest::PatternClip::leftGrey(c.firstFrame);
        // The previous case's picture stands until the opened project's is drawn.
        QTest::qWaitFor([&] { return player()->frameTime() == 0 && std::abs(leftGrey() - want) <= 4; }, 5000);
        ASSERT_TRUE(playerSettled()) << "the player is still busy"; // any later seek has drawn
        EXPECT_EQ(player()->frameTime(), 0) << "the player shows the picture of another time";
        EXPECT_NEAR(leftGrey(), want, 4.0) << "not source frame " << c.firstFrame;
    }
}

// At start-up, with nothing on the timeline and nothing selected, the player shows no selection
// frame and no rotate handle: neither the overlay's parts nor their colours on the grabbed player.
TEST_F(PlayerCommands, AtStartUpWithNothingSelectedThePlayerDrawsNoFrame) {
    ASSERT_EQ(g_SelectVideoTimeLineItem, nullptr);
    QApplication::processEvents();
    TfrmPlayerUpLayer* up = panel()->frmPlayerUpLayer();
    EXPECT_FALSE(up->isVisible()) << "the overlay is up";
    EXPECT_FALSE(up->spImage()->isVisible()) << "the selection frame shows";
    EXPECT_FALSE(up->imgHand()->isVisible()) << "the rotate handle shows";
    // The handle is a blue disc and the frame's edge light blue; neither is drawn over the
    // player's dark ground.
    const QImage look = w->pnPlayCtrl->grab().toImage();
    if (qEnvironmentVariableIsSet("VANTELO_LOOK_DIR"))
        look.save(qEnvironmentVariable("VANTELO_LOOK_DIR") + QStringLiteral("/startup-player.png"));
    const QRect player(w->pnPlay->mapTo(w->pnPlayCtrl, QPoint(0, 0)) * look.devicePixelRatio(),
                       w->pnPlay->size() * look.devicePixelRatio());
    int blue = 0;
    for (int y = player.top(); y <= player.bottom(); ++y)
        for (int x = player.left(); x <= player.right(); ++x) {
            const QColor c = look.pixelColor(x, y);
            if (c.blue() > 200 && c.blue() - c.red() > 80)
                ++blue;
        }
    EXPECT_EQ(blue, 0) << "blue frame or handle pixels on the empty player";
}

// An undo puts the play-head back where it stood when the step was made; when the selected clip
// does not show there, its selection frame leaves the player with it (it stayed drawn over the
// picture of another clip).
TEST_F(PlayerCommands, AnUndoThatTakesThePlayHeadOffTheSelectedClipTakesItsFrameAway) {
    g_nSeekTime = 0;
    TImageVideo* first = add(fileTile(media().clip, 2 * S, false, false));
    TImageVideo* second = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(first && second);
    ASSERT_EQ(second->VideoItemInfo().nStartTimeLine, 2 * S);
    panel()->transport().SeekToTime(0, true);
    ASSERT_TRUE(editor().SetItemMute(first, true)); // a step made with the play-head at 0
    editor().UnSelectedVideoTimeLineItem(second);
    second->SetSelected(true);
    g_SelectVideoTimeLineItem = second;
    panel()->transport().SeekToTime(3 * S, true);
    panel()->ShowPictureInVideoUpLayer(second, g_nSeekTime);
    ASSERT_TRUE(panel()->IsOverlayVisible()) << "the second clip's frame shows at 3 s";

    QTest::mouseClick(toolButton("btnReback"), Qt::LeftButton);
    ASSERT_EQ(g_nSeekTime, 0) << "the undo put the play-head back";
    ASSERT_EQ(g_SelectVideoTimeLineItem, second);
    EXPECT_FALSE(panel()->IsOverlayVisible()) << "the second clip's frame is drawn at 0 s";

    QTest::mouseClick(toolButton("btnRecover"), Qt::LeftButton);
    panel()->transport().SeekToTime(3 * S, true);
    panel()->IsShowSelectedVideoUpLayer();
    EXPECT_TRUE(panel()->IsOverlayVisible()) << "back over the second clip the frame shows again";
}

// Opening a project closes the selection frame of the clip selected in the one before: that clip
// is gone, and its frame stayed drawn over the new project's picture.
TEST_F(PlayerCommands, OpeningAProjectTakesThePreviousSelectionFrameAway) {
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    ASSERT_TRUE(clip);
    ASSERT_TRUE(w->SaveProjectAs(folders.path() + QStringLiteral("/framed")));
    const QString file = g_strProjectFile;
    editor().UnSelectedVideoTimeLineItem(clip);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    panel()->transport().SeekToTime(S, true);
    panel()->ShowPictureInVideoUpLayer(clip, g_nSeekTime);
    ASSERT_TRUE(panel()->IsOverlayVisible());

    ASSERT_TRUE(w->OpenProjectFile(file));
    QApplication::processEvents();
    EXPECT_EQ(g_SelectVideoTimeLineItem, nullptr);
    EXPECT_FALSE(panel()->IsOverlayVisible()) << "the closed project's selection frame is drawn";
}

} // namespace PlayerCommandsTest_cpp
