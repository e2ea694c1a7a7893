/*
 * Checks how timeline rows are created, ordered, looked up, laid out and deleted, using real
 * TimelineRows and TImageVideo objects. Each test starts with a null row list. All but the
 * null-list test then call CreateTimeLineItem, which fills that list with two spacers around a
 * main row, and go on to add rows or items and compare the resulting types, pointers or pixel
 * positions. Item bounds and row tops are the product of ReposeTimeLineItem, so tests run a layout
 * before relying on them. Row heights, colours and log settings are globals shared between tests,
 * so a test that changes them puts them back before it ends.
 */
#include "timeline/TrackRows.h"
#include "core/Log.h"
#include "support/RecordingEngine.h"
#include "timeline/ImageVideo.h"
#include "timeline/TrackSwitches.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace TrackRowsTest_cpp {

using namespace tl;

namespace {

// Shares one list pointer between the test body and the rows under test. CreateTimeLineItem and
// FreeTimeLineItem change the pointer itself, so a test sees the list appear and go back to null
// through its own member.
class Rows : public ::testing::Test {
protected:
    Rows() : rows(list) {
        rows.viewHeight = 400;
        rows.timeRatio = 10.0; // 100 px per second
    }
    // Runs after every test, including those that never built a list or have already freed it, so
    // FreeTimeLineItem has to cope with a null list.
    ~Rows() override { rows.FreeTimeLineItem(); }

    // Gives the row types from top to bottom, so a whole ordering can be compared in one
    // expectation. Without a list the result is empty.
    QList<int> types() const {
        QList<int> t;
        if (list)
            for (PTimeLineItem r : *list)
                t << r->nType;
        return t;
    }
    // Puts an item straight into a row, with no check that its kind suits the row;
    // ItemMustFitItsRow relies on that. A negative kind means the row's own type. Times are in
    // microseconds: at ratio 10, 1000000 is 100 px. No layout is run here, so call
    // ReposeTimeLineItem before reading bounds.
    TImageVideo* addItem(PTimeLineItem row, int64_t start, int64_t end, int kind = -1) {
        auto* item = new TImageVideo;
        item->SetMaterialType(kind < 0 ? row->nType : kind);
        TVideoItem v;
        v.nStartTimeLine = start;
        v.nEndTimeLine = end;
        item->RefreshVideoInfo(v);
        item->SetTimeLineItem(row);
        item->SetTimeRatio(&rows.timeRatio);
        if (!row->lstItem)
            row->lstItem = std::make_unique<TOwnedImageVideoList>();
        // The row owns the item from here on. The returned raw pointer is good only while the row
        // keeps the item.
        row->lstItem->append(std::unique_ptr<TImageVideo>(item));
        return item;
    }

    RecordingEngine engine;
    QList<PTimeLineItem>* list = nullptr;
    // Must stay declared after list: members are initialised in declaration order, and rows is
    // bound to that pointer.
    TimelineRows rows;
};

} // namespace

// CreateTimeLineItem is deliberately not called. Counts come back as 0, positions as -1 and rows
// as null, so callers can ask before a project exists.
TEST_F(Rows, LookupsWithoutAListGiveTheirNeutralValues) {
    EXPECT_EQ(rows.GetTimeLineCount(0), 0);
    EXPECT_EQ(rows.FindTimeLineLastInList(0), -1);
    EXPECT_EQ(rows.FindVideoTimeLineNum(), -1);
    EXPECT_EQ(rows.FindTimeLineByType(0), nullptr);
    EXPECT_TRUE(rows.IsAllTimeLineEmpty(-1));
    EXPECT_EQ(rows.GetTotalVideoCount(), 0);
    EXPECT_EQ(rows.GetTimeLineItemByPt(10), nullptr);
}

