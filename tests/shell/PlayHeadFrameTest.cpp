// The player's picture is the one at the play head's time on every path that puts a clip under it:
// a drop, the library's add, a paste, an undo and an opened project. The clip has B-frames (its
// first packet is decoded before it is shown) and each picture tells its own frame number, so a
// frame shown a little late cannot pass for the right one.
#include "clipedit/ClipEditPanel.h"
#include "core/DataPaths.h"
#include "core/FrameSnap.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "project/ProjectInfoPanel.h"
#include "shell/EditingWindow.h"
#include "shell/NeighbourServices.h"
#include "support/MediaFixtures.h"
#include "support/PlayerFrames.h"
#include "support/TimelineDrop.h"
#include "timeline/TimeScale.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <cmath>
#include <functional>

namespace PlayHeadFrameTest_cpp {

using namespace editing;

namespace {

constexpr int kFps = 25;

// A clip whose frames show their own index.
const vetest::IndexClipFile& indexMedia() {
    static const vetest::IndexClipFile m("index25.mp4", kFps, 4);
    return m;
}

// An 8 s one, for cuts and halves.
const vetest::IndexClipFile& longIndexMedia() {
    static const vetest::IndexClipFile m("index25-8s.mp4", kFps, 8);
    return m;
}

struct PlayHeadFrame : EditingWindow {
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    static tl::MaterialTile indexTile(bool eightSeconds = false) {
        const std::string& path = eightSeconds ? longIndexMedia().path : indexMedia().path;
        tl::MaterialTile t = fileTile(QString::fromStdString(path), (eightSeconds ? 8 : 4) * S, false, false);
        t.FAddVideoInfo.nWidth = vetest::IndexClip::kWidth;
        t.FAddVideoInfo.nHeight = vetest::IndexClip::kHeight;
        t.FAddVideoInfo.bHasAudioTrack = 0;
        return t;
    }
    // The frame number the player's picture shows (-1: none readable). The 2:1 clip fills the
    // player's width, centred.
    int shownIndex() const { return vetest::shownFrameIndex(player()->frame()); }
    // The frame of the index clip that lies at the play head, the clip starting at start.
    static int indexAt(int64_t playHead, int64_t start) {
        return int(std::llround(double(playHead - start) * kFps / double(S)));
    }
    // Waits until the player has drawn what the last request asked, then reads it.
    int settledIndex() {
        (void)QTest::qWaitFor([&] { return player()->frameTime() == g_nSeekTime && shownIndex() >= 0; },
                              5000);
        EXPECT_TRUE(playerSettled())
            << "the player is still busy"; // a later seek of the same request has drawn
        return shownIndex();
    }
    // Adds the index clip (the eight-second one when asked) and puts the play head on its start;
    // null unless its first frame is shown there.
    TImageVideo* indexClipAtItsStart(bool eightSeconds) {
        if (!(eightSeconds ? longIndexMedia() : indexMedia()).ok || !add(indexTile(eightSeconds)))
            return nullptr;
        TImageVideo* clip = itemsOf(Material_TYPE_VIDEO).value(0);
        if (!clip)
            return nullptr;
        if (tl::TransportPort* transport = tl::transport())
            transport->SeekToTime(true, clip->VideoItemInfo().nStartTimeLine);
        return settledIndex() == 0 ? clip : nullptr;
    }
};

} // namespace

TEST_F(PlayHeadFrame, TheFirstPictureIsTheOneAtThePlayHeadOnEveryPath) {
    ASSERT_TRUE(indexMedia().ok);
    // A first clip, so that the index clip starts later than 0.
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    const int64_t second = itemsOf(Material_TYPE_VIDEO).last()->VideoItemInfo().nEndTimeLine;
    const auto indexClip = [&]() -> TImageVideo* {
        for (TImageVideo* i : itemsOf(Material_TYPE_VIDEO))
            if (i->AddVideoInfo.strPath == QString::fromStdString(indexMedia().path))
                return i;
        return nullptr;
    };
    const auto check = [&](const char* path) {
        SCOPED_TRACE(path);
        TImageVideo* clip = view->rows().FindVideoItemByTime(Material_TYPE_VIDEO, g_nSeekTime);
        ASSERT_TRUE(clip && clip->AddVideoInfo.strPath == QString::fromStdString(indexMedia().path))
            << "the index clip is under the play head";
        const int64_t start = clip->VideoItemInfo().nStartTimeLine;
        // The edit's own redraw may come after a frame of the same time left from before it (a
        // busy machine): the picture is read once it shows the play head's frame, or after 5 s.
        int got = settledIndex();
        (void)QTest::qWaitFor([&] { return (got = shownIndex()) == indexAt(g_nSeekTime, start); }, 5000);
        EXPECT_EQ(player()->frameTime(), g_nSeekTime) << "the player shows another time";
        EXPECT_EQ(got, indexAt(g_nSeekTime, start)) << "play head " << g_nSeekTime << ", clip at " << start;
    };

    // Dropped from the library onto the main track after the first clip.
    ASSERT_TRUE(dropTile(indexTile(), at(second + S / 2, rowOf(Material_TYPE_VIDEO))));
    ASSERT_TRUE(indexClip());
    check("drop");

    // Undo takes it away, redo brings it back under the play head.
    ASSERT_TRUE(editor().btnRebackClick());
    ASSERT_FALSE(indexClip());
    ASSERT_TRUE(editor().btnRecoverClick());
    check("redo");

    // Deleted and put back with undo.
    ASSERT_TRUE(editor().DeleteItems({indexClip()}));
    ASSERT_TRUE(editor().btnRebackClick());
    check("undo");

    // Copied and pasted after itself.
    TImageVideo* clip = indexClip();
    editor().UnSelectedVideoTimeLineItem(clip);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    view->popOption_CopyClick();
    ASSERT_TRUE(view->popOption_PasteClick());
    check("paste");

    // Added by the library's add command (at the play head).
    g_nSeekTime = 0;
    const tl::MaterialTile tile = indexTile();
    ASSERT_TRUE(editor().AddMaterialToTimeLine(&tile, -1, true, false, nullptr, -1));
    check("add");

    // Saved and opened again: the first picture of the project (the index clip first), and
    // again after Home.
    QList<TImageVideo*> others;
    for (TImageVideo* i : itemsOf(Material_TYPE_VIDEO))
        if (i->AddVideoInfo.strPath != QString::fromStdString(indexMedia().path))
            others << i;
    ASSERT_TRUE(editor().DeleteItems(others));
    ASSERT_TRUE(w->SaveProjectAs(folders.path() + QStringLiteral("/frames")));
    ASSERT_TRUE(w->OpenProjectFile(g_strProjectFile));
    ASSERT_EQ(g_nSeekTime, 0);
    check("open");
    w->m_playerPanel->popView_TimeLineHome->trigger();
    check("home");

    // Onto an empty timeline: the drop's first picture, and Home's.
    ASSERT_TRUE(editor().DeleteItems(itemsOf(Material_TYPE_VIDEO)));
    ASSERT_TRUE(dropTile(indexTile(), at(S / 2, rowOf(Material_TYPE_VIDEO))));
    check("drop first");
    w->m_playerPanel->popView_TimeLineHome->trigger();
    check("home after the drop");
}

// Dragging the play head along the timeline: the player follows with pictures while the mouse
// moves (not one picture for the whole drag), and on release it shows the exact frame at the play
// head.
TEST_F(PlayHeadFrame, DraggingThePlayHeadShowsPicturesOnTheWayAndTheExactFrameOnRelease) {
    TImageVideo* clip = indexClipAtItsStart(false);
    ASSERT_TRUE(clip) << "the clip's first frame at its start";
    const int64_t start = clip->VideoItemInfo().nStartTimeLine;
    QWidget* area = view->viewport();
    const int y = area->height() / 2;
    const int from = view->GetImgSlipLeft();
    const int to = int(tl::timeToX(start + 3 * S, view->TimeRatio()) - view->horizontalScrollBar()->value());
    ASSERT_GT(to - from, 30) << "room to drag";
    QSignalSpy presented(player(), &PlayerWidget::framePresented);
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(from, y));
    constexpr int kSteps = 8;
    // Each move waits for a picture before the next: a drag that showed nothing until the release
    // leaves the first move without one.
    for (int i = 1; i <= kSteps; ++i) {
        const qsizetype before = presented.count();
        QTest::mouseMove(area, QPoint(from + (to - from) * i / kSteps, y));
        ASSERT_TRUE(QTest::qWaitFor([&] { return presented.count() > before; }, 10000))
            << "no picture while dragging, move " << i;
    }
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(to, y));
    EXPECT_GT(g_nSeekTime, start + 2 * S);
    EXPECT_EQ(settledIndex(), indexAt(g_nSeekTime, start)) << "the exact frame on release";
}

