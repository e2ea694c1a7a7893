// A new user's first project, end to end, through the real main window with the real engine on
// the offscreen platform and a fresh home folder: the start page, an import of a folder of real
// media, editing on the timeline, play, save as, the recent list, a kill with the draft offered
// at the next start, export to MP4 and MP3, and the exit. Every failure names its step.
//
// The run drives the window as the user does: buttons are clicked, timeline items are clicked and
// dragged, tiles double-clicked, modal windows answered by their own buttons. Where the offscreen
// platform cannot do what the user's hand does, the test calls the command that the hand would
// reach, and says so where it does.
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "e2e/UserDriver.h"
#include "e2e/WindowRun.h"
#include "engine/EngineBridge.h"
#include "export/ConvertFrm.h"
#include "export/ExportFrm.h"
#include "media/AddFileFailedFrm.h"
#include "media/ProbeMediaInfo.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "project/DraftSaver.h"
#include "project/ProjectCommands.h"
#include "shell/MainFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/MainMenus.h"
#include "shell/NeighbourServices.h"
#include "shell/Satellites.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "startpage/StartPage.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "support/ShellTestSupport.h"
#include "timeline/DropRules.h"
#include "timeline/TimelineEditor.h"
#include "videoengine/preview/Player.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace FirstProjectTest_cpp {

using namespace e2e;

namespace {

constexpr int64_t S = 1000000;
constexpr int kWait = 60000; // ms: generous, for a loaded machine

// ---------------------------------------------------------------- the media the user imports

// The first clip: blue with a white bar 192 px wide that moves right by 192 px a second.
// The second: orange with a black band 108 px high that moves down by 180 px a second.
const QColor kBlue(0x30, 0x50, 0xA0), kOrange(0xC0, 0x60, 0x20), kGreen(0x10, 0xC8, 0x10);

struct Media {
    vetest::TempDir dir;
    QString folder, clipA, clipB, phone, logo, music, broken;
    bool make() {
        folder = QString::fromStdString(dir.path()) + "/My media";
        QDir().mkpath(folder);
        clipA = folder + "/beach.mp4";
        clipB = folder + "/city.mp4";
        phone = folder + "/phone.mp4";
        logo = folder + "/logo.png";
        music = folder + "/song.mp3";
        broken = folder + "/broken.mp4";
        const std::string plain = dir.file("phone-plain.mp4");
        auto clip = [](const QString& path, const char* base, const char* bar, const char* barSize,
                       const char* where, int seconds, int tone) {
            const std::string d = std::to_string(seconds);
            return vetest::runFfmpeg(
                {"-f",
                 "lavfi",
                 "-i",
                 std::string("color=c=") + base + ":s=1920x1080:r=25:d=" + d,
                 "-f",
                 "lavfi",
                 "-i",
                 std::string("color=c=") + bar + ":s=" + barSize + ":r=25:d=" + d,
                 "-f",
                 "lavfi",
                 "-i",
                 "sine=frequency=" + std::to_string(tone) + ":sample_rate=44100:duration=" + d,
                 "-filter_complex",
                 std::string("[0][1]overlay=") + where + ":eval=frame,format=yuv420p[v]",
                 "-map",
                 "[v]",
                 "-map",
                 "2",
                 "-c:v",
                 "libx264",
                 "-preset",
                 "ultrafast",
                 "-b:v",
                 "600k",
                 "-g",
                 "25",
                 "-c:a",
                 "aac",
                 "-b:a",
                 "64k",
                 "-ac",
                 "2",
                 "-shortest",
                 path.toStdString()});
        };
        std::FILE* f = std::fopen(broken.toLocal8Bit().constData(), "wb");
        if (!f)
            return false;
        std::fputs("this is not a video, only its name says so\n", f);
        std::fclose(f);
        return clip(clipA, "0x3050A0", "white", "192x1080", "x='192*t':y=0", 10, 440) &&
               clip(clipB, "0xC06020", "black", "1920x108", "x=0:y='180*t'", 6, 660) &&
               // A phone held upright: stored 320 x 180 with a quarter-turn display matrix.
               vetest::runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=320x180:r=30:d=3", "-f", "lavfi", "-i",
                                  "sine=frequency=330:duration=3", "-c:v", "libx264", "-preset", "ultrafast",
                                  "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", plain}) &&
               vetest::runFfmpeg(
                   {"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", phone.toStdString()}) &&
               // A logo: an opaque green block in the middle half, the rest transparent.
               vetest::runFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=480x270:d=1", "-vf",
                                  "format=rgba,geq=r='16':g='200':b='16':a='if(between(X,120,359)*between(Y,"
                                  "68,201),255,0)'",
                                  "-frames:v", "1", "-update", "1", logo.toStdString()}) &&
               vetest::makeTone(music.toStdString(), 12, 0.4, 0);
    }
};