TEST_F(Rows, NewProjectHasSpacersAroundOneHiddenEmptyMainRow) {
    rows.CreateTimeLineItem();
    EXPECT_EQ(types(), (QList<int>{25, 0, 26}));
    PTimeLineItem main = list->at(1);
    EXPECT_FALSE(main->bHeaderVisible);
    EXPECT_TRUE(main->bEmptyHintVisible);
    EXPECT_TRUE(rows.CreateInitTimeLineItem()); // empty: zoom buttons disabled
    EXPECT_EQ(rows.FindVideoTimeLineNum(), 1);
    // Spacers: unlocked main row sits near the middle; the bottom fills the rest.
    EXPECT_EQ(list->at(0)->nHeight, (400 - 74) / 2);
    // With a 400 px view the top spacer is 163, so this one is 400 + 5 - 163 - 72 = 170.
    EXPECT_EQ(list->at(2)->nHeight, 400 + 5 - list->at(0)->nHeight - 72);
    EXPECT_TRUE(list->at(0)->bLock);
    EXPECT_FALSE(list->at(0)->bUse);
    // Layout: rows stack by header height (main rows one pixel more).
    EXPECT_EQ(main->nTop, list->at(0)->nHeight);
    // 73 is the 72 px main row plus its extra pixel: the main row starts at 163 and the bottom
    // spacer at 236.
    EXPECT_EQ(list->at(2)->nTop, main->nTop + 73);
}

TEST_F(Rows, OnlyTheListedTypesMakeRowsAndRecordedAudioMakesMusic) {
    rows.CreateTimeLineItem();
    // The spacer types 25 and 26 are refused too: they come from CreateTimeLineItem, not from this
    // call.
    for (int t : {7, 8, 11, 25, 26, -1})
        EXPECT_EQ(rows.AddNewTimeLineItem(t, kTimeLineDefaultColor), nullptr) << t;
    PTimeLineItem rec = rows.AddNewTimeLineItem(Material_TYPE_RECORDAUDIO, kTimeLineDefaultColor);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->nType, Material_TYPE_MUSIC);
    EXPECT_EQ(rec->nHeight, 34);
    EXPECT_EQ(rows.AddNewTimeLineItem(6, kTimeLineDefaultColor)->nHeight, 53);
}

TEST_F(Rows, InsertPositionsFollowTheSequence) {
    rows.CreateTimeLineItem();
    rows.AddNewTimeLineItem(2, kTimeLineDefaultColor); // first filter: just below the top spacer
    EXPECT_EQ(types(), (QList<int>{25, 2, 0, 26}));
    rows.AddNewTimeLineItem(4, kTimeLineDefaultColor); // first music: after the last main row
    EXPECT_EQ(types(), (QList<int>{25, 2, 0, 4, 26}));
    rows.AddNewTimeLineItem(1, kTimeLineDefaultColor);
    // Kind 1 settles between the filter row and the main row, while kind 3 goes above kind 2,
    // directly under the top spacer.
    rows.AddNewTimeLineItem(3, kTimeLineDefaultColor);
    EXPECT_EQ(types(), (QList<int>{25, 3, 2, 1, 0, 4, 26}));
    PTimeLineItem t2 = rows.AddNewTimeLineItem(1, kTimeLineDefaultColor); // below the last text row
    EXPECT_EQ(types(), (QList<int>{25, 3, 2, 1, 1, 0, 4, 26}));
    // nIndex counts from 0 within the row's own type, while the label shown counts from 1.
    EXPECT_EQ(t2->nIndex, 1);
    EXPECT_EQ(t2->strIndexText, "2");
    // Kind 10 lands directly above the main row, below both text rows; kind 9 lands above the
    // first text row.
    rows.AddNewTimeLineItem(10, kTimeLineDefaultColor);
    rows.AddNewTimeLineItem(9, kTimeLineDefaultColor);
    EXPECT_EQ(types(), (QList<int>{25, 3, 2, 9, 1, 1, 10, 0, 4, 26}));
}