// Paused while playing, the player shows the frame at the play head, the one a split made next
// lands on: not a frame or two before it that was still on screen.
TEST_F(PlayHeadFrame, APauseShowsTheFrameAtThePlayHead) {
    TImageVideo* clip = indexClipAtItsStart(true);
    ASSERT_TRUE(clip) << "the clip's first frame at its start";
    const int64_t start = clip->VideoItemInfo().nStartTimeLine;
    vp::TPlayOptionBar* bar = w->m_playerPanel->pnPlayOption();
    // Pauses at uneven moments, each play going on from the pause before.
    for (const int playMs : {430, 270, 610, 350, 520, 390}) {
        SCOPED_TRACE(playMs);
        bar->btnPlay->click();
        QTest::qWait(playMs);
        ASSERT_FALSE(bar->btnPause->isHidden());
        bar->btnPause->click();
        const int64_t head = g_nSeekTime;
        ASSERT_LT(head, clip->VideoItemInfo().nEndTimeLine) << "the play ran to the end";
        // The play renders on the project's frame grid (its 25 a second), so the play head stands
        // on the start of a frame the export shows, and a split made there falls on the grid.
        EXPECT_EQ(SnapToProjectFrame(head, g_nTotalTime), head) << "paused off the project's frame grid";
        // The frame whose span holds the play head: the frame on screen when the play had kept up,
        // else the clock's.
        const int want = int((head - start) * kFps / S);
        int got = -1;
        (void)QTest::qWaitFor([&] { return (got = shownIndex()) == want; }, 3000);
        ASSERT_TRUE(playerSettled()) << "the paused player is still busy"; // no later frame of the play comes
        EXPECT_EQ(shownIndex(), want) << "paused at " << head;
    }
}