// ---------------------------------------------------------------- pictures of this run

// Whether a point of the frame lies on (or next to) the logo's opaque block: the middle half of
// the picture's rectangle, both ways.
bool onLogoBlock(const SLIDE_RECT& r, double fx, double fy) {
    const double rx = (fx - r.Left) / (r.Right - r.Left), ry = (fy - r.Top) / (r.Bottom - r.Top);
    return rx >= 0.2 && rx <= 0.8 && ry >= 0.2 && ry <= 0.8;
}
// Where the first clip's white bar is at a second of the clip, as fractions of the width.
bool onBar(double fx, double seconds) {
    return fx >= seconds / 10.0 && fx < seconds / 10.0 + 0.1;
}

// ---------------------------------------------------------------- the run

class FirstProject : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        g_strLangFile.clear();
        ASSERT_TRUE(media.make()) << "the test's media could not be made with ffmpeg";
        makeRunFolders(media.dir.path(), saveFolder, exportFolder);
        answerer.saveAsPath = saveFolder + "/first.pve";
    }
    void TearDown() override { closeMainWindow(w); }

    // Starts the program's main window as main() does and waits until the editor is up.
    void startProgram(const QStringList& arguments = {}) {
        w = new TfrmMain(arguments);
        CreateSatelliteWindows(w);
        w->FormShow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing() && !pj::IsLoadingProject(); }, kWait))
            << "the editor did not come up";
        // The window as a user's screen shows it.
        w->btnRestoreClick(nullptr);
        w->setGeometry(QRect(0, 0, 1600, 1000));
        QApplication::processEvents();
    }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    tl::TimelineEditor& editor() { return w->sbOption->editor(); }
    // The player's frame once it shows the time (within a frame); null image when it never does.
    QImage frameAt(int64_t t) {
        w->m_playerPanel->transport().SeekToTime(t, true);
        PlayerWidget* p = player();
        if (!p || !QTest::qWaitFor(
                      [&] {
                          int32_t pw = 0, ph = 0;
                          p->preferredSize(pw, ph);
                          const QSize size = p->frame().size();
                          // The whole picture fits the player at its own aspect.
                          return std::llabs(p->frameTime() - t) <= 40000 &&
                                 (size.width() == pw || size.height() == ph);
                      },
                      kWait))
            return {};
        // Nothing asked of the player still on its way: no late frame of an earlier seek comes after.
        const std::shared_ptr<ve::Player> engine = ve::playerOf(w->m_engine->VirtualVideo(), false);
        if (!engine || !QTest::qWaitFor([&] { return engine->idle(); }, kWait))
            return {};
        QApplication::processEvents(); // the widget's queued repaint
        if (std::llabs(p->frameTime() - t) > 40000)
            return {};
        return p->frame();
    }
    bool dropTileAt(TImageEx* tile, QPoint vpPos) { return dropTileOnTimeline(w->sbOption, tile, vpPos); }
    QPoint timeToViewport(int64_t t, int canvasY) const { return timeInViewport(w->sbOption, t, canvasY); }

public:
    void stepStart();
    void stepImport();
    void stepEdit();
    void stepPlay();
    void stepScrub();
    void stepSaveAndReopen();
    void stepKillAndRestart();
    void stepExport();
    void stepExit();

protected:
    IsolatedUserFolders folders;
    Media media;
    Answerer answerer;
    QString saveFolder, exportFolder;
    TfrmMain* w = nullptr;
    // Carried from step to step.
    QList<ItemRecord> savedTimeline;
    QImage savedFrame;
    QByteArray savedProjectBytes;
    SLIDE_RECT pipRect{0, 0, 0, 0};
    int64_t projectLength = 0;
};

// 1. No settings: the start page shows; New project in 16:9.
void FirstProject::stepStart() {
    ASSERT_FALSE(QFileInfo::exists(SettingFilePath(GetConfigDir()))) << "the home folder is fresh";
    startProgram();
    EXPECT_EQ(answerer.startPages, 1) << "the start page is shown once";
    EXPECT_EQ(w->m_nAspectRatio, 0) << "New project is 16:9";
    const QSize frame = w->GetDefaultFrameSize();
    ASSERT_GT(frame.height(), 0);
    EXPECT_EQ(frame.width() * 9, frame.height() * 16) << frame.width() << "x" << frame.height();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(itemCount(rowOfType(Material_TYPE_VIDEO)), 0) << "the new project is empty";
}