TEST_F(Rows, FirstPictureInVideoRowGoesDownToTheMainRow) {
    rows.CreateTimeLineItem();
    rows.AddNewTimeLineItem(10, kTimeLineDefaultColor);
    rows.AddNewTimeLineItem(0, kTimeLineDefaultColor); // a second main row
    // An animation row followed by rows that are not main rows: the new row still lands
    // just above the first main row.
    list->insert(2, new TTimeLineItem{});
    list->at(2)->nType = Material_TYPE_MUSIC;
    rows.AddNewTimeLineItem(6, kTimeLineDefaultColor);
    EXPECT_EQ(types(), (QList<int>{25, 10, 4, 6, 0, 0, 26}));
}

TEST_F(Rows, InsertionLinePositionWins) {
    rows.CreateTimeLineItem();
    rows.AddNewTimeLineItem(1, kTimeLineDefaultColor);
    // The insertion line is matched against row edges, so the rows need their positions before
    // nTop is read below.
    rows.ReposeTimeLineItem();
    // The line sits at the bottom of the main row: a new text row goes below it.
    PTimeLineItem main = list->at(rows.FindVideoTimeLineNum());
    rows.betweenLineTop = main->nTop + main->nHeight;
    rows.AddNewTimeLineItem(1, kTimeLineDefaultColor);
    // Without the line the second text row would have joined the first one above the main row,
    // giving 25, 1, 1, 0, 26.
    EXPECT_EQ(types(), (QList<int>{25, 1, 0, 1, 26}));
    rows.betweenLineTop = main->nTop + main->nHeight + 50; // matches no row: appended
    EXPECT_EQ(rows.GetTimeLineItemInsertNum(), -1);
}

TEST_F(Rows, FindByIndexCreatesMissingRows) {
    rows.CreateTimeLineItem();
    // The index counts from 0 among rows of that type. None exist yet, so asking for index 2
    // creates three music rows and returns the last.
    PTimeLineItem r = rows.FindTimeLineByIndex(4, 2, kTimeLineDefaultColor);
    EXPECT_EQ(rows.GetTimeLineCount(4), 3);
    EXPECT_EQ(r, list->at(rows.FindTimeLineLastInList(4)));
    EXPECT_EQ(rows.FindTimeLineByIndex(4, 1, kTimeLineDefaultColor),
              list->at(rows.FindTimeLineLastInList(4) - 1));
    EXPECT_EQ(rows.FindTimeLineIndex(r), 2);
}

TEST_F(Rows, DeletingEmptyRows) {
    rows.CreateTimeLineItem();
    rows.AddNewTimeLineItem(0, kTimeLineDefaultColor);
    PTimeLineItem lastMain = list->at(rows.FindVideoTimeLineNum());
    EXPECT_TRUE(rows.AutoDeleteEmptyTimeLine(0)); // both empty: the last stays
    EXPECT_EQ(rows.GetTimeLineCount(0), 1);
    EXPECT_EQ(list->at(rows.FindVideoTimeLineNum()), lastMain);

    PTimeLineItem text1 = rows.AddNewTimeLineItem(1, kTimeLineDefaultColor);
    rows.AddNewTimeLineItem(1, kTimeLineDefaultColor);
    PTimeLineItem text3 = rows.AddNewTimeLineItem(1, kTimeLineDefaultColor);
    addItem(text3, 0, 1000000);
    EXPECT_TRUE(rows.AutoDeleteEmptyTimeLine(1));
    EXPECT_EQ(rows.GetTimeLineCount(1), 1);
    // The row has already left the list, so text1 serves only as an address to look for and must
    // not be dereferenced.
    EXPECT_FALSE(rows.IsTimeLineExists(text1));
    EXPECT_EQ(text3->strIndexText, "1"); // renumbered

    rows.AddNewTimeLineItem(4, kTimeLineDefaultColor);
    // The empty music row goes, the text row stays because it holds an item, and the main row
    // stays although it is empty.
    EXPECT_TRUE(rows.DeleteAllEmptyTimeLine());
    EXPECT_EQ(types(), (QList<int>{25, 1, 0, 26})); // spacers rebuilt, empty main row kept
}