// Stop puts the play head back at the start and the picture with it (it stood on the frame the
// play had reached); the next play starts there as the first did.
TEST_F(PlayHeadFrame, StopShowsTheFrameAtTheStart) {
    TImageVideo* clip = indexClipAtItsStart(true);
    ASSERT_TRUE(clip) << "the clip's first frame at its start";
    ASSERT_EQ(clip->VideoItemInfo().nStartTimeLine, 0);
    vp::TPlayOptionBar* bar = w->m_playerPanel->pnPlayOption();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        bar->btnPlay->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownIndex() >= 8; }, 10000))
            << "the play showed no later frame";
        bar->btnStop->click();
        EXPECT_EQ(g_nSeekTime, 0);
        (void)QTest::qWaitFor([&] { return shownIndex() == 0; }, 3000);
        ASSERT_TRUE(playerSettled())
            << "the stopped player is still busy"; // no later frame of the play comes
        EXPECT_EQ(shownIndex(), 0) << "the stopped player shows another frame than the start's";
        EXPECT_EQ(player()->frameTime(), 0);
    }
}

// End with a reversed clip last on the timeline shows the last frame of its cut: the source frame
// its cut starts at (played backwards), never the one before it, which lies outside the cut. Cut
// by a split at 4.00 s, and by trims at both ends; the reversed copy is made by the clip panel's
// reverse box as the user makes it.
TEST_F(PlayHeadFrame, EndOnAReversedLastClipShowsTheLastFrameOfItsCut) {
    ASSERT_TRUE(longIndexMedia().ok);
    struct Case {
        const char* name;
        int64_t splitAt;          // a split there, the second half kept last (-1: none)
        int64_t trimFrom, trimTo; // the clip's source cut after trims (0, 0: untouched)
        int lastFrame;            // the source frame shown at End
    };
    const Case cases[] = {{"second half of a split", 4 * S, 0, 0, 4 * kFps},
                          {"trimmed at both ends", -1, S + S / 5, 6 * S, kFps + kFps / 5},
                          {"whole", -1, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (const QList<TImageVideo*> before = itemsOf(Material_TYPE_VIDEO); !before.isEmpty()) {
            ASSERT_TRUE(editor().DeleteItems(before));
        }
        g_nSeekTime = 0;
        ASSERT_TRUE(add(indexTile(true)));
        TImageVideo* clip = itemsOf(Material_TYPE_VIDEO).value(0);
        ASSERT_TRUE(clip);
        if (c.splitAt >= 0) {
            ASSERT_TRUE(editor().SplitItem(clip, c.splitAt));
            clip = itemsOf(Material_TYPE_VIDEO).value(1);
            ASSERT_TRUE(clip);
            ASSERT_EQ(clip->VideoItemInfo().nStartCutTime, c.splitAt);
        }
        if (c.trimTo > 0) {
            ASSERT_TRUE(editor().TrimItem(clip, false, c.trimTo));
            ASSERT_TRUE(editor().TrimItem(clip, true, c.trimFrom));
            clip = itemsOf(Material_TYPE_VIDEO).value(0);
            ASSERT_EQ(clip->VideoItemInfo().nStartCutTime, c.trimFrom);
            ASSERT_EQ(clip->VideoItemInfo().nEndCutTime, c.trimTo);
        }
        // Reversed on the clip panel.
        const TVideoItem& v = clip->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, clip->TimeLineItem()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->ClipEditPanel()->IsInEditStatus(); }, 5000));
        auto* reverse = w->ClipEditPanel()->findChild<QCheckBox*>(QStringLiteral("btnReversePlay"));
        ASSERT_TRUE(reverse && reverse->isVisible());
        QTest::mouseClick(reverse, Qt::LeftButton);
        ASSERT_NE(clip->VideoEditInfo()->bReversePlay, 0);
        w->ClipEditPanel()->CloseEdit(true);
        ASSERT_EQ(clip, itemsOf(Material_TYPE_VIDEO).last()) << "the reversed clip is the last";

        w->m_playerPanel->popView_TimeLineEnd->trigger();
        ASSERT_EQ(g_nSeekTime, g_nTotalTime);
        EXPECT_EQ(settledIndex(), c.lastFrame) << "End at " << g_nTotalTime;
    }
}