// 2. Import a folder: five tiles with their lengths, the broken file in the failure list.
void FirstProject::stepImport() {
    // The library's import-folder command after its folder dialog (ImportFolder returns when the
    // import has ended).
    w->ImportMediaFolder(media.folder);
    TLocalMediaList* list = w->sbVideoList;
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->tiles().size() >= 5 && !list->IsLoading(); }, kWait));
    ASSERT_EQ(list->tiles().size(), 5) << "five tiles";
    struct Want {
        QString path;
        int64_t length;
        bool image, audio;
    };
    const Want wants[] = {{media.clipA, 10 * S, false, false},
                          {media.clipB, 6 * S, false, false},
                          {media.phone, 3 * S, false, false},
                          {media.logo, PICTURE_TILE_LENGTH, true, false},
                          {media.music, 12 * S, false, true}};
    for (const Want& want : wants) {
        SCOPED_TRACE(QFileInfo(want.path).fileName().toStdString());
        TImageEx* tile = tileOf(list, want.path);
        ASSERT_NE(tile, nullptr) << "a tile for the file";
        EXPECT_NEAR(double(tile->VideoInfo().nTotalTime), double(want.length), 50000) << "its length";
        EXPECT_EQ(bool(tile->VideoInfo().bImage), want.image);
        EXPECT_EQ(bool(tile->VideoInfo().bAudio), want.audio);
    }
    // The phone clip stands upright.
    TImageEx* phone = tileOf(list, media.phone);
    ASSERT_NE(phone, nullptr);
    EXPECT_GT(phone->VideoInfo().nHeight, phone->VideoInfo().nWidth) << "the rotation tag is followed";
    EXPECT_EQ(tileOf(list, media.broken), nullptr);
    ASSERT_EQ(answerer.failedLists.size(), 1) << "the failure window is shown once";
    EXPECT_TRUE(answerer.failedLists.first().contains("broken.mp4"))
        << answerer.failedLists.first().toStdString();
    EXPECT_FALSE(answerer.failedLists.first().contains("beach.mp4"));
}

