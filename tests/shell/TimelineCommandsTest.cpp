// Timeline commands as the user reaches them in the main window: tiles dropped from the library,
// paste at the clicked time from the clip menu, a picture clip's strip, and the export command's
// play head.
#include "engine/EngineBridge.h"
#include "export/ExportFrm.h"
#include "player/PlayOptionBar.h"
#include "player/PlayerPanel.h"
#include "shell/EditingWindow.h"
#include "shell/ExportDialogDriver.h"
#include "shell/MainMenus.h"
#include "shell/MenuEnableRules.h"
#include "support/MediaFixtures.h"
#include "support/OutputProbe.h"
#include "timeline/TimeScale.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace TimelineCommandsTest_cpp {

using namespace editing;
using menus::MenuId;

namespace {

struct TimelineCommands : EditingWindow {
    // The play-head line stands where the player is (within one pixel).
    void expectLineAtThePlayer(const char* where) {
        SCOPED_TRACE(where);
        EXPECT_LE(std::llabs(lineTime() - g_nSeekTime), int64_t(view->TimeRatio() * 1000) + 1)
            << "line " << lineTime() << " µs, player " << g_nSeekTime << " µs";
    }
    // A right click on the timeline, then a click on an item of the clip menu.
    void clipMenuCommand(QPoint vpPos, const char* item) {
        QWidget* vp = view->viewport();
        QTest::mousePress(vp, Qt::RightButton, {}, vpPos);
        QTest::mouseRelease(vp, Qt::RightButton, {}, vpPos);
        QMenu* pop = w->mainMenus()->popOption();
        if (!pop->isVisible()) {
            QContextMenuEvent e(QContextMenuEvent::Mouse, vpPos, vp->mapToGlobal(vpPos));
            QApplication::sendEvent(vp, &e);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return pop->isVisible(); }, 5000));
        QAction* a = w->mainMenus()->findItem(MenuId::None, item);
        ASSERT_TRUE(a && a->isVisible() && a->isEnabled()) << item;
        QTest::mouseClick(pop, Qt::LeftButton, {}, pop->actionGeometry(a).center());
        QTRY_VERIFY(!pop->isVisible());
    }
};

} // namespace

// A sound tile released over the main row (where it cannot go) lands on the music row, which the
// drag makes when there is none; after each drop the play-head line stands at the new item with
// the player.
TEST_F(TimelineCommands, DroppedTilesLandOnTheirRowAndThePlayHeadFollows) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    w->m_playerPanel->transport().SeekToTime(0, true);
    PTimeLineItem main = rowOf(Material_TYPE_VIDEO);
    ASSERT_TRUE(main);
    ASSERT_EQ(rowOf(Material_TYPE_MUSIC), nullptr);

    ASSERT_TRUE(dropTile(fileTile(media().tone, 3 * S, true, false), at(S, main)));
    const QList<TImageVideo*> music = itemsOf(Material_TYPE_MUSIC);
    ASSERT_EQ(music.size(), 1) << "the sound went nowhere";
    EXPECT_EQ(itemsOf(Material_TYPE_VIDEO).size(), 1);
    EXPECT_EQ(g_nSeekTime, music[0]->VideoItemInfo().nStartTimeLine);
    EXPECT_GT(g_nSeekTime, 0);
    EXPECT_EQ(g_SelectVideoTimeLineItem, music[0]);
    expectLineAtThePlayer("after the sound");

    // A clip dropped behind the main row's clip: the player and the line go to 2 s.
    main = rowOf(Material_TYPE_VIDEO);
    ASSERT_TRUE(dropTile(fileTile(media().clip, 2 * S, false, false), at(5 * S, main)));
    ASSERT_EQ(itemsOf(Material_TYPE_VIDEO).size(), 2);
    EXPECT_EQ(g_nSeekTime, 2 * S);
    expectLineAtThePlayer("after the clip");

    // A drag that leaves again takes the music row it made away with it.
    ASSERT_TRUE(editor().DeleteItems(itemsOf(Material_TYPE_MUSIC)));
    view->EndDrop();
    ASSERT_EQ(rowOf(Material_TYPE_MUSIC), nullptr);
    QMimeData mime;
    mime.setData(QLatin1String(tl::kMaterialMimeType),
                 tl::encodeMaterialDrag({fileTile(media().tone, 3 * S, true, false)}));
    QDragEnterEvent enter(at(S, rowOf(Material_TYPE_VIDEO)), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragLeaveEvent leave;
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_EQ(rowOf(Material_TYPE_MUSIC), nullptr);
}