// In a project made at 30 frames a second, every way the play head moves leaves it on the
// project's frame grid, and the paused player shows the frame an export shows there: a click on
// the ruler, a drag of the play head, the player's slider (click and drag), the arrow keys, play
// and pause, stop, and a split made at the play head. The clip (25 frames a second) prints its own
// frame numbers.
namespace {

constexpr int kClipFps = 25, kProjectFps = 30;

struct FrameGridPlayHead : EditingWindow {
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    int shownIndex() const { return vetest::shownFrameIndex(player()->frame()); }
    // The project file: the custom frame 1920 × 1080 at 30 frames a second (or fps), the index
    // clip 0–4 s.
    bool openThirtyFpsProject(int fps = kProjectFps) {
        const QString media = QString::fromStdString(indexMedia().path);
        const QJsonObject clip{{"FilePath", media},
                               {"MaterialPath", media},
                               {"IsImage", false},
                               {"IsAudio", false},
                               {"HasAudioTrack", false},
                               {"Width", vetest::IndexClip::kWidth},
                               {"Height", vetest::IndexClip::kHeight},
                               {"VideoAspect", 2.0},
                               {"TotalTime", qint64(4 * S)},
                               {"FileType", 0},
                               {"StartTimeLine", 0},
                               {"EndTimeLine", qint64(4 * S)},
                               {"StartCutTime", 0},
                               {"EndCutTime", qint64(4 * S)},
                               {"MaterialType", 0}};
        QJsonObject root{{"ProjectVer", "1.1.0.0"}, {"TimeZoom", 400},      {"AspectRation", -1},
                         {"CustomWidth", 1920},     {"CustomHeight", 1080}, {"CustomFrameRate", fps},
                         {"CustomVideoRate", 6000}};
        root["TimeLine"] =
            QJsonArray{QJsonObject{{"LineType", 0}, {"LineIndex", 0}, {"MaterialList", QJsonArray{clip}}}};
        const QString path = folders.path() + QStringLiteral("/grid%1.pve").arg(fps);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(root).toJson()) <= 0)
            return false;
        f.close();
        return w->OpenProjectFile(path);
    }
    // The play head stands on the 30 fps grid, and the player (once settled) shows the source
    // frame an export at 30 fps shows there: the clip's frame whose span holds the time.
    void expectOnGridShowingItsFrame(const std::string& how) {
        SCOPED_TRACE(how);
        const int64_t head = g_nSeekTime;
        EXPECT_EQ(SnapToFrame(head, kProjectFps, -1), head) << "the play head at " << head << " µs";
        const int want = int(std::min<int64_t>(head * kClipFps / S, 4 * kClipFps - 1));
        int got = -1;
        (void)QTest::qWaitFor(
            [&] { return player()->frameTime() == g_nSeekTime && (got = shownIndex()) == want; }, 5000);
        EXPECT_TRUE(playerSettled()) << "the player is still busy"; // a later picture of the request has come
        EXPECT_EQ(shownIndex(), want) << "the player at " << head << " µs";
    }
    int xOf(int64_t t) const {
        return int(tl::timeToX(t, view->TimeRatio()) - view->horizontalScrollBar()->value());
    }
    // The ruler's point above a time.
    QPoint onRuler(QWidget* ruler, int64_t t) const {
        const QPoint global = view->viewport()->mapToGlobal(QPoint(xOf(t), 0));
        return QPoint(ruler->mapFromGlobal(global).x(), ruler->height() / 2);
    }
    // A viewport x at or just after time t on the row whose time falls between two frames of
    // the grid (a pixel is a few milliseconds: some fall on a frame).
    QPoint offGrid(int64_t t, const TTimeLineItem* row, double fps) const {
        QPoint p = at(t, row);
        const auto timeOf = [&](int x) {
            return tl::xToTime(x + view->horizontalScrollBar()->value(), view->TimeRatio());
        };
        while (SnapToFrame(timeOf(p.x()), fps, -1) == timeOf(p.x()))
            p.rx() += 1;
        return p;
    }
};