// 3. Both clips on the main track, the picture over the first, the music; split, delete, undo,
// redo, move the picture, trim the music to the project's end.
void FirstProject::stepEdit() {
    TLocalMediaList* list = w->sbVideoList;
    TTimelineView* view = w->sbOption;
    auto doubleClickTile = [&](const QString& path) {
        TImageEx* tile = tileOf(list, path);
        ASSERT_NE(tile, nullptr);
        const QRect r = list->TileViewportRect(tile);
        ASSERT_TRUE(list->viewport()->rect().contains(r.center())) << "the tile is in sight";
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    };
    PTimeLineItem main = rowOfType(Material_TYPE_VIDEO);
    ASSERT_NE(main, nullptr);
    ASSERT_NO_FATAL_FAILURE(doubleClickTile(media.clipA));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(main) == 1; }, kWait)) << "the first clip is added";
    ASSERT_NO_FATAL_FAILURE(doubleClickTile(media.clipB));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(main) == 2; }, kWait)) << "the second clip is added";
    EXPECT_EQ(QFileInfo(itemAt(main, 0)->strMaterialPath()).fileName(), "beach.mp4");
    EXPECT_EQ(itemAt(main, 1)->VideoItemInfo().nStartTimeLine, itemAt(main, 0)->VideoItemInfo().nEndTimeLine);
    EXPECT_NEAR(double(itemAt(main, 0)->Duration()), 10.0 * S, 50000);
    EXPECT_NEAR(double(itemAt(main, 1)->Duration()), 6.0 * S, 50000);

    // The picture dragged from the library onto the upper edge of the main row: a new
    // picture-in-video row above it, the picture at the start.
    view->ReposeTimeLineItem();
    TImageEx* logoTile = tileOf(list, media.logo);
    ASSERT_NE(logoTile, nullptr);
    bool dropped = false;
    for (int dy = -6; dy <= 6 && !dropped; ++dy) {
        const QPoint at = timeToViewport(0, main->nTop + dy) + QPoint(4, 0);
        dropped = dropTileAt(logoTile, at) && rowOfType(Material_TYPE_PICTUREINVIDEO) &&
                  itemCount(rowOfType(Material_TYPE_PICTUREINVIDEO)) == 1;
    }
    ASSERT_TRUE(dropped) << "the picture lands on a picture-in-video row";
    TImageVideo* pip = itemAt(rowOfType(Material_TYPE_PICTUREINVIDEO), 0);
    EXPECT_EQ(pip->Duration(), PICTURE_TILE_LENGTH);

    // The music: the play head goes home, a double click on its tile puts it on a music row.
    w->m_playerPanel->transport().JumpTo(0);
    ASSERT_NO_FATAL_FAILURE(doubleClickTile(media.music));
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(rowOfType(Material_TYPE_MUSIC)) == 1; }, kWait))
        << "the music is on a music row";
    TImageVideo* music = itemAt(rowOfType(Material_TYPE_MUSIC), 0);
    EXPECT_EQ(music->VideoItemInfo().nStartTimeLine, 0);
    EXPECT_NEAR(double(music->Duration()), 12.0 * S, 50000);

    // Split the first clip at 4 s: select it, the play head to 4 s, the tool bar's split button.
    view->ReposeTimeLineItem();
    clickItem(view, itemAt(main, 0), 0.2);
    ASSERT_EQ(g_SelectVideoTimeLineItem, itemAt(main, 0)) << "a click selects the first clip";
    // A click on the ruler at 4 s (the ruler strip hands its presses to these two).
    const QPoint onRuler(int(std::lround(4000.0 / view->TimeRatio())) - view->horizontalScrollBar()->value(),
                         5);
    view->rulerPress(onRuler, view->mapToGlobal(onRuler));
    view->rulerRelease(onRuler, view->mapToGlobal(onRuler));
    QApplication::processEvents();
    const int64_t splitAt = g_nSeekTime;
    ASSERT_NEAR(double(splitAt), 4.0 * S, view->TimeRatio() * 1000)
        << "the play head is at 4 s (within a pixel)";
    ASSERT_TRUE(w->btnSplit->Enabled()) << "split is offered for the selected clip at the play head";
    clickWidget(w->btnSplit);
    ASSERT_EQ(itemCount(main), 3) << "the split gives two parts";
    EXPECT_EQ(itemAt(main, 0)->VideoItemInfo().nEndTimeLine, splitAt);
    EXPECT_EQ(itemAt(main, 1)->VideoItemInfo().nStartCutTime, splitAt);

    // Delete the second half: select it, the tool bar's delete button.
    view->ReposeTimeLineItem();
    clickItem(view, itemAt(main, 1));
    ASSERT_EQ(g_SelectVideoTimeLineItem, itemAt(main, 1));
    clickWidget(w->btnRemove);
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(main) == 2; }, kWait)) << "the second half is deleted";
    EXPECT_EQ(itemAt(main, 1)->VideoItemInfo().nStartTimeLine, splitAt) << "the second clip closes up";
    const QList<ItemRecord> afterDelete = timelineRecords();

    // Undo brings the half back; redo deletes it again.
    ASSERT_TRUE(w->btnReback->Enabled());
    clickWidget(w->btnReback);
    EXPECT_EQ(itemCount(main), 3) << "undo";
    ASSERT_TRUE(w->btnRecover->Enabled());
    clickWidget(w->btnRecover);
    EXPECT_EQ(itemCount(main), 2) << "redo";
    EXPECT_EQ(timelineRecords(), afterDelete) << "redo gives the timeline of the delete";
    projectLength = itemAt(main, 1)->VideoItemInfo().nEndTimeLine;
    EXPECT_NEAR(double(projectLength), 10.0 * S, 50000);

    // Move the picture half a second to the right by dragging it.
    view->ReposeTimeLineItem();
    pip = itemAt(rowOfType(Material_TYPE_PICTUREINVIDEO), 0);
    const int64_t pipStart = pip->VideoItemInfo().nStartTimeLine;
    const int dx = std::max(6, int(std::lround(600.0 / view->TimeRatio())));
    const QPoint grab = itemPoint(view, pip, 0.5);
    dragInView(view, grab, grab + QPoint(dx, 0));
    pip = itemAt(rowOfType(Material_TYPE_PICTUREINVIDEO), 0);
    ASSERT_NE(pip, nullptr);
    EXPECT_GT(pip->VideoItemInfo().nStartTimeLine, pipStart) << "the picture moved right";
    EXPECT_EQ(pip->Duration(), PICTURE_TILE_LENGTH) << "a move keeps the length";
    ASSERT_LT(pip->VideoItemInfo().nStartTimeLine, 1 * S) << "the picture still covers 1 s";
    pipRect = pip->rcMediaPos();
    ASSERT_LT(pipRect.Left, pipRect.Right);
    ASSERT_LT(pipRect.Top, pipRect.Bottom);

    // Trim the music: its right edge dragged to the project's end.
    view->ReposeTimeLineItem();
    music = itemAt(rowOfType(Material_TYPE_MUSIC), 0);
    const QPoint edge = itemPoint(view, music, 1.0) - QPoint(2, 0);
    dragInView(view, edge, timeToViewport(projectLength, edge.y() + view->verticalScrollBar()->value()));
    music = itemAt(rowOfType(Material_TYPE_MUSIC), 0);
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->VideoItemInfo().nStartTimeLine, 0);
    EXPECT_EQ(music->VideoItemInfo().nEndTimeLine, projectLength) << "the music ends with the video";
    EXPECT_EQ(g_nTotalTime, projectLength) << "the project's length";
}