// Copy, then a right click on an empty place of the timeline and Paste: the copy starts at the
// clicked time, is the one selected item, and the player and the line go to it.
TEST_F(TimelineCommands, PasteFromTheClipMenuGoesToTheClickedTimeAndSelectsTheCopy) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    g_nSeekTime = 0;
    TImageVideo* sound = add(fileTile(media().tone, 3 * S, true, false));
    ASSERT_TRUE(sound);
    PTimeLineItem musicRow = sound->TimeLineItem();
    ASSERT_EQ(musicRow->nType, Material_TYPE_MUSIC);
    w->m_playerPanel->transport().SeekToTime(S / 2, true);

    clipMenuCommand(at(S, musicRow), "popOption_Copy");
    ASSERT_TRUE(sound->Selected());
    clipMenuCommand(at(7 * S, musicRow), "popOption_Paste");

    const QList<TImageVideo*> music = itemsOf(Material_TYPE_MUSIC);
    ASSERT_EQ(music.size(), 2);
    TImageVideo* copy = music[0] == sound ? music[1] : music[0];
    EXPECT_NEAR(double(copy->VideoItemInfo().nStartTimeLine), 7.0 * S, view->TimeRatio() * 1000 + 1);
    EXPECT_EQ(copy->TimeLineItem(), musicRow) << "the row had room at the clicked time";
    EXPECT_TRUE(copy->Selected());
    EXPECT_FALSE(sound->Selected());
    EXPECT_EQ(g_SelectVideoTimeLineItem, copy);
    EXPECT_EQ(g_nSeekTime, copy->VideoItemInfo().nStartTimeLine);
    expectLineAtThePlayer("after the paste");

    // Without a click since the copy, the play head gives the time (the copied item's panel,
    // opened by the selection, brought the play head onto it).
    clipMenuCommand(at(S, musicRow), "popOption_Copy");
    ASSERT_EQ(g_SelectVideoTimeLineItem, sound);
    const int64_t head = g_nSeekTime;
    w->OnMenuCommand(menus::Command::Paste);
    ASSERT_EQ(itemsOf(Material_TYPE_MUSIC).size(), 3);
    EXPECT_NE(g_SelectVideoTimeLineItem, sound);
    EXPECT_GE(g_SelectVideoTimeLineItem->VideoItemInfo().nStartTimeLine, head)
        << "at the play head, or after what lies there";
    EXPECT_NE(g_SelectVideoTimeLineItem, copy);
}

// A picture clip shows its picture along its whole length, not once and then the empty item.
TEST_F(TimelineCommands, PictureClipShowsItsPictureAlongTheWholeItem) {
    TImageVideo* still = add(fileTile(media().picture, 20 * S, false, true));
    ASSERT_TRUE(still);
    view->DisplayVideoItemImage(true);
    ASSERT_GT(still->Width(), 4 * still->Height()) << "the item is long enough to need the picture again";
    auto redAt = [&](int x) {
        const QImage shot = view->viewport()->grab().toImage();
        const QPoint p(still->Left() + x - view->horizontalScrollBar()->value(),
                       still->Top() + still->Height() / 2 - view->verticalScrollBar()->value());
        const QColor c = shot.pixelColor(p * shot.devicePixelRatio());
        return c.red() > 180 && c.green() < 80 && c.blue() < 80;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return redAt(still->Width() / 8); }, 10000))
        << "the picture never came";
    for (int x : {still->Width() / 2, still->Width() * 3 / 4, still->Width() - 8})
        EXPECT_TRUE(redAt(x)) << "no picture at " << x << " of " << still->Width();
}