// The time of frame k on a grid of fps frames a second, as the grid's own rounding gives it.
int64_t frameTime(int64_t k, double fps) {
    return SnapToFrame(std::llround(double(k) * 1e6 / fps), fps, -1);
}

} // namespace

TEST_F(FrameGridPlayHead, EveryWayThePlayHeadMovesLandsOnTheProjectsFrameGrid) {
    ASSERT_TRUE(indexMedia().ok);
    MessageBoxAnswerer answers;
    ASSERT_TRUE(openThirtyFpsProject());
    ASSERT_EQ(w->ProjectInfoPanel()->lbl_ProjectFPS->text(), QStringLiteral("30"));
    ASSERT_EQ(g_nTotalTime, 4 * S);
    view->tbTimeZoomChange(tl::kZoomMax); // pixels of a few milliseconds: most fall between frames
    const PTimeLineItem main = rowOf(Material_TYPE_VIDEO);
    ASSERT_TRUE(main);
    // Times between two frames of the grid (and of the clip's own 25 a second).
    const QList<int64_t> between = {517000, 1210000, 2345000};

    // A click on the ruler.
    QWidget* ruler = view->childAt(view->viewport()->geometry().left() + 1, view->RulerHeight() / 2);
    ASSERT_TRUE(ruler);
    for (int64_t t : between) {
        view->horizontalScrollBar()->setValue(std::max(0, int(tl::timeToX(t, view->TimeRatio())) - 200));
        QTest::mouseClick(ruler, Qt::LeftButton, {}, onRuler(ruler, t));
        expectOnGridShowingItsFrame("ruler click near " + std::to_string(t));
    }

    // The play head dragged along the timeline and let go between two frames.
    for (int64_t t : between) {
        const int from = view->GetImgSlipLeft();
        const int to = xOf(t);
        const int y = view->viewport()->height() / 2;
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(from, y));
        QTest::mouseMove(view->viewport(), QPoint((from + to) / 2, y));
        QTest::mouseMove(view->viewport(), QPoint(to, y));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(to, y));
        expectOnGridShowingItsFrame("play head dragged near " + std::to_string(t));
    }

    // The player's slider: a click, and a drag let go.
    vp::PreviewTransport& transport = w->m_playerPanel->transport();
    for (const int fill : {131, 377, 613}) {
        transport.SeekByTrack(fill, 1000);
        expectOnGridShowingItsFrame("slider click at " + std::to_string(fill));
        ASSERT_TRUE(transport.BeginThumbDrag());
        transport.ThumbDragTo(fill + 97, 1000);
        transport.EndThumbDrag();
        expectOnGridShowingItsFrame("slider drag to " + std::to_string(fill + 97));
    }

    // The arrow keys step whole frames, the same number either way.
    transport.SeekToTime(S, true);
    ASSERT_EQ(g_nSeekTime, S);
    ASSERT_TRUE(activateAndWait(w)); // the keys go to the main window in front
    QTest::keyClick(w->sbOption, Qt::Key_Right);
    const int64_t step = g_nSeekTime - S;
    EXPECT_GT(step, 0);
    expectOnGridShowingItsFrame("right arrow");
    QTest::keyClick(w->sbOption, Qt::Key_Left);
    EXPECT_EQ(g_nSeekTime, S) << "back by the step it went forward";
    QTest::keyClick(w->sbOption, Qt::Key_Right, Qt::ShiftModifier);
    expectOnGridShowingItsFrame("shift right arrow");

    // Play and pause at uneven moments, each play from the pause before; then stop.
    vp::TPlayOptionBar* bar = w->m_playerPanel->pnPlayOption();
    for (const int playMs : {230, 410, 170}) {
        bar->btnPlay->click();
        QTest::qWait(playMs);
        bar->btnPause->click();
        ASSERT_LT(g_nSeekTime, g_nTotalTime) << "the play ran to the end";
        expectOnGridShowingItsFrame("paused after " + std::to_string(playMs) + " ms");
    }
    bar->btnStop->click();
    expectOnGridShowingItsFrame("stop");

    // A split at the play head after a click between two frames: the cut is on the grid.
    view->horizontalScrollBar()->setValue(std::max(0, int(tl::timeToX(between[1], view->TimeRatio())) - 200));
    QTest::mouseClick(ruler, Qt::LeftButton, {}, onRuler(ruler, between[1]));
    TImageVideo* clip = main->lstItem->at(0);
    clip->SetSelected(true);
    g_SelectVideoTimeLineItem = clip;
    w->SetbtnSplitStatus(g_nSeekTime);
    ASSERT_TRUE(w->btnSplit->Enabled());
    QTest::mouseClick(w->btnSplit, Qt::LeftButton);
    ASSERT_EQ(main->lstItem->size(), 2);
    const int64_t cut = main->lstItem->at(1)->VideoItemInfo().nStartTimeLine;
    EXPECT_EQ(SnapToFrame(cut, kProjectFps, -1), cut) << "the cut at " << cut;
    EXPECT_EQ(main->lstItem->at(0)->VideoItemInfo().nEndTimeLine, cut);
    expectOnGridShowingItsFrame("split");
}