TEST_F(Rows, EmptyRowsDeletedWhileTheLayoutIsHeldAreLaidOutOnceByTheHolder) {
    rows.viewHeight = 74; // the top spacer at its least: a row gone above the main row moves those below
    rows.CreateTimeLineItem();
    rows.AddNewTimeLineItem(Material_TYPE_PICTUREINVIDEO, kTimeLineDefaultColor);
    rows.AddNewTimeLineItem(Material_TYPE_TEXT, kTimeLineDefaultColor);
    PTimeLineItem music = rows.AddNewTimeLineItem(Material_TYPE_MUSIC, kTimeLineDefaultColor);
    TImageVideo* m = addItem(music, 1000000, 2000000);
    rows.ReposeTimeLineItem();
    const int before = m->Top();

    // Between HoldLayout and ReleaseLayout, deletions change the list at once but leave item
    // positions stale. ReleaseLayout returns whether a layout is owed; it is then up to the holder
    // to call ReposeTimeLineItem.
    rows.HoldLayout();
    EXPECT_TRUE(rows.DeleteEmptyPictureInVideoTimeLine(Material_TYPE_PICTUREINVIDEO));
    EXPECT_TRUE(rows.AutoDeleteEmptyTimeLine(Material_TYPE_TEXT));
    EXPECT_EQ(m->Top(), before); // not laid out yet: the holder does it once
    EXPECT_TRUE(rows.ReleaseLayout());
    rows.ReposeTimeLineItem();
    EXPECT_LT(music->nTop, before);
    // Starting at 1 s and lasting 1 s gives left 100 and width 100. The item is one pixel shorter
    // than its 34 px row.
    EXPECT_EQ(m->BoundsRect(), QRect(100, music->nTop, 100, 33));

    // Nothing deleted while held: nothing owed. Once let go, a deletion lays out at once.
    rows.HoldLayout();
    EXPECT_FALSE(rows.AutoDeleteEmptyTimeLine(Material_TYPE_TEXT));
    EXPECT_FALSE(rows.ReleaseLayout());
    rows.AddNewTimeLineItem(Material_TYPE_TEXT, kTimeLineDefaultColor);
    rows.ReposeTimeLineItem();
    const int withText = music->nTop;
    // No hold is active, so the deletion repositions the rows itself and no ReposeTimeLineItem
    // call follows.
    EXPECT_TRUE(rows.AutoDeleteEmptyTimeLine(Material_TYPE_TEXT));
    EXPECT_LT(music->nTop, withText);
    EXPECT_EQ(m->Top(), music->nTop);
}

TEST_F(Rows, LayoutPacksTheMainRowAndPlacesOthersByTime) {
    rows.CreateTimeLineItem();
    PTimeLineItem main = list->at(1);
    TImageVideo* a = addItem(main, 0, 2000000);       // 200 px
    TImageVideo* b = addItem(main, 2000000, 2004000); // 0.4 px -> at least 2
    TImageVideo* c = addItem(main, 2004000, 3004000);
    PTimeLineItem music = rows.AddNewTimeLineItem(4, kTimeLineDefaultColor);
    TImageVideo* m = addItem(music, 1500000, 2500000);
    rows.ReposeTimeLineItem();
    EXPECT_EQ(a->BoundsRect(), QRect(0, main->nTop, 200, 71));
    EXPECT_EQ(b->Left(), 200);
    EXPECT_EQ(b->Width(), 2);
    // Main row items are packed by pixel width, so c starts at 200 + 2 = 202 rather than at the
    // 200.4 its time would give. The music item below is placed by time alone: 1500000 gives 150.
    EXPECT_EQ(c->Left(), 202);
    EXPECT_EQ(m->BoundsRect(), QRect(150, music->nTop, 100, 33));
    EXPECT_TRUE(main->bHeaderVisible);
    EXPECT_FALSE(main->bEmptyHintVisible);
    EXPECT_FALSE(rows.CreateInitTimeLineItem());

    // An item covers its start time but not its end. 2000000 ends a and starts b, so b is found;
    // 3004000 is the end of c, so nothing is.
    EXPECT_EQ(rows.FindVideoItemByTime(0, 2000000), b);
    EXPECT_EQ(rows.FindVideoItemByTime(0, 3004000), nullptr);
    EXPECT_EQ(rows.GetTimeLineItemByPt(music->nTop + 3), music);
    EXPECT_EQ(rows.FindTimeLineByItem(m), music);
    EXPECT_EQ(rows.GetTotalVideoCount(), 4);
    EXPECT_TRUE(rows.IsVideoInTimeLine(c));
    TImageVideo loose;
    EXPECT_FALSE(rows.IsVideoInTimeLine(&loose));
    EXPECT_TRUE(rows.IsMainTimeLineHasVideo());
}