// Zoomed in and scrolled so that a clip begins left of the view, its name moves along and stays
// in sight at the view's left edge.
TEST_F(TimelineCommands, AClipsNameStaysInSightWhenItsStartIsScrolledAway) {
    TImageVideo* still = add(fileTile(media().picture, 20 * S, false, true));
    ASSERT_TRUE(still);
    view->tbTimeZoomChange(tl::kZoomMax);
    view->ReposeTimeLineItem();
    ASSERT_GT(still->Width(), view->viewport()->width() + 600);
    QScrollBar* h = view->horizontalScrollBar();
    // White pixels (the name) over the picture in the first 160 px of the view, on the clip's row.
    const auto nameInSight = [&] {
        const QImage shot = view->viewport()->grab().toImage();
        const int top = still->Top() - view->verticalScrollBar()->value();
        int white = 0;
        for (int y = std::max(0, top); y < std::min(shot.height(), top + still->Height()); ++y)
            for (int x = 0; x < 160; ++x) {
                const QColor c = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
                white += c.red() > 240 && c.green() > 240 && c.blue() > 240;
            }
        return white;
    };
    for (const int hidden : {0, 300, 2000}) {
        h->setValue(still->Left() + hidden);
        ASSERT_EQ(h->value(), still->Left() + hidden);
        EXPECT_TRUE(QTest::qWaitFor([&] { return nameInSight() > 20; }, 5000))
            << "no name in sight with " << hidden << " px of the clip left of the view";
    }
}

// The export command stops the preview and puts the play head at the start before the dialog
// shows; closed again, the player stands paused on the first frame.
TEST_F(TimelineCommands, ExportCommandStartsFromTheBeginning) {
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    w->m_playerPanel->transport().SeekToTime(1500000, true);
    w->m_playerPanel->transport().btnPlayClick();
    ASSERT_EQ(w->m_engine->PlayStatus(), eb::PLAY_STATUS_PLAYING);

    struct Seen {
        bool shown = false;
        int64_t seek = -1, line = -1;
        int status = -1;
    } seen;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<TfrmExport*>(QApplication::activeModalWidget());
        if (!dlg || seen.shown)
            return;
        seen = {true, g_nSeekTime, lineTime(), w->m_engine->PlayStatus()};
        QMetaObject::invokeMethod(dlg->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
    });
    poll.start();
    w->btnExportClick(w->btnExport);
    poll.stop();

    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.seek, 0);
    EXPECT_LE(seen.line, int64_t(view->TimeRatio() * 1000));
    EXPECT_EQ(seen.status, eb::PLAY_STATUS_STOP);
    EXPECT_EQ(w->m_engine->PlayStatus(), eb::PLAY_STATUS_PAUSE) << "paused on the frame at the play head";
    EXPECT_EQ(g_nSeekTime, 0);
    EXPECT_EQ(w->m_playerPanel->pnPlayOption()->lblCurrentTime->text(), QStringLiteral("00:00:00.00"));
}