// Dragging either edge of an item on every kind of row that can be trimmed leaves both its ends
// on the project's frame grid at each rate, and the play head parked at the trimmed edge with
// them: on the main track every clip after the trimmed one moves with it and stays on the grid.
// Each drag is let go at a pixel whose time falls between two frames.
TEST_F(FrameGridPlayHead, EveryTrimmedEdgeLandsOnTheProjectsFrameGrid) {
    ASSERT_TRUE(indexMedia().ok);
    MessageBoxAnswerer answers; // a change left unsaved is saved when the next rate's project opens
    const QString shader = ProgramDataDir() + QStringLiteral("Materials/Filter/cool/cool.frag");
    ASSERT_TRUE(QFileInfo::exists(shader));
    for (const int fps : {24, 25, 30, 60}) {
        SCOPED_TRACE("project at " + std::to_string(fps) + " fps");
        ASSERT_TRUE(openThirtyFpsProject(fps));
        ASSERT_EQ(w->ProjectInfoPanel()->lbl_ProjectFPS->text(), QString::number(fps));
        // A photo after the index clip on the main track; a picture in picture, a music and a
        // filter item from 0 s on rows of their own.
        g_nSeekTime = 4 * S;
        TImageVideo* photo = add(fileTile(media().picture, 3 * S, false, true));
        g_nSeekTime = 0;
        TImageVideo* pip = add(fileTile(media().clip, 3 * S, false, false), Material_TYPE_PICTUREINVIDEO);
        TImageVideo* music = add(fileTile(media().tone, 3 * S, true, false));
        tl::MaterialTile cool;
        cool.FnType = Material_TYPE_FILTER;
        cool.strMaterialPath = cool.FAddVideoInfo.strPath = shader;
        cool.strMaterialType = QStringLiteral("shader");
        cool.FstrDisplayText = QStringLiteral("Cool");
        cool.FAddVideoInfo.nTotalTime = 3 * S;
        TImageVideo* filter = add(cool);
        const PTimeLineItem main = rowOf(Material_TYPE_VIDEO);
        ASSERT_TRUE(main && photo && pip && music && filter);
        ASSERT_EQ(photo->TimeLineItem(), main);
        ASSERT_EQ(pip->TimeLineItem()->nType, Material_TYPE_PICTUREINVIDEO);
        ASSERT_EQ(music->TimeLineItem()->nType, Material_TYPE_MUSIC);
        ASSERT_EQ(filter->TimeLineItem()->nType, Material_TYPE_FILTER);
        TImageVideo* clip = main->lstItem->at(0);
        view->horizontalScrollBar()->setValue(0);

        struct Drag {
            const char* what;
            TImageVideo* item;
            bool left;  // the left edge (else the right)
            int64_t to; // about where it is let go
        };
        const Drag drags[] = {
            {"main clip's right edge, shortened", clip, false, 1372549},
            {"main clip's left edge, shortened", clip, true, 531863},
            {"photo's right edge, lengthened", photo, false, 0},
            {"picture in picture's right edge", pip, false, 2230000},
            {"picture in picture's left edge", pip, true, 610000},
            {"music's right edge", music, false, 2170000},
            {"music's left edge", music, true, 440000},
            {"filter's right edge", filter, false, 2290000},
            {"filter's left edge", filter, true, 670000},
        };
        for (const Drag& d : drags) {
            SCOPED_TRACE(d.what);
            ASSERT_TRUE(view->rows().IsVideoInTimeLine(d.item));
            const TVideoItem before = d.item->VideoItemInfo();
            const PTimeLineItem row = d.item->TimeLineItem();
            editor().UnSelectedVideoTimeLineItem(nullptr);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              at((before.nStartTimeLine + before.nEndTimeLine) / 2, row)); // selected
            const int64_t to = d.to > 0 ? d.to : before.nEndTimeLine + 2345678;
            const QPoint edge = d.left ? at(before.nStartTimeLine, row) + QPoint(2, 0)
                                       : at(before.nEndTimeLine, row) - QPoint(2, 0);
            const QPoint drop = offGrid(to, row, fps) + (d.left ? QPoint(2, 0) : QPoint(-2, 0));
            vetest::dragOnTimeline(view, edge, drop);
            const TVideoItem& after = d.item->VideoItemInfo();
            ASSERT_NE(after.nEndTimeLine - after.nStartTimeLine, before.nEndTimeLine - before.nStartTimeLine)
                << "the drag trimmed nothing";
            EXPECT_EQ(SnapToFrame(after.nStartTimeLine, fps, -1), after.nStartTimeLine) << "the start";
            EXPECT_EQ(SnapToFrame(after.nEndTimeLine, fps, -1), after.nEndTimeLine) << "the end";
            // What stays on the timeline shows the same moments of its source: a left edge moved
            // over a clip moves its cut's start with it, on every row (the main row keeps its start).
            if (d.item->HasSourceLength() && d.left && row != main) {
                EXPECT_EQ(after.nStartCutTime - before.nStartCutTime,
                          after.nStartTimeLine - before.nStartTimeLine)
                    << "the cut's start follows the edge";
                EXPECT_EQ(after.nEndCutTime, before.nEndCutTime) << "the cut's end stays";
            }
            // Near the drop: a frame, the pixels the press and drop stand off the edge, and the
            // eight pixels within which an edge snaps to another item's edge or the play head.
            EXPECT_LE(
                std::llabs((d.left && row != main ? after.nStartTimeLine : after.nEndTimeLine) -
                           (row == main && d.left ? before.nEndTimeLine - (to - before.nStartTimeLine) : to)),
                int64_t(1e6 / fps) + int64_t(view->TimeRatio() * 1000 * (4 + 8 + 1)))
                << "the edge near the drop";
            EXPECT_EQ(SnapToFrame(g_nSeekTime, fps, -1), g_nSeekTime) << "the play head at " << g_nSeekTime;
            EXPECT_EQ(g_nSeekTime, d.left ? after.nStartTimeLine : after.nEndTimeLine)
                << "the play head parked at the trimmed edge";
            for (const TImageVideo* c : *main->lstItem) {
                EXPECT_EQ(SnapToFrame(c->VideoItemInfo().nStartTimeLine, fps, -1),
                          c->VideoItemInfo().nStartTimeLine);
                EXPECT_EQ(SnapToFrame(c->VideoItemInfo().nEndTimeLine, fps, -1),
                          c->VideoItemInfo().nEndTimeLine);
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return player()->frameTime() == g_nSeekTime; }, 5000))
                << "the player shows " << player()->frameTime() << " for the play head at " << g_nSeekTime;
        }
        EXPECT_EQ(SnapToFrame(g_nTotalTime, fps, -1), g_nTotalTime) << "the project's length";
    }
}

