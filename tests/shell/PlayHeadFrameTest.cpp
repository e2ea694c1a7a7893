// The player's picture is the one at the play head's time on every path that puts a clip under it:
// a drop, the library's add, a paste, an undo and an opened project. The clip has B-frames (its
// first packet is decoded before it is shown) and each picture tells its own frame number, so a
// frame shown a little late cannot pass for the right one.
#include "player/PlayerPanel.h"
#include "shell/EditingWindow.h"
#include "shell/NeighbourServices.h"
#include "support/MediaFixtures.h"
#include "support/PlayerFrames.h"
#include "videoengine/widget/PlayerWidget.h"

#include <cmath>

using namespace editing;

namespace {

constexpr int kFps = 25;

// A clip whose frames show their own index.
const vetest::IndexClipFile& indexMedia() {
    static const vetest::IndexClipFile m("index25.mp4", kFps, 4);
    return m;
}

struct PlayHeadFrame : EditingWindow {
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    static tl::MaterialTile indexTile() {
        tl::MaterialTile t = fileTile(QString::fromStdString(indexMedia().path), 4 * S, false, false);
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
        QTest::qWait(300); // a later seek of the same request has drawn by now
        return shownIndex();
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
