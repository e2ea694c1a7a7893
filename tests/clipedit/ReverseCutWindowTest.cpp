// Reverse play keeps the part of the source the user cut: two main-track clips cut to the same
// 4–6 s of an 8 s source, the first turned (OK), then reverse ticked on the second (OK). The
// second plays source 6 s back to 4 s, told by the source's own frame numbers in its pictures;
// the player and the record agree, and undo gives the forward cut back.
#include "clipedit/ClipEditPanel.h"
#include "clipedit/VideoPageRows.h"
#include "shell/EditingWindow.h"
#include "support/MediaFixtures.h"
#include "support/PlayerFrames.h"
#include "timeline/TimelineEngine.h"
#include "videoengine/widget/PlayerWidget.h"
#include "widgets/RdImageButton.h"

#include <QCheckBox>
#include <QPushButton>
#include <cmath>

namespace ReverseCutWindowTest_cpp {

using namespace editing;

namespace {

constexpr int kFps = 25;

// A clip whose frames show their own index.
const vetest::IndexClipFile& source() {
    static const vetest::IndexClipFile m("index8s.mp4", kFps, 8);
    return m;
}

struct ReverseCut : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    PlayerWidget* player() const { return qobject_cast<PlayerWidget*>(w->pnPlay); }
    void open(TImageVideo* item) {
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel()->IsInEditStatus(); }, 5000));
        ASSERT_EQ(panel()->EditedItem(), item);
    }
    void ok() {
        QTest::mouseClick(panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit")),
                          Qt::LeftButton);
        ASSERT_FALSE(panel()->IsInEditStatus());
    }
    // The source frame number the player shows (-1: none readable); the 2:1 source fills the
    // player's width, centred.
    int shownIndex() const { return vetest::shownFrameIndex(player()->frame()); }
    // The frame shown at a time, drawn anew (sought from a neighbouring time first).
    int indexAt(int64_t t) {
        for (const int64_t at : {t + 200000, t}) {
            tl::transport()->SeekToTime(true, at);
            (void)QTest::qWaitFor([&] { return player()->frameTime() == at && shownIndex() >= 0; }, 5000);
        }
        return shownIndex();
    }
    // A clip of the source on the main track cut to [from, to) of it.
    TImageVideo* cutClip(int64_t from, int64_t to) {
        g_nSeekTime = g_nTotalTime;
        tl::MaterialTile t = fileTile(QString::fromStdString(source().path), 8 * S, false, false);
        t.FAddVideoInfo.nWidth = vetest::IndexClip::kWidth;
        t.FAddVideoInfo.nHeight = vetest::IndexClip::kHeight;
        t.FAddVideoInfo.bHasAudioTrack = 0;
        TImageVideo* clip = add(t);
        if (!clip)
            return nullptr;
        const int64_t start = clip->VideoItemInfo().nStartTimeLine;
        EXPECT_TRUE(editor().TrimItem(clip, false, start + to));
        EXPECT_TRUE(editor().TrimItem(clip, true, start + from));
        EXPECT_EQ(clip->VideoItemInfo().nStartCutTime, from);
        EXPECT_EQ(clip->VideoItemInfo().nEndCutTime, to);
        return clip;
    }
    // The second clip (a cut of its own, or a pasted copy of the first) reversed after the
    // first was turned; the first's panel closed with OK or by the click on the second.
    void reverseSecondAfterTurningFirst(bool pasted, bool okFirst) {
        ASSERT_TRUE(source().ok);
        TImageVideo* first = cutClip(4 * S, 6 * S);
        ASSERT_TRUE(first);
        TImageVideo* second = nullptr;
        if (pasted) {
            editor().UnSelectedVideoTimeLineItem(first);
            first->SetSelected(true);
            g_SelectVideoTimeLineItem = first;
            view->popOption_CopyClick();
            ASSERT_TRUE(view->popOption_PasteClick());
            second = itemsOf(Material_TYPE_VIDEO).last();
        } else {
            second = cutClip(4 * S, 6 * S);
        }
        ASSERT_TRUE(second && second != first);
        ASSERT_EQ(second->VideoItemInfo().nStartTimeLine, 2 * S);
        ASSERT_EQ(second->VideoItemInfo().nStartCutTime, 4 * S);
        EXPECT_EQ(indexAt(second->VideoItemInfo().nStartTimeLine), 4 * kFps) << "forwards from source 4 s";

        open(first);
        QTest::mouseClick(panel()->findChild<QPushButton*>(QStringLiteral("btnRotateRight")), Qt::LeftButton);
        ASSERT_EQ(first->VideoEditInfo()->nAngle, 90);
        if (okFirst)
            ASSERT_NO_FATAL_FAILURE(ok());

        open(second);
        // The modal progress window makes the reversed copy.
        QTest::mouseClick(panel()->findChild<QCheckBox*>(QStringLiteral("btnReversePlay")), Qt::LeftButton);
        ASSERT_NE(second->VideoEditInfo()->bReversePlay, 0);
        const auto expectMirrored = [&](const char* when) {
            SCOPED_TRACE(when);
            const TVideoItem& v = second->VideoItemInfo();
            EXPECT_EQ(v.nStartCutTime, 2 * S) << "source 6 s back to 4 s is 2–4 s of the reversed copy";
            EXPECT_EQ(v.nEndCutTime, 4 * S);
            EXPECT_EQ(second->VideoEditInfo()->nCutStartTime, 2 * S);
            EXPECT_EQ(second->VideoEditInfo()->nCutEndTime, 4 * S);
            // The reversed copy's frame at 2 s is the source's last frame before 6 s.
            EXPECT_EQ(indexAt(v.nStartTimeLine), 6 * kFps - 1) << "the clip starts at source 6 s";
            EXPECT_EQ(indexAt(v.nStartTimeLine + S), 5 * kFps - 1) << "and plays backwards";
        };
        expectMirrored("while the panel is open");
        ASSERT_NO_FATAL_FAILURE(ok());
        expectMirrored("after OK");
        EXPECT_EQ(first->VideoItemInfo().nStartCutTime, 4 * S) << "the turned clip keeps its cut";
        EXPECT_EQ(first->VideoEditInfo()->nAngle, 90);

        ASSERT_TRUE(editor().btnRebackClick());
        EXPECT_EQ(second->VideoEditInfo()->bReversePlay, 0);
        EXPECT_EQ(second->VideoItemInfo().nStartCutTime, 4 * S) << "undo: forwards from 4 s again";
        EXPECT_EQ(indexAt(second->VideoItemInfo().nStartTimeLine), 4 * kFps);
    }
};

} // namespace

TEST_F(ReverseCut, ReverseOnTheSecondOfTwoCutsAfterATurnOfTheFirst) {
    reverseSecondAfterTurningFirst(false, true);
}

TEST_F(ReverseCut, ReverseOnAPastedCopyAfterATurnClosedByTheClick) {
    reverseSecondAfterTurningFirst(true, false);
}

} // namespace ReverseCutWindowTest_cpp