TEST_F(Rows, ItemMustFitItsRow) {
    rows.CreateTimeLineItem();
    PTimeLineItem pip = rows.AutoAddNewTimeLine(6);
    TImageVideo* clip = addItem(pip, 0, 1000, 0);
    TImageVideo* text = addItem(pip, 0, 1000, 1);
    // FindTimeLineByItem also requires the item's kind to suit the row: a kind 0 clip fits a kind
    // 6 row, a text does not. FindTimeLineBySender goes by the row that holds the item, so it
    // still finds the text.
    EXPECT_EQ(rows.FindTimeLineByItem(clip), pip);
    EXPECT_EQ(rows.FindTimeLineByItem(text), nullptr);
    EXPECT_EQ(rows.FindTimeLineBySender(text), pip);
}

TEST_F(Rows, RowHeightsAtTwiceTheDisplayFactor) {
    g_nMainLineHeight = 144;
    g_nPipLineHeight = 106;
    g_nOtherLineHeight = 68;
    rows.dpi = 2.0;
    rows.CreateTimeLineItem();
    // The extra header pixel scales with the display factor: 144 + 2 = 146, against 72 + 1 = 73 at
    // factor 1. The row heights below match the globals as set, so they are not multiplied by dpi
    // again.
    EXPECT_EQ(list->at(1)->nHeaderHeight, 146);
    EXPECT_EQ(rows.AddNewTimeLineItem(6, kTimeLineDefaultColor)->nHeight, 106);
    EXPECT_EQ(rows.AddNewTimeLineItem(1, kTimeLineDefaultColor)->nHeight, 68);
    // These globals outlive the test. EXPECT failures don't end the function, so the values are
    // restored even when a check above fails.
    g_nMainLineHeight = 72;
    g_nPipLineHeight = 53;
    g_nOtherLineHeight = 34;
}

TEST_F(Rows, HintsAfterALanguageChange) {
    rows.CreateTimeLineItem();
    PTimeLineItem pip = rows.AddNewTimeLineItem(6, kTimeLineDefaultColor);
    EXPECT_EQ(pip->strIconHint, "strTimeLine_Video");
    ToggleRowMute(pip);
    rows.ChangeTimeLineHintLang();
    EXPECT_EQ(pip->strIconHint, "strTimeLine_PictureInVideo");
    // The hint names what a click would do next: the muted row offers to cancel the mute, while
    // the untouched lock still offers to lock.
    EXPECT_EQ(pip->strMuteHint, "strCancelMute");
    EXPECT_EQ(pip->strLockHint, "strLock");
}

TEST_F(Rows, ColoursByType) {
    g_TimeLineColors.Music = 123;
    g_TimeLineColors.RecordAudio = 456;
    EXPECT_EQ(GetTimeLineColor(4), 123u);
    EXPECT_EQ(GetTimeLineColor(5), 456u);
    EXPECT_EQ(GetTimeLineColor(24), kTimeLineDefaultColor);
    rows.CreateTimeLineItem();
    // The colour registered for kind 5 replaces the default passed in, and it is 456 rather than
    // the 123 of kind 4.
    EXPECT_EQ(rows.AddNewTimeLineItem(5, kTimeLineDefaultColor)->clrBK, 456u);
    g_TimeLineColors = TimeLineColors();
}