// View › Next frame and Previous frame, their keys (→ / ←) and the player's own commands move the
// play head by exactly one frame of the project's grid at every rate (a fixed twentieth of a second
// went two frames at 30 and 60 fps).
TEST_F(FrameGridPlayHead, NextAndPreviousFrameMoveOneProjectFrameAtEveryRate) {
    ASSERT_TRUE(indexMedia().ok);
    MessageBoxAnswerer answers;
    // The title bar's View word opens the player's menu; the menu bar's View items run the
    // window's commands.
    QMenu* viewMenu = w->m_playerPanel->popView();
    ASSERT_TRUE(viewMenu);
    const auto fromViewWord = [&](QAction* a) {
        return [this, viewMenu, a] {
            QTest::mouseClick(w->lblMenu_View, Qt::LeftButton, {}, w->lblMenu_View->rect().center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return viewMenu->isVisible(); }, 3000));
            ASSERT_TRUE(a && a->isEnabled());
            QTest::mouseClick(viewMenu, Qt::LeftButton, {}, viewMenu->actionGeometry(a).center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !viewMenu->isVisible(); }, 3000));
        };
    };
    struct Way {
        const char* what;
        std::function<void()> next, back;
    };
    const Way ways[] = {
        {"arrow keys", [&] { QTest::keyClick(w->sbOption, Qt::Key_Right); },
         [&] { QTest::keyClick(w->sbOption, Qt::Key_Left); }},
        {"the View word's menu", fromViewWord(w->m_playerPanel->popView_NextFrame),
         fromViewWord(w->m_playerPanel->popView_BackFrame)},
        {"the menu bar's View items", [&] { w->OnMenuCommand(menus::Command::NextFrame); },
         [&] { w->OnMenuCommand(menus::Command::BackFrame); }},
    };
    for (const int fps : {24, 25, 30, 60}) {
        SCOPED_TRACE("project at " + std::to_string(fps) + " fps");
        ASSERT_TRUE(openThirtyFpsProject(fps));
        ASSERT_EQ(w->ProjectInfoPanel()->lbl_ProjectFPS->text(), QString::number(fps));
        vp::PreviewTransport& transport = w->m_playerPanel->transport();
        for (const Way& way : ways) {
            SCOPED_TRACE(way.what);
            ASSERT_TRUE(activateAndWait(w)); // the keys go to the main window in front
            ASSERT_FALSE(w->ClipEditPanel()->IsInEditStatus());
            ASSERT_EQ(g_SelectVideoTimeLineItem, nullptr);
            if (&way == &ways[0])
                ASSERT_EQ(QApplication::activeWindow(), w)
                    << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className()
                                                     : "none");
            const int64_t k = 37;
            transport.SeekToTime(frameTime(k, fps), true);
            ASSERT_EQ(g_nSeekTime, frameTime(k, fps));
            for (int i = 1; i <= 3; ++i) {
                way.next();
                ASSERT_EQ(g_nSeekTime, frameTime(k + i, fps)) << "after " << i << " steps forward";
            }
            for (int i = 1; i <= 4; ++i) {
                way.back();
                ASSERT_EQ(g_nSeekTime, frameTime(k + 3 - i, fps)) << "after " << i << " steps back";
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return player()->frameTime() == g_nSeekTime; }, 5000));
        }
    }
}

} // namespace PlayHeadFrameTest_cpp
