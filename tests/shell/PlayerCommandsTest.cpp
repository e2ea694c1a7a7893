// The player of the main window as the user drives it: the selection frame when the window
// changes size, the progress thumb in full screen, and the picture after playback ends.
#include "engine/EngineBridge.h"
#include "player/PlayBarFrm.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerGeometry.h"
#include "player/PlayerPanel.h"
#include "player/PlayerUpLayerFrm.h"
#include "player/ShapeEx.h"
#include "shell/EditingWindow.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QSignalSpy>
#include <cmath>

using namespace editing;

namespace {

struct PlayerCommands : EditingWindow {
    vp::TPlayerPanel* panel() const { return w->m_playerPanel; }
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