TEST_F(Rows, InsertionLineWhileDragging) {
    rows.CreateTimeLineItem();
    rows.AddNewTimeLineItem(1, kTimeLineDefaultColor);
    rows.AddNewTimeLineItem(4, kTimeLineDefaultColor);
    rows.ReposeTimeLineItem();
    PTimeLineItem text = list->at(1), main = list->at(2), music = list->at(3);
    DragInfo tile{true, false, false};
    // One pointer position and the expected answer. top is compared only for Show, so the 0 in the
    // other cases is a filler.
    struct Case {
        int kind;
        int y;
        BetweenLine::Action action;
        int top;
    } cases[] = {
        {1, text->nTop + 2, BetweenLine::Show, text->nTop - 1},              // top band of a text row
        {1, text->nTop + 31, BetweenLine::Show, text->nTop + 34},            // bottom band
        {1, text->nTop + 15, BetweenLine::Hide, 0},                          // middle
        {0, main->nTop + 3, BetweenLine::Show, main->nTop - 1},              // above the main row
        {0, main->nTop + 30, BetweenLine::Hide, 0},                          // on the main row
        {4, music->nTop + 32, BetweenLine::Show, music->nTop + 34},          // below a music row
        {4, text->nTop + 15, BetweenLine::Show, main->nTop + main->nHeight}, // music over text row
        {7, text->nTop + 2, BetweenLine::Keep, 0},                           // transitions: nothing
    };
    for (const Case& c : cases) {
        const BetweenLine l = rows.GetTimeLineItemIndexByPtAndType(c.kind, c.y, tile);
        EXPECT_EQ(l.action, c.action) << c.kind << " " << c.y;
        if (c.action == BetweenLine::Show) {
            EXPECT_EQ(l.top, c.top) << c.kind << " " << c.y;
        }
    }
    // An audio tile dragged as kind 0 counts as music.
    EXPECT_EQ(rows.GetTimeLineItemIndexByPtAndType(0, music->nTop + 32, DragInfo{true, true, false}).top,
              music->nTop + 34);
}

TEST_F(Rows, FreeingRowsFreesScaleItems) {
    rows.CreateTimeLineItem();
    // The row owns the clip and the clip owns its scale item, so freeing the rows has to release
    // all three levels. clip dangles after that call.
    TImageVideo* clip = addItem(list->at(1), 0, 5000000);
    auto scale = std::make_unique<TImageVideo>();
    scale->SetMaterialType(Material_TYPE_SCALE);
    clip->AddScale(std::move(scale));
    ASSERT_EQ(clip->ListScale.size(), 1);
    rows.FreeTimeLineItem(); // leak checkers catch a scale item left behind
    EXPECT_EQ(list, nullptr);
}

TEST_F(Rows, LayoutWritesNoLogLine) {
    // The layout runs on every zoom, scroll and edit; a line each would flood the log.
    QTemporaryDir dir;
    const QString path = dir.path() + "/log.txt";
    rows.CreateTimeLineItem();
    PTimeLineItem main = list->at(rows.FindVideoTimeLineNum());
    addItem(main, 0, 1000000);
    const QString oldFile = g_strLogFile;
    const bool oldOn = g_bWriteLog;
    g_strLogFile = path;
    g_bWriteLog = true;
    // Proves that logging is on and reaches this file. Without it, an unchanged size could just
    // mean that nothing was being written at all.
    WriteLog("marker");
    const qint64 before = QFileInfo(path).size();
    for (int i = 0; i < 50; ++i)
        rows.ReposeTimeLineItem();
    const qint64 after = QFileInfo(path).size();
    // Restored before the expectations, and before the temporary directory is removed, so later
    // tests don't log into a path that has gone.
    g_bWriteLog = oldOn;
    g_strLogFile = oldFile;
    EXPECT_GT(before, 0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(main->lstItem->first()->Width(), 100); // the layout itself still ran
}

} // namespace TrackRowsTest_cpp