// Export part exports the selected clip alone: greyed while no video clip or picture of the main
// or a picture-in-video track is selected, enabled in the clip's menu and the Edit menu once one
// is, and the file holds exactly that clip's range (the second half of a split index clip here),
// not the whole timeline.
TEST_F(TimelineCommands, ExportPartWritesExactlyTheSelectedClipsRange) {
    static const vetest::IndexClipFile index("part-index.mp4", 25, 4);
    ASSERT_TRUE(index.ok);
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    tl::MaterialTile tile = fileTile(QString::fromStdString(index.path), 4 * S, false, false);
    tile.FAddVideoInfo.nWidth = vetest::IndexClip::kWidth;
    tile.FAddVideoInfo.nHeight = vetest::IndexClip::kHeight;
    g_nSeekTime = 2 * S;
    TImageVideo* clip = add(tile);
    ASSERT_TRUE(clip);
    PTimeLineItem main = rowOf(Material_TYPE_VIDEO);
    ASSERT_EQ(clip->TimeLineItem(), main);
    ASSERT_EQ(clip->VideoItemInfo().nStartTimeLine, 2 * S);
    TImageVideo* sound = add(fileTile(media().tone, 3 * S, true, false));
    ASSERT_TRUE(sound);

    // Nothing, or only the sound, selected: greyed in both menus.
    editor().UnSelectedVideoTimeLineItem(nullptr);
    g_SelectVideoTimeLineItem = nullptr;
    const menus::EditorState none = w->menuEditorState();
    EXPECT_FALSE(tl::popOptionPopup(none.edit).ExportPart.enabled);

    // A right click on the index clip's second half after a split at 3 s: the part from 1 s of
    // the source to its end.
    w->m_playerPanel->transport().SeekToTime(3 * S, true);
    ASSERT_TRUE(editor().SplitItem(clip, 3 * S));
    view->ReposeTimeLineItem();
    QList<TImageVideo*> clips = itemsOf(Material_TYPE_VIDEO);
    ASSERT_EQ(clips.size(), 3);
    TImageVideo* part = nullptr;
    for (TImageVideo* c : clips)
        if (c->VideoItemInfo().nStartTimeLine == 3 * S)
            part = c;
    ASSERT_TRUE(part);
    const int64_t partLength = part->VideoItemInfo().nEndTimeLine - part->VideoItemInfo().nStartTimeLine;
    ASSERT_EQ(partLength, 3 * S);

    vetest::TempDir dir;
    const QString folder = QString::fromStdString(dir.path());
    const int result =
        ExportFromWindow(w, folder, QStringLiteral("part"), QSize(64, 32), nullptr, nullptr, [&] {
            clipMenuCommand(at(part->VideoItemInfo().nStartTimeLine + S / 2, main), "popOption_ExportPart");
        });
    ASSERT_EQ(result, 1);
    ASSERT_TRUE(part->Selected());
    const QString file = folder + QStringLiteral("/part.mp4");
    ASSERT_TRUE(QFileInfo::exists(file));
    // Whatever the output's frame rate: the part's first frame first, its last frame last, three
    // seconds long, and no picture from outside it.
    const std::vector<vetest::TimedIndex> frames = vetest::timedFrameIndices(file.toStdString());
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().index, 25) << "from the part's first frame (1 s into the clip)";
    EXPECT_EQ(frames.back().index, 99) << "to the clip's last frame";
    EXPECT_GT(frames.back().seconds, 2.8);
    EXPECT_LT(frames.back().seconds, 3.0);
    for (const vetest::TimedIndex& f : frames)
        ASSERT_TRUE(f.index >= 25 && f.index <= 99) << "a picture from outside the part at " << f.seconds;

    // The Edit menu offers it too for the selected clip.
    const menus::EditorState st = w->menuEditorState();
    bool shownEnabled = false;
    for (const menus::ShownItem& item : menus::ShownItems(MenuId::Edit, st))
        if (item.spec.command == menus::Command::ExportPart)
            shownEnabled = item.enabled;
    EXPECT_TRUE(shownEnabled) << "Edit > Export part";

    // The sound alone selected: not a part to export.
    editor().UnSelectedVideoTimeLineItem(nullptr);
    sound->SetSelected(true);
    g_SelectVideoTimeLineItem = sound;
    EXPECT_FALSE(tl::popOptionPopup(w->menuEditorState().edit).ExportPart.enabled);
}

} // namespace TimelineCommandsTest_cpp