// 4. Play from 0 for 2 s; then to the end: play-finished once.
void FirstProject::stepPlay() {
    eb::EngineBridge* engine = w->m_engine;
    vp::PreviewTransport& transport = w->m_playerPanel->transport();
    transport.JumpTo(0);
    QSignalSpy heads(engine, &eb::EngineBridge::playHeadMoved);
    QSignalSpy finished(engine, &eb::EngineBridge::playFinished);
    vp::TPlayOptionBar* bar = w->m_playerPanel->pnPlayOption();
    // While playing the clips decode forward only: a play never sends a clip back to a key frame.
    const std::shared_ptr<ve::Player> preview = ve::playerOf(engine->VirtualVideo(), false);
    ASSERT_NE(preview, nullptr);
    const int64_t backBefore = preview->sourceSeeksBack();
    bar->btnPlay->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->PlayStatus() == eb::PLAY_STATUS_PLAYING; }, kWait))
        << "play starts";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !heads.isEmpty() && heads.last().at(0).toLongLong() >= 2 * S; }, kWait))
        << "two seconds are played";
    EXPECT_EQ(preview->sourceSeeksBack(), backBefore) << "a clip went back while playing";
    bar->btnPause->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->PlayStatus() != eb::PLAY_STATUS_PLAYING; }, kWait));
    // The play head went forward, never back, while playing. Paused, it rests on the frame on
    // screen, which trails the clock: by a frame or two, and on a busy machine by what the play
    // skipped to catch up (here up to the next key frame, a second on). How far is the benchmarks'
    // to judge; the pause stays inside what was played, and the player shows the play head's frame.
    ASSERT_GE(heads.size(), 2) << "the play head moves while playing";
    qint64 most = -1;
    for (qsizetype i = 0; i < heads.size(); ++i) {
        const qint64 head = heads.at(i).at(0).toLongLong();
        if (i + 1 < heads.size()) {
            EXPECT_GE(head, most) << "the play head never goes back while playing";
        }
        most = std::max(most, head);
    }
    const qint64 paused = heads.last().at(0).toLongLong();
    EXPECT_GE(paused, S) << "paused far behind where the play stood (" << most << ")";
    EXPECT_TRUE(QTest::qWaitFor([&] { return player()->frameTime() == paused; }, kWait))
        << "the paused player shows " << player()->frameTime() << ", the play head stands at " << paused;
    // The frame shown is the first clip's at its time: the bar where it belongs, blue elsewhere,
    // away from the picture.
    const QImage frame = player()->frame();
    const double t = player()->frameTime() / double(S);
    ASSERT_FALSE(frame.isNull());
    for (double fx : {0.05, 0.15, 0.25, 0.35, 0.45, 0.65, 0.85, 0.95}) {
        const double fy = 0.04;
        if (onLogoBlock(pipRect, fx, fy) || std::abs(fx - t / 10) < 0.02 ||
            std::abs(fx - t / 10 - 0.1) < 0.02)
            continue;
        const QColor c = pixelAt(frame, fx, fy);
        if (onBar(fx, t))
            EXPECT_TRUE(white(c)) << "bar at x " << fx << " t " << t << ": " << describe(c);
        else
            EXPECT_TRUE(near(c, kBlue)) << "blue at x " << fx << " t " << t << ": " << describe(c);
    }
    EXPECT_FALSE(finished.size()) << "no play-finished while paused in the middle";

    // Played through from 8.5 s: play-finished once at the end, and the second clip was shown.
    transport.SeekToTime(projectLength - 15 * S / 10, true);
    QApplication::processEvents();
    const int64_t backAtSecondPlay = preview->sourceSeeksBack();
    bar->btnPlay->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() >= 1; }, kWait)) << "play-finished comes";
    EXPECT_EQ(preview->sourceSeeksBack(), backAtSecondPlay) << "a clip went back while playing to the end";
    // Once the player stands with nothing on its way, a second signal can only be one already sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->idle(); }, kWait));
    QApplication::processEvents();
    EXPECT_EQ(finished.size(), 1) << "play-finished comes once";
    EXPECT_NE(engine->PlayStatus(), eb::PLAY_STATUS_PLAYING);
    const QImage end = player()->frame();
    ASSERT_FALSE(end.isNull());
    EXPECT_TRUE(near(pixelAt(end, 0.5, 0.5), kOrange))
        << "the last frame is the second clip's: " << describe(pixelAt(end, 0.5, 0.5));
}

// 4b. The paused play head dragged back and forth over a second of the first clip: each place shows
// its frame, and dragging over the same stretch again shows the same pictures while the clips seek
// no more (the preview keeps the pictures of the group it decoded).
void FirstProject::stepScrub() {
    const std::shared_ptr<ve::Player> preview = ve::playerOf(w->m_engine->VirtualVideo(), false);
    ASSERT_NE(preview, nullptr);
    std::vector<int64_t> places;
    for (int k = 0; k <= 4; ++k)
        places.push_back(S + k * S / 4);
    for (int k = 3; k >= 1; --k)
        places.push_back(S + k * S / 4 + S / 8);
    std::vector<QImage> first;
    for (const int64_t t : places) {
        first.push_back(frameAt(t));
        ASSERT_FALSE(first.back().isNull()) << "the player shows " << t;
    }
    const int64_t seeks = preview->sourceSeeks();
    for (size_t i = 0; i < places.size(); ++i) {
        const QImage again = frameAt(places[i]);
        ASSERT_FALSE(again.isNull()) << "the player shows " << places[i];
        EXPECT_TRUE(again == first[i]) << "the same picture at " << places[i];
    }
    EXPECT_EQ(preview->sourceSeeks(), seeks) << "dragging over the same stretch again seeks no more";
}

// 5. Save as first.pve, close the project, reopen it from the recent list: the same timeline and
// the same picture at 3 s.
void FirstProject::stepSaveAndReopen() {
    savedFrame = frameAt(3 * S);
    ASSERT_FALSE(savedFrame.isNull()) << "the player shows 3 s";
    savedTimeline = timelineRecords();
    ASSERT_EQ(savedTimeline.size(), 4) << "two clips, the picture and the music";
    // File > Save as, answered with first.pve in the projects folder.
    w->OnMenuCommand(menus::Command::SaveAs);
    EXPECT_EQ(answerer.saveDialogs, 1) << "the save dialog asks for a name";
    // The write runs on its worker while the window stays free: its end comes a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->IsProjectSaving(); }, kWait));
    const QString path = answerer.saveAsPath;
    ASSERT_TRUE(QFileInfo::exists(path)) << "first.pve is written";
    EXPECT_EQ(g_strProjectFile, path);
    savedProjectBytes = readTextFile(path);

    // Close the project: the title bar's close goes back to the start page; New project there.
    const int pages = answerer.startPages;
    w->btnFrmClose->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.startPages > pages && w->isEditing(); }, kWait))
        << "the start page comes back and a new project opens";
    EXPECT_EQ(itemCount(rowOfType(Material_TYPE_VIDEO)), 0) << "the closed project is gone";
    EXPECT_EQ(readTextFile(path), savedProjectBytes) << "closing an unchanged project leaves its file";

    // File > Open recent > first.pve: the menu opens, its list is checked, a click on the entry.
    w->imgMenu_FileMenuClick();
    QMenu* recent = w->mainMenus()->menu(menus::MenuId::RecentProjects);
    ASSERT_NE(recent, nullptr);
    recent->popup(w->mapToGlobal(QPoint(40, 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recent->isVisible(); }, kWait));
    QAction* entry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QAction* a : recent->actions())
                if (a->text().endsWith(path))
                    entry = a;
            return entry != nullptr;
        },
        kWait))
        << "first.pve is in the recent list";
    QTest::mouseClick(recent, Qt::LeftButton, {}, recent->actionGeometry(entry).center());
    for (QMenu* m : w->findChildren<QMenu*>())
        m->close();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return g_strProjectFile == path && !pj::IsLoadingProject() && w->isEditing(); }, kWait))
        << "first.pve opens";
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemCount(rowOfType(Material_TYPE_VIDEO)) == 2; }, kWait));
    EXPECT_EQ(timelineRecords(), savedTimeline) << "the timeline comes back item by item";
    // The same window size as before, so that the player's picture has the same size.
    w->btnRestoreClick(nullptr);
    w->setGeometry(QRect(0, 0, 1600, 1000));
    QApplication::processEvents();
    const QImage again = frameAt(3 * S);
    ASSERT_FALSE(again.isNull()) << "the player shows 3 s again";
    ASSERT_EQ(again.size(), savedFrame.size());
    int worst = 0;
    for (int y = 0; y < again.height(); ++y)
        for (int x = 0; x < again.width(); ++x) {
            const QRgb a = again.pixel(x, y), b = savedFrame.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2) << "the picture at 3 s is the one before saving";
}

// 6. One more edit in another run of the program, killed with SIGKILL; the next start offers the
// draft, which holds the edit; first.pve is as saved.
void FirstProject::stepKillAndRestart() {
    const QString path = answerer.saveAsPath;
    w->popFile_ExitAppClick(nullptr);
    delete w;
    w = nullptr;
    ASSERT_EQ(readTextFile(path), savedProjectBytes);

    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(E2E_EDIT_CHILD), {path});
    ASSERT_TRUE(child.waitForStarted(kWait));
    QByteArray said;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            said += child.readAllStandardOutput();
            return said.contains('\n') || child.state() == QProcess::NotRunning;
        },
        3 * kWait))
        << "the second run reports its draft";
    ASSERT_TRUE(said.startsWith("DRAFT "))
        << said.toStdString() << child.readAllStandardError().toStdString();
    const QString draft = QString::fromLocal8Bit(said.mid(6).trimmed());
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(kWait));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFileInfo::exists(draft)) << "the draft outlives the kill";
    EXPECT_EQ(readTextFile(path), savedProjectBytes) << "first.pve is intact";

    const int asked = answerer.messages.size();
    ASSERT_NO_FATAL_FAILURE(startProgram());
    ASSERT_EQ(answerer.messages.size(), asked + 1) << "the draft is offered";
    EXPECT_EQ(answerer.startPages, 2) << "no start page when the draft is taken";
    TImageVideo* music = itemAt(rowOfType(Material_TYPE_MUSIC), 0);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->VideoEditInfo()->bMute) << "the draft holds the edit";
    QList<ItemRecord> expected = savedTimeline;
    for (ItemRecord& r : expected)
        if (r.rowType == Material_TYPE_MUSIC)
            r.mute = true;
    EXPECT_EQ(timelineRecords(), expected) << "and the rest as saved";
    EXPECT_EQ(g_strProjectFile, path) << "the draft belongs to first.pve";
    EXPECT_EQ(readTextFile(path), savedProjectBytes) << "first.pve is intact";
}

// 7. Export to MP4 (1080p, H.264/AAC) and to MP3: both decode whole, the project's length, the
// picture over the first clip at 1 s.
void FirstProject::stepExport() {
    auto runExport = [&](bool audio, const QString& name) {
        answerer.exportClicked = answerer.exportDialogClosed = answerer.sawProgress = false;
        answerer.convertResult = -99;
        answerer.exportDialogMessages.clear();
        answerer.exportSetup = [&, audio, name](TfrmExport* frm) {
            if (audio)
                frm->lblAudios->click();
            const QList<ex::FormatEntry>& list = audio ? frm->formats().audios : frm->formats().videos;
            for (int i = 0; i < list.size(); ++i)
                if (list[i].strName == (audio ? "MP3" : "MP4"))
                    frm->SelectFormat(i); // a click on the format's tile
            frm->edSaveDir->setText(exportFolder);
            frm->edSaveName->setText(name);
        };
        clickWidget(w->btnExport);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.exportDialogClosed; }, 10 * kWait))
            << "the export ends";
        QApplication::processEvents();
        ASSERT_TRUE(answerer.exportDialogMessages.isEmpty())
            << answerer.exportDialogMessages.join("; ").toStdString();
        EXPECT_TRUE(answerer.sawProgress) << "the progress window is shown";
        EXPECT_EQ(answerer.convertResult, 1) << "the export succeeds";
    };
    auto decodesWhole = [](const QString& file) {
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-nostdin", "-v", "error", "-xerror", "-i", file, "-f", "null", "-"});
        EXPECT_TRUE(ffmpeg.waitForFinished(10 * kWait));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << file.toStdString();
        EXPECT_EQ(ffmpeg.readAllStandardError(), QByteArray()) << file.toStdString();
    };

    ASSERT_NO_FATAL_FAILURE(runExport(false, "first"));
    const QString mp4 = exportFolder + "first.mp4";
    ASSERT_EQ(answerer.convertPath, mp4);
    decodesWhole(mp4);
    const vetest::OutputInfo video = vetest::probeOutput(mp4.toStdString());
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.videoCodec, "h264");
    EXPECT_EQ(video.audioCodec, "aac");
    EXPECT_EQ(video.width, 1920);
    EXPECT_EQ(video.height, 1080);
    ASSERT_GT(video.fps, 0);
    EXPECT_NEAR(video.duration, projectLength / double(S), 1.0 / video.fps) << "the project's length";
    int pw = 0, ph = 0;
    const std::vector<uint8_t> bgra = vetest::pictureAt(mp4.toStdString(), 1.0, pw, ph);
    const QImage at1 = fromBgra(bgra, pw, ph);
    ASSERT_FALSE(at1.isNull());
    const double cx = (pipRect.Left + pipRect.Right) / 2, cy = (pipRect.Top + pipRect.Bottom) / 2;
    EXPECT_TRUE(near(pixelAt(at1, cx, cy), kGreen, 50))
        << "the picture's middle at 1 s: " << describe(pixelAt(at1, cx, cy));
    // The picture's transparent border shows the clip beneath it.
    const double bx = pipRect.Left + (pipRect.Right - pipRect.Left) * 0.08;
    const QColor border = pixelAt(at1, bx, cy);
    EXPECT_TRUE(onBar(bx, 1.0) ? white(border) : near(border, kBlue))
        << "under the border: " << describe(border);
    EXPECT_TRUE(near(pixelAt(at1, 0.7, 0.03), kBlue) || onLogoBlock(pipRect, 0.7, 0.03))
        << "the first clip around it: " << describe(pixelAt(at1, 0.7, 0.03));

    ASSERT_NO_FATAL_FAILURE(runExport(true, "first"));
    const QString mp3 = exportFolder + "first.mp3";
    ASSERT_EQ(answerer.convertPath, mp3);
    decodesWhole(mp3);
    const vetest::OutputInfo sound = vetest::probeOutput(mp3.toStdString());
    ASSERT_TRUE(sound.opened);
    EXPECT_EQ(sound.audioCodec, "mp3");
    EXPECT_FALSE(sound.hasVideo);
    EXPECT_NEAR(sound.audioDuration, projectLength / double(S), 1.0 / video.fps) << "the project's length";
}

// 8. Exit: the message loop ends with 0, the project is saved with the draft's edit, no drafts
// remain, the settings are written.
void FirstProject::stepExit() {
    const QString drafts = GetDraftDir(false);
    QTimer::singleShot(0, w, [this] { w->OnMenuCommand(menus::Command::ExitApp); });
    QTimer::singleShot(10 * kWait, [] { QCoreApplication::exit(99); }); // never wait for ever
    const int code = QApplication::exec();
    EXPECT_EQ(code, 0) << "the exit code";
    EXPECT_FALSE(w->isVisible());
    delete w;
    w = nullptr;
    EXPECT_TRUE(!QFileInfo::exists(drafts) || QDir(drafts).entryList({"*.pve"}, QDir::Files).isEmpty())
        << "no drafts left behind";
    EXPECT_TRUE(QFileInfo::exists(SettingFilePath(GetConfigDir()))) << "the settings are written";
    EXPECT_NE(readTextFile(answerer.saveAsPath), savedProjectBytes) << "the project is saved with the edit";
    EXPECT_TRUE(readTextFile(answerer.saveAsPath).contains("\"Mute\":true"))
        << "the mute is in the saved project";
}

} // namespace

TEST_F(FirstProject, ANewUsersFirstHour) {
    struct Step {
        const char* name;
        void (FirstProject::*run)();
    };
    const Step steps[] = {
        {"step 1: start page and new 16:9 project", &FirstProject::stepStart},
        {"step 2: import a folder", &FirstProject::stepImport},
        {"step 3: edit the timeline", &FirstProject::stepEdit},
        {"step 4: play", &FirstProject::stepPlay},
        {"step 4b: scrub the paused play head", &FirstProject::stepScrub},
        {"step 5: save as, close, reopen from the recent list", &FirstProject::stepSaveAndReopen},
        {"step 6: killed after an edit, the draft offered at the next start",
         &FirstProject::stepKillAndRestart},
        {"step 7: export to MP4 and MP3", &FirstProject::stepExport},
        {"step 8: exit", &FirstProject::stepExit}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        (this->*step.run)();
        if (HasFatalFailure())
            FAIL() << step.name << " could not go on";
    }
}

} // namespace FirstProjectTest_cpp
