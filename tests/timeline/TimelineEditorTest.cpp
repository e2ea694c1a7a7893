/*
 * Runs the timeline editor on real rows and items, with an engine that records the calls it
 * receives instead of playing anything. A test adds material through the editor, makes a request,
 * and compares the times, the rows, the undo list and the recorded calls. Undo is judged by
 * writing the model as text before and after an edit and comparing it again after each step back
 * and forth. Play head, project length and selection are globals shared with the editor, so the
 * fixture resets them around each test. Two long runs with fixed random seeds cover combinations
 * that the single cases do not.
 */
#include "timeline/TimelineEditor.h"
#include "support/RecordingEngine.h"
#include "timeline/DeleteWithProgress.h"
#include "timeline/ImageVideo.h"
#include "timeline/ModelCheck.h"
#include "timeline/UndoCellPool.h"
#include "timeline/UsageEvents.h"
#include "tracking/Tracking.h"
#include "widgets/WaitingFrm.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <random>

namespace TimelineEditorTest_cpp {

using namespace tl;

namespace {

constexpr int64_t S = 1000000; // one second

// Owns an empty timeline, its editor and a recording engine. Items are made from tiles that state
// their own length and size, so no media has to be decoded. Times are in microseconds, and flags
// follow the convention of the model: -1 for set, 0 for clear.
class Editor : public ::testing::Test {
protected:
    Editor() : rows(list), ed(rows) {
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
        g_bIsLoadingProject = 0;
        rows.timeRatio = 10.0; // 100 px per second
        rows.CreateTimeLineItem();
        // The file has to exist, because an item whose file is missing is marked offline. Its
        // content does not matter here.
        media = dir.path() + "/clip.mp4";
        QFile f(media);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        // Checks the model after the editor's edits even in tests that look at something else, so
        // a broken row is reported near the edit that broke it.
        ed.afterEdit = [this] { checkModel(); };
    }
    ~Editor() override {
        // The steps are freed while the rows are still there; a step may own items that its edit
        // took off the timeline.
        ed.FreeActionSteps();
        rows.FreeTimeLineItem();
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
    }
    void checkModel() {
        // The faults are joined into one message, and the check does not stop the test, so the
        // comparisons that follow are reported too.
        const QStringList faults = CheckTimelineModel(list);
        EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    }
    MaterialTile tile(int kind, int64_t len, bool audio = false) {
        MaterialTile t;
        t.FnType = kind;
        t.FAddVideoInfo.nTotalTime = len;
        t.FAddVideoInfo.bAudio = audio ? -1 : 0;
        t.FAddVideoInfo.strPath = media;
        t.FAddVideoInfo.nWidth = 64;
        t.FAddVideoInfo.nHeight = 48;
        t.strMaterialPath = media;
        return t;
    }
    // Puts the play head at the wanted time and adds a tile there; with the default of -1 the play
    // head stays where the last request left it. A sound also passes the time on as its own start:
    // add(Material_TYPE_MUSIC, 5 * S, 10 * S, true) asks for 10 s on a free music row. For other
    // kinds the editor works out the place from the play head. dest and row can name a row type or
    // one row; their defaults leave the choice to the editor.
    TImageVideo* add(int kind, int64_t len, int64_t at = -1, bool audio = false, int dest = -1,
                     PTimeLineItem row = nullptr) {
        if (at >= 0)
            g_nSeekTime = at;
        const MaterialTile t = tile(kind, len, audio);
        return ed.AddMaterialToTimeLine(&t, dest, false, false, row, audio ? at : -1);
    }
    // Looked up anew at each call, because rows added or removed above the main row change its
    // index.
    PTimeLineItem main() const { return list->at(rows.FindVideoTimeLineNum()); }
    QList<PTimeLineItem> rowsOf(int type) const {
        // Keeps the order of the row list, so index 0 is the first row of that type.
        QList<PTimeLineItem> out;
        for (PTimeLineItem r : *list)
            if (r->nType == type)
                out << r;
        return out;
    }
    // The whole model as text: rows, items in list order and their records.
    QString dump() const {
        // The text is what undo is measured by. An empty row still gives a line with its type, so
        // a row left behind or lost shows up. Items are named by serial, which also catches a copy
        // put in the place of the original. Keyframes, angle, speed and the play head are not part
        // of it; tests about those compare them separately.
        QString s;
        for (PTimeLineItem r : *list) {
            if (r->nType == Material_TYPE_BLANK_TOP || r->nType == Material_TYPE_BLANK_BOTTOM)
                continue;
            s += QString("[%1]").arg(r->nType);
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem) {
                    const TVideoItem& v = i->VideoItemInfo();
                    s += QString(" %1:%2-%3/%4-%5/m%6v%7s%8")
                             .arg(i->Serial())
                             .arg(v.nStartTimeLine)
                             .arg(v.nEndTimeLine)
                             .arg(v.nStartCutTime)
                             .arg(v.nEndCutTime)
                             .arg(i->VideoEditInfo()->bMute)
                             .arg(i->VideoEditInfo()->fVolume)
                             .arg(i->VideoEditInfo()->bSplitAudio);
                }
            s += "\n";
        }
        return s;
    }
    // An edit lays out only what it moved: every item stands where a whole layout puts it, and
    // the project's length is the latest end of its items.
    ::testing::AssertionResult layoutIsWhole() {
        // The rectangles must be noted before ReposeTimeLineItem below, since that call overwrites
        // them with the full layout they are compared with.
        std::vector<std::pair<TImageVideo*, QRect>> laid;
        int64_t end = 0;
        for (PTimeLineItem r : *list)
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem) {
                    laid.emplace_back(i, i->BoundsRect());
                    end = std::max(end, i->VideoItemInfo().nEndTimeLine);
                }
        // An empty timeline gives an end of 0, so the length must then be 0 as well.
        if (g_nTotalTime != end)
            return ::testing::AssertionFailure() << "length " << g_nTotalTime << ", items end at " << end;
        rows.ReposeTimeLineItem();
        for (const auto& [item, rect] : laid)
            if (item->BoundsRect() != rect)
                return ::testing::AssertionFailure()
                       << "item " << item->Serial() << " of row type " << item->TimeLineItem()->nType
                       << " at " << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height()
                       << ", laid out at " << item->Left() << "," << item->Top() << " " << item->Width()
                       << "x" << item->Height();
        return ::testing::AssertionSuccess();
    }
    // Does, undoes and redoes; the model before, after and after the redo must match.
    void roundTrip(const char* what, const std::function<bool()>& edit) {
        // Leaves the model in the redone state. Callers that go on afterwards work on a timeline
        // where the edit has been made, and must undo it themselves if they want the old one.
        const QString before = dump();
        ASSERT_TRUE(edit()) << what;
        const QString after = dump();
        // Without this, an edit that changed nothing would pass the undo and redo comparisons as
        // well.
        EXPECT_NE(before, after) << what;
        ASSERT_TRUE(ed.btnRebackClick()) << what;
        EXPECT_EQ(dump(), before) << what;
        ASSERT_TRUE(ed.btnRecoverClick()) << what;
        EXPECT_EQ(dump(), after) << what;
    }

    QTemporaryDir dir;
    QString media;
    RecordingEngine engine;
    // The order of these members matters: rows is built on list, and ed on rows, and they are
    // destroyed in reverse. The pointer starts as null and is filled in by CreateTimeLineItem.
    QList<PTimeLineItem>* list = nullptr;
    TimelineRows rows;
    TimelineEditor ed;
};

} // namespace

// ------------------------------------------------------------------ placement

TEST_F(Editor, ClipGoesAfterTheClipUnderThePlayHead) {
    TImageVideo* a = add(0, 4 * S);
    TImageVideo* b = add(0, 4 * S, 4 * S); // play head after a: appended
    TImageVideo* c = add(0, 4 * S, 8 * S);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(main()->lstItem->indexOf(c), 2);
    // The play head at 5 s is inside b, which ends at 8 s. The new clip takes index 2 and 8 to 10
    // s, c is pushed from 8 to 10 s, and the play head jumps to the start of the new clip.
    TImageVideo* n = add(0, 2 * S, 5 * S); // inside b
    ASSERT_TRUE(n);
    EXPECT_EQ(main()->lstItem->indexOf(n), 2);
    EXPECT_EQ(n->VideoItemInfo().nStartTimeLine, 8 * S);
    EXPECT_EQ(g_nSeekTime, 8 * S);
    EXPECT_EQ(c->VideoItemInfo().nStartTimeLine, 10 * S); // the rest moves along
    const MaterialTile t = tile(0, S);
    g_nSeekTime = S;
    // The true asks for the play head to go to the end of the new item instead of its start.
    TImageVideo* e = ed.AddMaterialToTimeLine(&t, -1, false, true, nullptr, -1);
    EXPECT_EQ(g_nSeekTime, e->VideoItemInfo().nEndTimeLine); // seek to end
}

// The play head stands in the second clip, where an ordinary clip would be put after it at index
// 2. The type in the net info overrides that and sends the opening to index 0.
TEST_F(Editor, OpeningsGoFirst) {
    add(0, 4 * S);
    add(0, 4 * S, 4 * S);
    MaterialTile t = tile(0, 2 * S);
    t.MaterialNetInfo.nType = Material_TYPE_VIDEOHEAD;
    g_nSeekTime = 5 * S;
    TImageVideo* o = ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
    ASSERT_TRUE(o);
    EXPECT_EQ(main()->lstItem->indexOf(o), 0);
    EXPECT_EQ(o->VideoItemInfo().nStartTimeLine, 0);
}

// A locked main row is no reason to refuse the clip: it goes to a picture-in-video row, and when
// that row is locked too, another one is made.
TEST_F(Editor, ALockedMainRowSendsClipsToAnUnlockedPictureRow) {
    main()->bLock = -1;
    TImageVideo* a = add(0, 3 * S, 0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->TimeLineItem()->nType, Material_TYPE_PICTUREINVIDEO);
    a->TimeLineItem()->bLock = -1; // every picture row locked: a new one
    TImageVideo* b = add(0, 3 * S, 0);
    ASSERT_TRUE(b);
    EXPECT_NE(b->TimeLineItem(), a->TimeLineItem());
    EXPECT_EQ(rowsOf(Material_TYPE_PICTUREINVIDEO).size(), 2);
}

TEST_F(Editor, AudioGoesToAFreeMusicRowAtThePlayHead) {
    TImageVideo* first = add(Material_TYPE_MUSIC, 3 * S, 9 * S, true);
    ASSERT_TRUE(first);
    TImageVideo* second = add(Material_TYPE_MUSIC, 5 * S, 10 * S, true); // 9-12 s is taken
    ASSERT_TRUE(second);
    EXPECT_NE(second->TimeLineItem(), first->TimeLineItem());
    EXPECT_EQ(second->VideoItemInfo().nStartTimeLine, 10 * S);
    // The new sound would run from 5 to 15 s and the first one from 9 to 12 s, so neither end of
    // the new one lies inside the old. A test of the end points alone would miss this overlap. The
    // second sound starts at 10 s, so its row is taken too and a third is needed.
    TImageVideo* covering = add(Material_TYPE_MUSIC, 10 * S, 5 * S, true); // would cover 9-12 s
    ASSERT_TRUE(covering);
    EXPECT_NE(covering->TimeLineItem(), first->TimeLineItem());
    EXPECT_EQ(rowsOf(Material_TYPE_MUSIC).size(), 3);
    // A locked free row is skipped.
    rowsOf(Material_TYPE_MUSIC)[0]->bLock = -1;
    // At 30 s the first row has room, so the lock is the one thing that can keep the sound away
    // from it.
    TImageVideo* late = add(Material_TYPE_MUSIC, S, 30 * S, true);
    EXPECT_NE(late->TimeLineItem(), rowsOf(Material_TYPE_MUSIC)[0]);
}

TEST_F(Editor, FilterFollowsTheSelectedRowAndNeverOverlaps) {
    TImageVideo* f1 = add(Material_TYPE_FILTER, 4 * S, 0);
    ASSERT_TRUE(f1);
    PTimeLineItem second = rows.AutoAddNewTimeLine(Material_TYPE_FILTER);
    TImageVideo* f2 = add(Material_TYPE_FILTER, 2 * S, 20 * S, false, -1, nullptr);
    ASSERT_TRUE(f2);
    EXPECT_EQ(f2->TimeLineItem(), f1->TimeLineItem()); // the first unlocked filter row
    ed.MoveVideoTimeLineItem(f2->TimeLineItem(), second, f2);
    // With an item of the same kind selected, its row is preferred over the first filter row.
    g_SelectVideoTimeLineItem = f2;
    TImageVideo* f3 = add(Material_TYPE_FILTER, S, 40 * S);
    EXPECT_EQ(f3->TimeLineItem(), second);
    // Cleared so that the next filters go to the first row again, where f1 covers 0 to 4 s.
    g_SelectVideoTimeLineItem = nullptr;
    // The play head inside f1: the new filter goes to f1's end; an item starting there
    // pushes it on to the next free place instead of under it.
    TImageVideo* blocker = add(Material_TYPE_FILTER, S, 4 * S);
    ASSERT_TRUE(blocker);
    // With the play head at 1 s the end of f1 at 4 s would be the place, but the blocker holds 4
    // to 5 s, so the start can be 5 s at the earliest.
    TImageVideo* f4 = add(Material_TYPE_FILTER, 2 * S, S);
    ASSERT_TRUE(f4);
    EXPECT_EQ(f4->TimeLineItem(), f1->TimeLineItem());
    EXPECT_GE(f4->VideoItemInfo().nStartTimeLine, blocker->VideoItemInfo().nEndTimeLine);
}

TEST_F(Editor, TransitionNeedsTwoClips) {
    add(0, 4 * S);
    const MaterialTile t = tile(Material_TYPE_TRANS, S);
    EXPECT_EQ(ed.AddMaterialToTimeLine(&t, -1, true, false, nullptr, -1), nullptr);
    EXPECT_TRUE(engine.calls.contains("Toast strTransNeed2Video"));
    // The last step on the list may be the add of the clip but nothing newer. CanUndo is asked
    // first so that back is not called on an empty list.
    EXPECT_FALSE(ed.CanUndo() && ed.g_ListAction.back()->nAction != ACTION_TYPE_ADD);
}

// The item has been placed by the time the engine is asked, and perhaps a row has been made for
// it. When the engine answers 0 the editor has to take back both. The dump would show an empty row
// left behind, and the step count an undo step for something that does not exist.
TEST_F(Editor, EngineRefusalLeavesNothingForEveryKind) {
    struct Case {
        int kind;
        bool audio;
    };
    for (const Case c : {Case{0, false}, Case{Material_TYPE_FILTER, false}, Case{Material_TYPE_MUSIC, true},
                         Case{Material_TYPE_TEXT, false}, Case{Material_TYPE_ANIMATION, false}}) {
        const QString before = dump();
        const size_t steps = ed.g_ListAction.size();
        engine.nextSceneResult = 0;
        EXPECT_EQ(add(c.kind, 2 * S, 0, c.audio), nullptr) << c.kind;
        // Set back at once, so the next kind meets a willing engine until its own turn to be
        // refused.
        engine.nextSceneResult = 1;
        EXPECT_EQ(dump(), before) << c.kind;
        EXPECT_EQ(ed.g_ListAction.size(), steps) << c.kind;
    }
}

TEST_F(Editor, SeveralTilesLieEndToEndAndAudioAtTheDropTime) {
    // The two clips take 5 to 7 s and 7 to 10 s: the sound between them goes to its own row at the
    // drop time and does not move the next clip's place along. The returned count includes the
    // sound.
    QList<MaterialTile> tiles = {tile(0, 2 * S), tile(Material_TYPE_MUSIC, 3 * S, true), tile(0, 3 * S)};
    PTimeLineItem pip = rows.AutoAddNewTimeLine(Material_TYPE_PICTUREINVIDEO);
    EXPECT_EQ(ed.AddSelectLocalMaterialToTimeLine(tiles, pip, true, 5 * S), 3);
    ASSERT_TRUE(pip->lstItem);
    ASSERT_EQ(pip->lstItem->size(), 2);
    EXPECT_EQ(pip->lstItem->at(0)->VideoItemInfo().nStartTimeLine, 5 * S);
    EXPECT_EQ(pip->lstItem->at(1)->VideoItemInfo().nStartTimeLine, 7 * S);
    const QList<PTimeLineItem> music = rowsOf(Material_TYPE_MUSIC);
    ASSERT_EQ(music.size(), 1);
    EXPECT_EQ(music[0]->lstItem->at(0)->VideoItemInfo().nStartTimeLine, 5 * S);
    EXPECT_EQ(ed.SelectedItems().size(), 1); // only the last added
}

TEST_F(Editor, SavedItemsComeBackEvenWhenTheirFileIsGone) {
    // A filter row is used for an effect on purpose: restoring the item has to change the row's
    // type to match.
    PTimeLineItem filters = rows.AutoAddNewTimeLine(Material_TYPE_FILTER);
    TAddVideoInfo a;
    a.nTotalTime = 2 * S;
    TVideoItem v;
    v.nStartTimeLine = S;
    v.nEndTimeLine = 3 * S;
    TImageVideo* fx = ed.AddTimeLineTiem_ByInfo(Material_TYPE_VIDEOEFFECT, filters, a, v, "fx", "", media);
    ASSERT_TRUE(fx);
    EXPECT_EQ(filters->nType, Material_TYPE_VIDEOEFFECT); // an effect makes it an effect row
    EXPECT_FALSE(fx->m_bOffline);
    // Nothing is written under this name, so the item must come back as offline. Dropping it
    // instead would lose it from the project at the next save.
    const QString gone = dir.path() + "/gone.mp4";
    TVideoItem ov;
    ov.nEndTimeLine = 2 * S;
    TImageVideo* off = ed.AddTimeLineTiem_ByInfo(0, main(), a, ov, "", "", gone);
    ASSERT_TRUE(off);
    EXPECT_TRUE(off->m_bOffline);
    EXPECT_EQ(off->strMaterialPath(), gone); // saved again as it was
    // The engine still gets it: on the main row it keeps its place there as a black span.
    EXPECT_TRUE(engine.calls.contains("AddScene 0"));
    // An offline item is given a size and drawn as well, since it still has to show something in
    // its place on the row.
    off->SetBounds(0, 0, 200, 60);
    off->DrawItem();
    EXPECT_TRUE(off->HasPicture());
}

// ------------------------------------------------------------------ undo and redo

TEST_F(Editor, EveryActionRoundTripsThroughUndoAndRedo) {
    // The clips lie at 0 to 4, 4 to 8 and 8 to 12 s, with a text on the second one and a sound
    // from 1 to 4 s. The round trips below are not independent: each ends redone, so the next
    // starts from its result, and changing their order changes the times they act on.
    TImageVideo* a = add(0, 4 * S);
    TImageVideo* b = add(0, 4 * S, 4 * S);
    TImageVideo* c = add(0, 4 * S, 8 * S);
    TImageVideo* t1 = add(Material_TYPE_TEXT, 2 * S, 5 * S); // starts on b
    TImageVideo* m = add(Material_TYPE_MUSIC, 3 * S, S, true);
    ASSERT_TRUE(a && b && c && t1 && m);
    roundTrip("add", [&] { return add(Material_TYPE_FILTER, S, 2 * S) != nullptr; });
    roundTrip("delete", [&] { return ed.DeleteItems({b}); });
    EXPECT_EQ(t1->VideoItemInfo().nStartTimeLine, 5 * S); // came back with b
    roundTrip("move", [&] { return ed.MoveItem(m, nullptr, 20 * S); });
    roundTrip("main-row swap", [&] { return ed.MoveMainClip(a, 2); });
    // The sound stands at 20 s after the move above, so this takes half a second off its start.
    roundTrip("trim left", [&] { return ed.TrimItem(m, true, 20 * S + 500000); });
    // b stays deleted after the redo above.
    roundTrip("trim main right", [&] { return ed.TrimItem(a, false, a->VideoItemInfo().nEndTimeLine - S); });
    roundTrip("trim main left", [&] { return ed.TrimItem(c, true, c->VideoItemInfo().nStartTimeLine + S); });
    roundTrip("split", [&] { return ed.SplitItem(c, c->VideoItemInfo().nStartTimeLine + S); });
    roundTrip("mute", [&] { return ed.SetItemMute(m, true); });
    // EditItem takes a whole record, so the current one is copied and a single field changed; a
    // fresh record would reset the other settings too.
    TVideoEditInfo loud = *m->VideoEditInfo();
    loud.fVolume = 2.5;
    roundTrip("edit", [&] { return ed.EditItem(m, loud); });
    roundTrip("move by offset", [&] { return ed.MoveSelectMaterial({t1, m}, 3 * S); });
    // Copying changes nothing in the model, so it stays outside roundTrip, which insists on a
    // visible change.
    ed.CopyItems({t1});
    roundTrip("paste", [&] { return ed.PasteItems(30 * S) == 1; });
    roundTrip("cut", [&] { return ed.CutItems({m}); });
}

TEST_F(Editor, UndoOfAnAddRemovesTheRowItMadeAndReturnsThePlayHead) {
    add(0, 4 * S);
    g_nSeekTime = 2 * S;
    TImageVideo* p = add(0, 2 * S, 2 * S, false, Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(p);
    ASSERT_EQ(rowsOf(Material_TYPE_PICTUREINVIDEO).size(), 1);
    // Moved away from 2 s so that undo has something to restore; the play head must return to
    // where it stood at the add.
    g_nSeekTime = 0;
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_TRUE(rowsOf(Material_TYPE_PICTUREINVIDEO).isEmpty());
    EXPECT_EQ(g_nSeekTime, 2 * S);
    EXPECT_TRUE(engine.canRedo);
    ASSERT_TRUE(ed.btnRecoverClick());
    ASSERT_EQ(rowsOf(Material_TYPE_PICTUREINVIDEO).size(), 1);
    // Redo makes the row again but must put back the item with the same serial, since later steps
    // refer to it.
    EXPECT_EQ(rowsOf(Material_TYPE_PICTUREINVIDEO)[0]->lstItem->at(0)->Serial(), p->Serial());
}

TEST_F(Editor, ANewEditAfterUndoEmptiesRedo) {
    add(0, S);
    add(0, S, S);
    ASSERT_TRUE(ed.btnRebackClick());
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_TRUE(ed.CanRedo());
    // Redo steps describe a timeline that this edit has now left behind, so they have to go. The
    // engine's own flags are checked too, because they are what it was told about undo and redo
    // being possible.
    add(Material_TYPE_FILTER, S, 0);
    EXPECT_FALSE(ed.CanRedo());
    EXPECT_FALSE(engine.canRedo);
    EXPECT_TRUE(engine.canUndo);
    EXPECT_FALSE(ed.btnRecoverClick());
}

TEST_F(Editor, DeletingTenOrElevenItemsIsOneStep) {
    // The items alternate between main clips and filters, so one deletion reaches across two rows.
    // However many items go, a single undo must bring them all back. The text and step count are
    // taken inside the loop, so what the first pass leaves behind does not disturb the second.
    for (int n : {10, 11}) {
        QList<TImageVideo*> items;
        for (int i = 0; i < n; ++i)
            items << add(i % 2 ? Material_TYPE_FILTER : 0, S, i * S);
        const QString before = dump();
        const size_t steps = ed.g_ListAction.size();
        ASSERT_TRUE(ed.DeleteItems(items));
        EXPECT_EQ(ed.g_ListAction.size(), steps + 1);
        EXPECT_EQ(engine.calls.count("RemoveScene") >= n, true);
        ASSERT_TRUE(ed.btnRebackClick());
        EXPECT_EQ(dump(), before) << n;
        ASSERT_TRUE(ed.DeleteItems(items)); // gone for good with the next edit's redo clear
        add(Material_TYPE_MUSIC, S, 0, true);
    }
}

TEST_F(Editor, EditsOfItemsWithKeyframesAreRecorded) {
    TImageVideo* a = add(0, 4 * S);
    // The item takes over the keyframe. Its presence must not send the edit down a path that skips
    // the undo list.
    auto k = std::make_unique<KEYFRAME_DATA>();
    k->FrameParam.TDateTime = S;
    a->GetKeyFrameData(std::move(k), false);
    g_SelectVideoTimeLineItem = a;
    TVideoEditInfo e = *a->VideoEditInfo();
    e.nAngle = 90;
    const size_t steps = ed.g_ListAction.size();
    ASSERT_TRUE(ed.EditItem(a, e));
    EXPECT_EQ(ed.g_ListAction.size(), steps + 1);
    ed.btnRebackClick();
    // The angle is not in the dump, so it is read directly.
    EXPECT_EQ(a->VideoEditInfo()->nAngle, 0);
}

// The keyframe tab's and the player frame's changes are new lists handed to the editor: each goes
// into the item at once with the chosen one selected and reaches the engine, all of them are one
// live step, which OK records (undone and redone whole) and Cancel puts back.
TEST_F(Editor, KeyframeListsAreOneLiveStepThatCancelPutsBack) {
    TImageVideo* a = add(0, 4 * S);
    ASSERT_TRUE(a);
    // Gives the item a scene, without which the quiet refreshes expected below would not be sent.
    engine.setScene(a, 0x10);
    const auto frameAt = [](int64_t t, float angle) {
        KEYFRAME_DATA k;
        k.FrameParam.TDateTime = t;
        k.FrameParam.angle = angle;
        return k;
    };
    const auto angles = [&] {
        std::vector<float> out;
        for (const KEYFRAME_DATA* k : a->m_KeyMainDataList)
            out.push_back(k->FrameParam.angle);
        return out;
    };
    // One session's lists: added, a second added, the first turned, the second deleted.
    const std::vector<std::vector<KEYFRAME_DATA>> lists = {{frameAt(S, 0)},
                                                           {frameAt(S, 0), frameAt(2 * S, 0)},
                                                           {frameAt(S, 45), frameAt(2 * S, 0)},
                                                           {frameAt(S, 45)}};
    // The index of the selected frame after each list. After the deletion it is -1, and the
    // pointer to the selected frame must then be null.
    const std::vector<int> selections = {0, 1, 0, -1};
    // Cancel runs first and must leave the clip without keyframes, so the OK pass starts from the
    // same state and its undo must again end with none.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "OK" : "Cancel");
        const size_t steps = ed.g_ListAction.size();
        for (size_t i = 0; i < lists.size(); ++i) {
            engine.calls.clear();
            ASSERT_TRUE(ed.LiveEditKeyFrames(a, lists[i], selections[i]));
            EXPECT_EQ(a->KeyFrameItemNum(), int(lists[i].size()));
            EXPECT_EQ(a->m_DownKeyFrameNum, selections[i]);
            EXPECT_EQ(a->m_PkeyMainData != nullptr, selections[i] >= 0);
            EXPECT_TRUE(engine.calls.contains("RefreshScene 0 quiet")) << "the engine shows them at once";
        }
        // The fourth list is what remains: one frame, turned by 45 degrees.
        EXPECT_EQ(angles(), std::vector<float>{45});
        EXPECT_EQ(ed.g_ListAction.size(), steps) << "nothing recorded while the panel is open";
        if (!keep) {
            ASSERT_TRUE(ed.CancelLiveStep());
            EXPECT_EQ(a->KeyFrameItemNum(), 0);
            continue;
        }
        // Closing turns the four live changes into one recorded step. Its undo goes back to no
        // keyframes at all, not to the third list.
        ed.CloseLiveStep();
        ASSERT_EQ(ed.g_ListAction.size(), steps + 1);
        ASSERT_TRUE(ed.btnRebackClick());
        EXPECT_EQ(a->KeyFrameItemNum(), 0);
        ASSERT_TRUE(ed.btnRecoverClick());
        EXPECT_EQ(angles(), std::vector<float>{45});
    }
    // An item the timeline let go of is not written.
    ASSERT_TRUE(ed.DeleteItems({a}));
    EXPECT_FALSE(ed.LiveEditKeyFrames(a, {}, -1));
}

// Undo and redo of an edit give the restored record to the item's engine objects, so the player
// shows it at once: a media is made again only when reverse play turns, an item without engine
// objects is left alone, and the step's one closing seek redraws the player (no redraw per item).
TEST_F(Editor, UndoOfAnEditGivesTheRecordToTheEngineAndRedrawsOnce) {
    TImageVideo* clip = add(0, 4 * S);
    TImageVideo* music = add(Material_TYPE_MUSIC, 3 * S, 0, true);
    TImageVideo* pip = add(0, 2 * S, 0, false, Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(clip && music && pip);
    // Handles are given to the clip and the sound but not to the picture, whose undo must
    // therefore cause no refresh or media call.
    engine.setScene(clip, 0x10);
    engine.setScene(music, 0x20); // the picture got no engine objects
    // The calls on the edited item's engine objects, and whether one seek after them redraws.
    auto undoRedo = [&](const char* name, bool undo, const QStringList& want) {
        // Empties the recorded calls, makes one undo or redo, and sorts out what was sent. Refresh
        // and media calls are kept in order for the comparison. The position of the seek is kept
        // as well: there must be exactly one, after the last refresh, or the player would draw the
        // frame with the old settings.
        engine.calls.clear();
        ASSERT_TRUE(undo ? ed.btnRebackClick() : ed.btnRecoverClick()) << name;
        QStringList got;
        qsizetype lastRefresh = -1, seek = -1;
        int seeks = 0;
        for (qsizetype i = 0; i < engine.calls.size(); ++i) {
            const QString& call = engine.calls[i];
            if (call.startsWith("RefreshScene") || call == "RecreateMedia") {
                got << call;
                lastRefresh = i;
            } else if (call.startsWith("SeekToTime") || call.startsWith("PreviewSeek")) {
                ++seeks;
                seek = i;
            }
        }
        EXPECT_EQ(got, want) << name << (undo ? " undo" : " redo");
        EXPECT_FALSE(engine.calls.contains("PreviewRefresh")) << name;
        EXPECT_EQ(seeks, 1) << name;
        EXPECT_GT(seek, lastRefresh) << name << ": " << engine.calls.join(", ").toStdString();
    };
    // The last column lists the calls expected for both directions. Turning reverse play needs the
    // media made again before the refresh; the other changes need the refresh alone.
    struct Case {
        const char* name;
        TImageVideo* item;
        std::function<void(TVideoEditInfo&)> change;
        QStringList engine;
    } cases[] = {
        {"brightness", clip, [](TVideoEditInfo& e) { e.nBrightness = 80; }, {"RefreshScene 0 quiet"}},
        {"blend", clip, [](TVideoEditInfo& e) { e.nMediaBlend = 1; }, {"RefreshScene 0 quiet"}},
        {"reverse play",
         clip,
         [](TVideoEditInfo& e) { e.bReversePlay = -1; },
         {"RecreateMedia", "RefreshScene 0 quiet"}},
        {"sound fade", music, [](TVideoEditInfo& e) { e.fFadeIn = 1; }, {"RefreshScene 0 quiet"}},
        {"no engine objects", pip, [](TVideoEditInfo& e) { e.nMediaBlend = 1; }, {}},
    };
    for (const Case& c : cases) {
        TVideoEditInfo e = *c.item->VideoEditInfo();
        c.change(e);
        ASSERT_TRUE(ed.EditItem(c.item, e)) << c.name;
        undoRedo(c.name, true, c.engine);
        undoRedo(c.name, false, c.engine);
        // The two checks above end with the redo, so one more undo puts the item back to plain.
        ASSERT_TRUE(ed.btnRebackClick()); // plain again for the next case
    }
    // A reversed clip keeps its media through the undo of a later edit.
    TVideoEditInfo e = *clip->VideoEditInfo();
    e.bReversePlay = -1;
    ASSERT_TRUE(ed.EditItem(clip, e));
    // The same copy is used twice, so the second record has both reverse play and contrast. Its
    // undo changes contrast alone; the reverse flag is equal on both sides, and so the media must
    // not be made again.
    e.nContrast = 40;
    ASSERT_TRUE(ed.EditItem(clip, e));
    undoRedo("contrast of a reversed clip", true, {"RefreshScene 0 quiet"});
    EXPECT_NE(clip->VideoEditInfo()->bReversePlay, 0);
}

// ------------------------------------------------------------------ editing rules

TEST_F(Editor, MovesKeepTheLengthAndNeverOverlap) {
    TImageVideo* x = add(Material_TYPE_MUSIC, 3 * S, 0, true);
    TImageVideo* y = add(Material_TYPE_MUSIC, 3 * S, 3 * S, true);
    ASSERT_EQ(x->TimeLineItem(), y->TimeLineItem());
    // x would cover 4 to 7 s while y holds 3 to 6 s. The test accepts a place on either side of y,
    // since what counts is that the length stays 3 s and nothing overlaps.
    ASSERT_TRUE(ed.MoveItem(x, nullptr, 4 * S)); // onto y: nearest free place
    EXPECT_EQ(x->Duration(), 3 * S);
    EXPECT_TRUE(x->VideoItemInfo().nStartTimeLine >= 6 * S || x->VideoItemInfo().nEndTimeLine <= 3 * S);
    // A trim grows only up to the neighbour.
    const QString before = dump();
    EXPECT_FALSE(ed.MoveItem(y, nullptr, y->VideoItemInfo().nStartTimeLine)); // nowhere: nothing
    EXPECT_EQ(dump(), before);
}

TEST_F(Editor, MoveByOffsetIsAllOrNothing) {
    TImageVideo* a = add(Material_TYPE_FILTER, 2 * S, 0);
    TImageVideo* b = add(Material_TYPE_FILTER, 2 * S, 5 * S);
    TImageVideo* clip = add(0, 2 * S, 0);
    const QString before = dump();
    // a would go to 4 to 6 s while b holds 5 to 7 s.
    EXPECT_FALSE(ed.MoveSelectMaterial({a}, 4 * S));   // onto b
    EXPECT_FALSE(ed.MoveSelectMaterial({b}, -6 * S));  // before 0
    // The filter alone could move by one second here; the clip in the same request makes the whole
    // of it fail, so the filter stays put as well.
    EXPECT_FALSE(ed.MoveSelectMaterial({a, clip}, S)); // the main row does not move this way
    EXPECT_FALSE(ed.MoveSelectMaterial({a}, 0));
    EXPECT_EQ(dump(), before);
    engine.projectChanged = false;
    engine.calls.clear();
    // a goes to 4 to 6 s, where b still is before the move. The request is good because b leaves
    // at the same time for 9 to 11 s, so places must be tested against where the moved items will
    // be.
    EXPECT_TRUE(ed.MoveSelectMaterial({a, b}, 4 * S)); // together they fit
    EXPECT_EQ(b->VideoItemInfo().nStartTimeLine, 9 * S);
    EXPECT_TRUE(engine.projectChanged);
    EXPECT_EQ(engine.calls.filter(QRegularExpression("^Announce")).size(), 1) << "one for the whole move";
}

// Every request ends with one announcement to the engine bridge, undo and redo included; the
// refused ones and the steps of a request send none of their own.
TEST_F(Editor, EachRequestIsAnnouncedOnce) {
    TImageVideo* a = add(0, 2 * S, 0);
    add(0, 2 * S, 2 * S);
    add(Material_TYPE_FILTER, 2 * S, 0);
    // Counts the announcements caused by one request. The recorded calls are emptied first, so the
    // adds and the earlier requests do not count.
    auto announced = [&](auto request) {
        engine.calls.clear();
        request();
        return engine.calls.filter(QRegularExpression("^Announce")).size();
    };
    EXPECT_EQ(announced([&] { ed.SplitItem(a, S); }), 1);
    EXPECT_EQ(announced([&] { ed.DeleteItems({a}); }), 1);
    EXPECT_EQ(announced([&] { ed.btnRebackClick(); }), 1);
    EXPECT_EQ(announced([&] { ed.btnRecoverClick(); }), 1);
    // The redo above used up the one step there was. A request that does nothing has nothing to
    // announce.
    EXPECT_EQ(announced([&] { ed.btnRecoverClick(); }), 0) << "nothing left to redo";
}

TEST_F(Editor, MuteUsesTheItemsOwnVolume) {
    TImageVideo* clip = add(0, 2 * S);
    // The handle 0x10 appears as 16 in the recorded calls.
    engine.setMedia(clip, 0x10);
    engine.setScene(clip, 0x11);
    // Half volume, so that unmuting to the item's own volume cannot be mistaken for unmuting to
    // full volume.
    clip->VideoEditInfo()->fVolume = 0.5;
    ASSERT_TRUE(ed.SetItemMute(clip, true));
    EXPECT_TRUE(engine.calls.contains("MediaVol 16 0"));
    ASSERT_TRUE(ed.SetItemMute(clip, false));
    EXPECT_TRUE(engine.calls.contains("MediaVol 16 0.5"));
    EXPECT_FALSE(ed.SetItemMute(clip, false)); // no change, no step
    // Undo and redo reach the engine too, not only the records: the restored record is applied
    // whole (the settings step sets the sound with the rest).
    for (bool undo : {true, false}) {
        // The first turn undoes the unmute and the second redoes it; each must refresh the scene
        // exactly once.
        engine.calls.clear();
        ASSERT_TRUE(undo ? ed.btnRebackClick() : ed.btnRecoverClick());
        EXPECT_EQ(engine.calls.count("RefreshScene 0 quiet"), 1) << undo;
    }
}

TEST_F(Editor, PasteLandsAtTheClickedTimeOrAfterWhatLiesThere) {
    TImageVideo* f = add(Material_TYPE_FILTER, 2 * S, 0);
    ed.CopyItems({f});
    f->SetSelected(false);
    // 10 s is free on the row the copy came from, so no further row may be made for it.
    ASSERT_EQ(ed.PasteItems(10 * S), 1);
    QList<PTimeLineItem> filters = rowsOf(Material_TYPE_FILTER);
    ASSERT_EQ(filters.size(), 1);
    EXPECT_EQ(filters[0]->lstItem->last()->VideoItemInfo().nStartTimeLine, 10 * S);
    ASSERT_EQ(ed.PasteItems(S), 1); // 1 s is taken on the only row: a free row of the type
    checkModel();
}

TEST_F(Editor, TheRubberBandSkipsLockedRows) {
    TImageVideo* f = add(Material_TYPE_FILTER, 2 * S, 0);
    TImageVideo* clip = add(0, 2 * S, 0);
    // The band is compared with the items' rectangles, so they need their layout first.
    rows.ReposeTimeLineItem();
    main()->bLock = -1;
    // The band covers both items, so the count of 1 shows the lock at work and not a missed
    // rectangle.
    const int n = ed.SelectInRect(QRect(0, 0, 100000, 100000));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(f->Selected());
    EXPECT_FALSE(clip->Selected());
    ed.UnSelectedVideoTimeLineItem(nullptr);
    EXPECT_FALSE(f->Selected());
    EXPECT_EQ(g_SelectVideoTimeLineItem, nullptr);
}

// ------------------------------------------------------------------ random requests

TEST_F(Editor, ThousandsOfRandomRequestsKeepTheModelConsistent) {
    // The seed is fixed, so a failure comes back at the same step with the same request; both
    // numbers are in the message.
    std::mt19937 rng(20261213);
    // Gives 0 to n - 1. The lower bound of 1 avoids a division by zero when n is 0.
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(1, n))); };
    auto anyItem = [&]() -> TImageVideo* {
        // Gathers the items afresh at each call, because the request before may have taken some
        // off the rows. Null on an empty timeline, which the requests below test for.
        QList<TImageVideo*> all;
        for (PTimeLineItem r : *list)
            if (r->lstItem)
                for (TImageVideo* each : *r->lstItem)
                    all << each;
        return all.isEmpty() ? nullptr : all[pick(all.size())];
    };
    const QString empty = dump();
    const int kinds[] = {0,
                         Material_TYPE_TEXT,
                         Material_TYPE_FILTER,
                         Material_TYPE_OVERLAY,
                         Material_TYPE_MUSIC,
                         Material_TYPE_ANIMATION,
                         Material_TYPE_VIDEOEFFECT};
    for (int step = 0; step < 3000; ++step) {
        const int what = pick(12);
        TImageVideo* it = anyItem();
        // Whole and half seconds from 0 to 29.5, a coarse grid that makes items meet edge to edge
        // and overlap often.
        const int64_t t = int64_t(pick(60)) * S / 2;
        switch (what) {
        case 0:
        case 1:
        case 2: {
            const int kind = kinds[pick(7)];
            add(kind, (1 + pick(8)) * S / 2, t, kind == Material_TYPE_MUSIC, pick(4) == 0 ? 6 : -1);
            break;
        }
        case 3:
            // The second item is drawn separately and may be the same one, so duplicates in a
            // request are tried as well.
            if (it)
                ed.DeleteItems({it, anyItem()});
            break;
        case 4:
            // Main clips move by index and other items by time. The index goes up to 5 whatever
            // the number of clips, so places past the end occur too.
            if (it && it->TimeLineItem()->nType == Material_TYPE_VIDEO)
                ed.MoveMainClip(it, pick(6));
            else if (it)
                ed.MoveItem(it, nullptr, t);
            break;
        case 5:
            if (it)
                ed.TrimItem(it, pick(2) == 0, t);
            break;
        case 6:
            if (it)
                ed.SplitItem(it, t);
            break;
        case 7:
            if (it)
                ed.SetItemMute(it, pick(2) == 0);
            break;
        case 8:
            // Offsets run from -15 to 14.5 s, so moves before time 0 are asked for and must be
            // refused.
            if (it)
                ed.MoveSelectMaterial({it, anyItem()}, t - 15 * S);
            break;
        case 9:
            if (it)
                ed.CopyItems({it});
            // Sent even if nothing has been copied yet.
            ed.PasteItems(t);
            break;
        case 10:
            ed.btnRebackClick();
            break;
        case 11:
            ed.btnRecoverClick();
            break;
        }
        const QStringList faults = CheckTimelineModel(list);
        // Stops at the first inconsistent model; later steps on a broken timeline would say
        // nothing more about the cause.
        ASSERT_TRUE(faults.isEmpty()) << "step " << step << " (" << what << "):\n"
                                      << faults.join("\n").toStdString();
        // About once in 200 steps the locks are drawn again: a row other than the main one is
        // locked with a chance of one in three, and otherwise unlocked.
        if (pick(200) == 0)
            for (PTimeLineItem r : *list)
                r->bLock = r->nType != Material_TYPE_VIDEO && pick(3) == 0 ? -1 : 0;
    }
    // Locks are not part of the undo steps, so they are lifted before the way back.
    for (PTimeLineItem r : *list)
        r->bLock = 0;
    // Undoing everything gives the empty timeline back.
    while (ed.btnRebackClick())
        ;
    // Three thousand requests leave a long history, and the loop runs until undo refuses. A step
    // that was lost or put back wrongly anywhere would leave a difference here, including a row
    // that nobody removed.
    EXPECT_EQ(dump(), empty);
}

TEST_F(Editor, TypedMoveIsHeldAtTheProjectEndAndMovesThePlayHead) {
    add(0, 20 * S); // the project is 20 s long
    TImageVideo* a = add(Material_TYPE_FILTER, 2 * S, 4 * S);
    TImageVideo* b = add(Material_TYPE_OVERLAY, 2 * S, 10 * S);
    a->SetSelected(true);
    b->SetSelected(true);
    // Moving earlier is limited by the first start, 4 s. For moving later the call gives the last
    // end, 12 s, which leaves 20 - 12 = 8 s up to the project's end.
    EXPECT_EQ(ed.GetSelectMaterialCanMoveTime(true), 4 * S);
    EXPECT_EQ(ed.GetSelectMaterialCanMoveTime(false), 12 * S);
    g_nSeekTime = 5 * S;
    // The typed distance is in milliseconds, unlike the times of the model. Held at 8 s, it takes
    // a from 4 to 12 s, b from 10 to 18 s and the play head from 5 to 13 s.
    ASSERT_TRUE(ed.MoveSelectMaterialBy(false, 60000)); // 60 s typed, 8 s of room
    EXPECT_EQ(b->VideoItemInfo().nEndTimeLine, 20 * S);
    EXPECT_EQ(a->VideoItemInfo().nStartTimeLine, 12 * S);
    EXPECT_EQ(g_nSeekTime, 13 * S);
    // The earliest start is now 12 s, so 12 of the 60 s are used.
    ASSERT_TRUE(ed.MoveSelectMaterialBy(true, 60000)); // earlier: held at time 0
    EXPECT_EQ(a->VideoItemInfo().nStartTimeLine, 0);
    // A distance held down to zero is no move and records no step, which is why the undo below
    // reverses the move before it.
    EXPECT_FALSE(ed.MoveSelectMaterialBy(true, 1000)); // no room left
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_EQ(a->VideoItemInfo().nStartTimeLine, 12 * S);
}

TEST_F(Editor, PreviewItemIsInvisibleOffTheListsAndRecordsNothing) {
    add(0, 4 * S);
    const QString before = dump();
    const size_t steps = ed.g_ListAction.size();
    const MaterialTile t = tile(0, 2 * S);
    // The item gets an engine scene so that it can be seen in the player, but it is kept apart
    // from the rows. Saving, layout and undo, which work from the row lists, therefore do not meet
    // it.
    TImageVideo* p = ed.AddPreviewMaterialToTimeLine(&t, 3 * S);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->Visible());
    EXPECT_EQ(p->VideoItemInfo().nStartTimeLine, 3 * S);
    EXPECT_EQ(dump(), before); // on no row list
    EXPECT_EQ(ed.g_ListAction.size(), steps);
    EXPECT_TRUE(engine.calls.contains("AddScene 0"));
    ed.RemovePreviewMaterial();
    EXPECT_EQ(ed.PreviewMaterial(), nullptr);
    EXPECT_TRUE(engine.calls.contains("RemoveScene"));
    // A transition needs a clip after the one under the play head.
    g_nSeekTime = S;
    const MaterialTile tr = tile(Material_TYPE_TRANS, S);
    EXPECT_EQ(ed.AddPreviewMaterialToTimeLine(&tr, 0), nullptr);
}

TEST_F(Editor, ManyDeletionsShowTheWaitingWindowWithoutPumpingEvents) {
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    // The two counts lie on either side of the limit: the first must go without the window, one
    // item more must show it.
    for (int n : {kDeleteProgressItemCount, kDeleteProgressItemCount + 1}) {
        QList<TImageVideo*> items;
        for (int i = 0; i < n; ++i)
            items << add(i % 2 ? Material_TYPE_FILTER : 0, S, i * S);
        const QString before = dump();
        bool windowShown = false;
        // The hook runs inside the deletion, which is the moment when the window should be up.
        // Looking after the call would be too late, as it is closed by then.
        ed.afterEdit = [&] {
            checkModel();
            for (QWidget* w : QApplication::topLevelWidgets())
                windowShown |= qobject_cast<TfrmWaiting*>(w) && w->isVisible();
        };
        // Anything that ran the event loop during the deletion would fire this timer.
        bool pumped = false;
        // A zero timer fires as soon as events are processed. During the deletion that would let
        // the user's input reach a half-edited timeline, so the flag must still be false when the
        // call returns.
        QTimer::singleShot(0, [&] { pumped = true; });
        ASSERT_TRUE(DeleteItemsWithProgress(ed, items, &owner));
        EXPECT_FALSE(pumped) << n;
        EXPECT_EQ(windowShown, n > kDeleteProgressItemCount) << n;
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(qobject_cast<TfrmWaiting*>(w) && w->isVisible()) << n;
        // The hook above refers to variables of this pass and must be replaced before they go out
        // of scope.
        ed.afterEdit = [this] { checkModel(); };
        // Fires the timer while its flag still exists, and shows that the timer would have been
        // noticed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(pumped);
        ASSERT_TRUE(ed.btnRebackClick());
        EXPECT_EQ(dump(), before) << n;
        ASSERT_TRUE(ed.btnRecoverClick());
        ASSERT_TRUE(ed.btnRebackClick());
        EXPECT_EQ(dump(), before) << n;
        // Ends with the items deleted, so the next pass adds its own to a timeline without them.
        ASSERT_TRUE(ed.btnRecoverClick());
    }
}

TEST_F(Editor, SplitAudioMovesTheSoundToAFreeMusicRowAndUndoes) {
    TImageVideo* a = add(0, 4 * S);
    TImageVideo* busy = add(Material_TYPE_MUSIC, 3 * S, S, true); // the first music row is taken there
    ASSERT_TRUE(a && busy);
    // The tile does not say whether the file has sound, so the flag is set by hand; without it the
    // split is refused.
    a->AddVideoInfo.bHasAudioTrack = -1;
    // The capital ending checks that the extension is found whatever its case: the sound becomes
    // holiday.mp3.
    a->SetstrDisplayText("holiday.MP4");
    const qsizetype musicRows = rowsOf(Material_TYPE_MUSIC).size();
    const QString before = dump();
    TImageVideo* sound = ed.SplitItemAudio(a);
    ASSERT_TRUE(sound);
    const QString after = dump();
    // The sound takes the clip's span of 0 to 4 s. The busy row holds 1 to 4 s of it, so a new row
    // has to be made, and undo has to remove it again.
    EXPECT_EQ(sound->TimeLineItem()->nType, Material_TYPE_MUSIC);
    EXPECT_NE(sound->TimeLineItem(), busy->TimeLineItem());
    EXPECT_EQ(rowsOf(Material_TYPE_MUSIC).size(), musicRows + 1);
    EXPECT_EQ(sound->VideoItemInfo().nStartTimeLine, a->VideoItemInfo().nStartTimeLine);
    EXPECT_EQ(sound->VideoItemInfo().nEndTimeLine, a->VideoItemInfo().nEndTimeLine);
    EXPECT_EQ(sound->strDisplayText(), "holiday.mp3");
    EXPECT_TRUE(a->VideoEditInfo()->bSplitAudio);
    // The flag marks the clip that gave its sound away. On the new item it would wrongly say that
    // this one is silent too.
    EXPECT_FALSE(sound->VideoEditInfo()->bSplitAudio);
    ASSERT_FALSE(ed.g_ListAction.empty());
    EXPECT_EQ(ed.g_ListAction.back()->nAction, ACTION_TYPE_SPLITAUDIO);
    EXPECT_EQ(ed.SplitItemAudio(a), nullptr); // the sound is gone already
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(rowsOf(Material_TYPE_MUSIC).size(), musicRows); // the row it made went with it
    EXPECT_FALSE(a->VideoEditInfo()->bSplitAudio);
    ASSERT_TRUE(ed.btnRecoverClick());
    // The dump includes the split flag and the serial, so redo must restore the clip's silence
    // together with the same sound item.
    EXPECT_EQ(dump(), after);
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_EQ(dump(), before);
}

TEST_F(Editor, SplitAudioNeedsAClipWithItsOwnSound) {
    TImageVideo* silent = add(0, 2 * S);
    TImageVideo* text = add(Material_TYPE_TEXT, 2 * S, 0);
    TImageVideo* music = add(Material_TYPE_MUSIC, 2 * S, 0, true);
    ASSERT_TRUE(silent && text && music);
    // Each item fails for one reason: the clip has no sound track, while the text and the music
    // claim one but are not video clips.
    silent->AddVideoInfo.bHasAudioTrack = 0;
    music->AddVideoInfo.bHasAudioTrack = -1;
    text->AddVideoInfo.bHasAudioTrack = -1;
    const QString before = dump();
    EXPECT_EQ(ed.SplitItemAudio(silent), nullptr);
    EXPECT_EQ(ed.SplitItemAudio(text), nullptr);
    EXPECT_EQ(ed.SplitItemAudio(music), nullptr);
    EXPECT_EQ(ed.SplitItemAudio(nullptr), nullptr);
    main()->bLock = -1;
    // The clip now has a sound track, so the lock is all that can cause the refusal.
    silent->AddVideoInfo.bHasAudioTrack = -1;
    EXPECT_EQ(ed.SplitItemAudio(silent), nullptr); // a locked row is never written
    main()->bLock = 0;
    EXPECT_EQ(dump(), before);
}

TEST_F(Editor, ItemsOnAMainClipFollowItsSpeedChange) {
    TImageVideo* a = add(0, 4 * S);
    TImageVideo* b = add(0, 4 * S, 4 * S);
    TImageVideo* t = add(Material_TYPE_TEXT, S, 2 * S);   // on a, 2 s after its start
    TImageVideo* u = add(Material_TYPE_FILTER, S, 5 * S); // on b
    ASSERT_TRUE(a && b && t && u);
    ASSERT_EQ(t->VideoItemInfo().nStartTimeLine, 2 * S);
    ASSERT_EQ(u->VideoItemInfo().nStartTimeLine, 5 * S);
    const QString before = dump();
    TVideoEditInfo fast = *a->VideoEditInfo();
    // At double speed the clip takes 2 s instead of 4. The text began 2 s into the source, which
    // is now reached after 1 s, and its length is halved to match. The filter belongs to b, which
    // keeps its speed: it stays one second after b's start, moving from 5 to 3 s.
    fast.fSpeed = 2;
    ASSERT_TRUE(ed.EditItem(a, fast));
    const QString after = dump();
    EXPECT_EQ(a->VideoItemInfo().nEndTimeLine, 2 * S); // the source plays in half the time
    // The cut is measured in source time, so a change of speed must leave it alone.
    EXPECT_EQ(a->VideoItemInfo().nEndCutTime, 4 * S);
    EXPECT_EQ(b->VideoItemInfo().nStartTimeLine, 2 * S); // the row stays packed
    EXPECT_EQ(t->VideoItemInfo().nStartTimeLine, S);     // 2 s of the source in
    EXPECT_EQ(t->Duration(), S / 2);                     // stretched with the clip
    EXPECT_EQ(u->VideoItemInfo().nStartTimeLine, 3 * S); // moved with b, same length
    EXPECT_EQ(u->Duration(), S);
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_EQ(dump(), before);
    // Speed is not in the dump and needs its own check.
    EXPECT_EQ(a->VideoEditInfo()->fSpeed, 1.0);
    ASSERT_TRUE(ed.btnRecoverClick());
    EXPECT_EQ(dump(), after);

    TVideoEditInfo slow = *a->VideoEditInfo();
    // The change is from 2 to 0.5, four times as slow. The text's 2 s of source now last 4 s, and
    // its length grows from half a second to 2 s.
    slow.fSpeed = 0.5; // 4 s of source now take 8 s
    ASSERT_TRUE(ed.EditItem(a, slow));
    EXPECT_EQ(a->Duration(), 8 * S);
    EXPECT_EQ(t->VideoItemInfo().nStartTimeLine, 4 * S);
    EXPECT_EQ(t->Duration(), 2 * S);
    ASSERT_TRUE(ed.btnRebackClick());
    // Back to double speed, the state before this edit, and not to the speed the clip began with.
    EXPECT_EQ(dump(), after);
}

// The task is put together from the kind, the id and the action. Type 4 needs the audio type to
// tell music from sound effects. Types with no name of their own give an empty task.
TEST(UsageEvents, OnlineKindsNameTheirTask) {
    struct Case {
        int type;
        const char* audioType;
        QString expected;
    } cases[] = {
        {22, "", "RZ_精美片头_7_添加"},
        {21, "", "RZ_背景样例_7_添加"},
        {1, "", "RZ_文字_7_添加"},
        {2, "", "RZ_滤镜_7_添加"},
        {24, "", "RZ_特效_7_添加"},
        {3, "", "RZ_叠附_7_添加"},
        {7, "", "RZ_转场_7_添加"},
        {10, "", "RZ_动画_7_添加"},
        {4, "cloud_music", "RZ_音乐_7_添加"},
        {4, "sound", "RZ_音效_7_添加"},
        {0, "", ""},
        {6, "", ""},
    };
    for (const Case& c : cases) {
        // The same id is used throughout, so the kind is the one part of the text that differs.
        TMaterialNetInfo info;
        info.nType = c.type;
        info.strID = "7";
        info.strAudioType = c.audioType;
        EXPECT_EQ(AddMaterialUsageTask(info), c.expected) << c.type;
    }
}

TEST_F(Editor, AddingAnOnlineMaterialSendsItsUsageTaskOnce) {
    std::vector<std::string> sent;
    DCreateInstance("p", "n", "1", "", "", 0, "en", "", 0, "", 0);
    TrackingSetLogSink([&sent](const std::string& line) { sent.push_back(line); });
    // Declared after the list of lines, so it runs before that list is destroyed and the sink can
    // no longer write to it.
    auto restore = qScopeGuard([] { TrackingSetLogSink(nullptr); });
    // The tile has no net info filled in, which is what marks it as local.
    ASSERT_TRUE(add(0, 2 * S)); // a local file: no event
    EXPECT_TRUE(sent.empty());
    MaterialTile t = tile(Material_TYPE_FILTER, 2 * S);
    t.MaterialNetInfo.nType = 2;
    t.MaterialNetInfo.strID = "4711";
    ASSERT_TRUE(ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].find("RZ_滤镜_4711_添加"), std::string::npos) << sent[0];
}

// A subtitle file's cues keep their times: one that meets a subtitle (of the rows or of the same
// file) goes to the next subtitle row where its time is free, a new row when none is; the file is
// one undo step.
TEST_F(Editor, ImportedSubtitlesKeepTheirTimesOnFurtherRows) {
    using Spans = QList<std::pair<int64_t, int64_t>>;
    // rowOf gives the expected row of each cue and further the number of cues that did not stay on
    // the first row. In the first case 1 to 5 s takes row 0, 2 to 4 s meets it and goes to row 1,
    // and 3.5 to 7 s meets both and goes to row 2, so further is 2. Spans that touch do not meet:
    // 1 to 3 s fits exactly between 0 to 1 and 3 to 4 s.
    const struct {
        const char* what;
        Spans before;     // a file imported first
        Spans cues;       // the file
        QList<int> rowOf; // the subtitle row (0 first) of each cue
        int further;
    } cases[] = {
        {"overlapping cues of one file",
         {},
         {{1 * S, 5 * S}, {2 * S, 4 * S}, {35 * S / 10, 7 * S}},
         {0, 1, 2},
         2},
        {"cues end to end share the row", {}, {{1 * S, 2 * S}, {2 * S, 3 * S}, {5 * S, 6 * S}}, {0, 0, 0}, 0},
        {"a cue over a filled row", {{0, 20 * S}}, {{1 * S, 2 * S}}, {1}, 1},
        {"a cue in a gap of the first row",
         {{0, S}, {3 * S, 4 * S}},
         {{1 * S, 3 * S}, {2 * S, 5 * S}},
         {0, 1},
         1},
        {"a later cue back on a freed row",
         {{0, 2 * S}},
         {{1 * S, 3 * S}, {4 * S, 5 * S}, {45 * S / 10, 6 * S}},
         {1, 0, 1},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty timeline. The rows are rebuilt, so the first subtitle row
        // has to be looked up again; the pointer from the case before is no longer valid.
        ed.FreeActionSteps();
        rows.FreeTimeLineItem();
        rows.CreateTimeLineItem();
        PTimeLineItem first = rows.FindTimeLineByIndex(Material_TYPE_TEXT_AUDIO, 0, kTimeLineDefaultColor);
        MaterialTile t = tile(Material_TYPE_TEXT, S);
        t.strMaterialType = QStringLiteral("sub");
        TTextInfo placeholder;
        SetTextParamText(placeholder.TextParam, QStringLiteral("placeholder"));
        placeholder.strDefaultText = QStringLiteral("placeholder");
        const TArrTextInfo texts{placeholder};
        auto cuesOf = [](const Spans& spans) {
            QList<TimelineEditor::SubtitleCueItem> out;
            // The text is made from the start time, so a cue that got another cue's words is
            // noticed.
            for (const auto& [s, e] : spans)
                out.append({s, e, QStringLiteral("at %1").arg(s)});
            return out;
        };
        if (!c.before.isEmpty()) {
            ASSERT_EQ(ed.ImportSubtitleItems(t, first, texts, cuesOf(c.before)).items.size(),
                      c.before.size());
        }
        // Counted after the earlier file went in, so that its step is not taken for one of this
        // import.
        const size_t steps = ed.g_ListAction.size();
        // Kept outside the edit so that the items can be examined after roundTrip. They have been
        // undone and redone by then, so the objects must be the same ones.
        TimelineEditor::SubtitleImport made;
        roundTrip(c.what, [&] {
            made = ed.ImportSubtitleItems(t, first, texts, cuesOf(c.cues));
            return !made.items.isEmpty();
        });
        EXPECT_EQ(ed.g_ListAction.size(), steps + 1) << "one step";
        ASSERT_EQ(made.items.size(), c.cues.size());
        EXPECT_EQ(made.nOnFurtherRows, c.further);
        const QList<PTimeLineItem> subtitleRows = rowsOf(Material_TYPE_TEXT_AUDIO);
        for (int i = 0; i < c.cues.size(); ++i) {
            TImageVideo* item = made.items.at(i);
            EXPECT_EQ(item->VideoItemInfo().nStartTimeLine, c.cues[i].first) << i;
            EXPECT_EQ(item->VideoItemInfo().nEndTimeLine, c.cues[i].second) << i;
            EXPECT_EQ(subtitleRows.indexOf(item->TimeLineItem()), c.rowOf[i]) << i;
            EXPECT_EQ(TextParamText(item->ArrTextInfo.first().TextParam),
                      QStringLiteral("at %1").arg(c.cues[i].first));
            EXPECT_EQ(item->DefaultSubtitleText(), QStringLiteral("at %1").arg(c.cues[i].first));
        }
    }
}

// A cue without words keeps the placeholder; a stop asked by the progress keeps what was made
// so far as one step.
TEST_F(Editor, ImportedSubtitlesStopAtTheProgressAsOneStep) {
    PTimeLineItem first = rows.FindTimeLineByIndex(Material_TYPE_TEXT_AUDIO, 0, kTimeLineDefaultColor);
    MaterialTile t = tile(Material_TYPE_TEXT, S);
    t.strMaterialType = QStringLiteral("sub");
    TTextInfo placeholder;
    SetTextParamText(placeholder.TextParam, QStringLiteral("placeholder"));
    QList<TimelineEditor::SubtitleCueItem> cues;
    // One cue a second, each half a second long, so they all fit on the first row. The first has
    // no words and must keep the placeholder.
    for (int i = 0; i < 2500; ++i)
        cues.append({i * S, i * S + S / 2, i == 0 ? QString() : QStringLiteral("cue %1").arg(i)});
    QList<int> asked;
    const TimelineEditor::SubtitleImport made =
        ed.ImportSubtitleItems(t, first, {placeholder}, cues, [&](int done) {
            asked << done;
            return done < 2000;
        });
    // Progress is asked after each thousand cues. The answer at 2000 is no, so 2000 of the 2500
    // items exist and the third block is not begun.
    EXPECT_EQ(asked, (QList<int>{1000, 2000}));
    ASSERT_EQ(made.items.size(), 2000);
    EXPECT_EQ(TextParamText(made.items.first()->ArrTextInfo.first().TextParam),
              QStringLiteral("placeholder"));
    // The placeholder is shown, but the item must not claim it as its own subtitle text.
    EXPECT_TRUE(made.items.first()->DefaultSubtitleText().isEmpty());
    ASSERT_EQ(ed.g_ListAction.size(), 1u);
    // One undo clears the stopped import from the row, all 2000 items of it.
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_TRUE(first->items().isEmpty());
    // A locked row takes nothing.
    first->bLock = -1;
    EXPECT_TRUE(ed.ImportSubtitleItems(t, first, {placeholder}, cues).items.isEmpty());
    first->bLock = 0;
}

// ------------------------------------------------------------------ undo of main-row edits

// Main-row edits move every later clip and the texts, filters and overlays that start on them, on
// rows of their own; undo and redo put each item back at its time and its place in its row's list.
TEST_F(Editor, MainRowEditsUndoWithTheItemsThatFollowOnEveryRow) {
    QList<TImageVideo*> clip;
    for (int i = 0; i < 6; ++i)
        clip << add(0, 4 * S, i * 4 * S); // 0-24 s, 4 s each
    // Two text rows (overlapping texts), a filter, an overlay, music and a picture in video:
    // the first four follow their clips, the last two keep their times.
    TImageVideo* t1 = add(Material_TYPE_TEXT, S, S);
    TImageVideo* t2 = add(Material_TYPE_TEXT, 2 * S, 9 * S);
    // t3 overlaps t2 in time, so it needs a second text row. Both start on the clip at 8 to 12 s
    // and must follow it, each in its own row.
    PTimeLineItem secondText = rows.AutoAddNewTimeLine(Material_TYPE_TEXT);
    TImageVideo* t3 = ed.DropMaterialOnRow(tile(Material_TYPE_TEXT, 2 * S), secondText, 9 * S + S / 2, -1);
    TImageVideo* t4 = add(Material_TYPE_TEXT, S, 13 * S);
    TImageVideo* f1 = add(Material_TYPE_FILTER, S, 17 * S);
    TImageVideo* o1 = add(Material_TYPE_OVERLAY, S, 6 * S);
    TImageVideo* m1 = add(Material_TYPE_MUSIC, 3 * S, 10 * S, true);
    TImageVideo* p1 = add(0, 2 * S, 20 * S, false, Material_TYPE_PICTUREINVIDEO);
    for (TImageVideo* i : {t1, t2, t3, t4, f1, o1, m1, p1})
        ASSERT_TRUE(i);
    ASSERT_EQ(rowsOf(Material_TYPE_TEXT).size(), 2);
    ASSERT_NE(t2->TimeLineItem(), t3->TimeLineItem());
    const QString base = dump();
    // Gives the times of the six following items alone, so a case can say whether they moved apart
    // from what happened on the main row.
    auto followerRows = [&] {
        QString s;
        for (TImageVideo* i : {t1, t2, t3, t4, f1, o1})
            s +=
                QString(" %1-%2").arg(i->VideoItemInfo().nStartTimeLine).arg(i->VideoItemInfo().nEndTimeLine);
        return s;
    };
    TVideoEditInfo fast = *clip[1]->VideoEditInfo();
    fast.fSpeed = 2;
    const MaterialTile dropped = tile(0, 3 * S);
    struct Case {
        const char* what;
        std::function<bool()> edit;
        // False for the split, which cuts a clip without changing any time after it. For the
        // others the clips behind the edit shift: trimming clip 1 to end at 6.5 s takes 1.5 s
        // away, so t2 goes from 9 to 7.5 s.
        bool followersMove;
    };
    const Case cases[] = {
        {"delete a clip", [&] { return ed.DeleteItems({clip[2]}); }, true},
        {"delete the first clip", [&] { return ed.DeleteItems({clip[0]}); }, true},
        {"delete two clips and a text",
         [&] {
             return ed.DeleteItems({clip[1], t2, clip[3]});
         },
         true},
        {"trim a clip's end", [&] { return ed.TrimItem(clip[1], false, 6 * S + S / 2); }, true},
        {"trim a clip's start", [&] { return ed.TrimItem(clip[2], true, 9 * S); }, true},
        {"split a clip", [&] { return ed.SplitItem(clip[2], 10 * S); }, false},
        {"drop a clip in", [&] { return ed.DropMaterialOnRow(dropped, main(), 0, 1) != nullptr; }, true},
        {"move a clip back", [&] { return ed.MoveMainClip(clip[4], 0); }, true},
        {"move a clip on", [&] { return ed.MoveMainClip(clip[0], 4); }, true},
        {"speed up a clip", [&] { return ed.EditItem(clip[1], fast); }, true},
    };
    for (const Case& c : cases) {
        // Read before the edit; roundTrip leaves it redone, so the comparison below sees the
        // followers in their new places.
        const QString followersBefore = followerRows();
        roundTrip(c.what, c.edit);
        // This also lays the rows out anew, so the following undo starts from a full layout.
        EXPECT_TRUE(layoutIsWhole()) << c.what;
        EXPECT_EQ(followerRows() != followersBefore, c.followersMove) << c.what;
        // Twice more both ways: each inverse step holds what its own undo needs.
        for (int k = 0; k < 2; ++k) {
            const QString after = dump();
            ASSERT_TRUE(ed.btnRebackClick()) << c.what;
            EXPECT_EQ(dump(), base) << c.what;
            ASSERT_TRUE(ed.btnRecoverClick()) << c.what;
            EXPECT_EQ(dump(), after) << c.what;
        }
        ASSERT_TRUE(ed.btnRebackClick()) << c.what;
        // Stops here if the start has not been reached, because the cases share the clips and the
        // times of this base.
        ASSERT_EQ(dump(), base) << c.what;
    }
}

// Random requests over items on many rows: every recorded step's undo gives back exactly the model
// before it (every item's times, row and place in its row's list), and its redo the model after.
TEST_F(Editor, EveryRandomRequestUndoesAndRedoesExactly) {
    std::mt19937 rng(20261215);
    auto pick = [&](int n) { return int(rng() % unsigned(std::max(1, n))); };
    // Half of the calls ask for main clips only, since those requests move items on the other rows
    // and are the harder ones to undo.
    auto anyItem = [&](bool mainOnly = false) -> TImageVideo* {
        QList<TImageVideo*> all;
        for (PTimeLineItem r : *list)
            if (r->lstItem && (!mainOnly || r->nType == Material_TYPE_VIDEO))
                for (TImageVideo* each : *r->lstItem)
                    all << each;
        return all.isEmpty() ? nullptr : all[pick(all.size())];
    };
    // Clips and texts are listed twice so that they are drawn twice as often.
    const int kinds[] = {0,
                         0,
                         Material_TYPE_TEXT,
                         Material_TYPE_TEXT,
                         Material_TYPE_FILTER,
                         Material_TYPE_OVERLAY,
                         Material_TYPE_MUSIC};
    for (int i = 0; i < 8; ++i)
        add(0, (2 + pick(4)) * S, 0);
    int recorded = 0;
    for (int step = 0; step < 1200; ++step) {
        const QString before = dump();
        // A request may be refused. The length of the undo list is what tells whether there is a
        // step to try.
        const size_t steps = ed.g_ListAction.size();
        TImageVideo* it = anyItem(pick(2) == 0);
        const int64_t t = int64_t(pick(80)) * S / 2;
        switch (pick(8)) {
        case 0:
        case 1: {
            const int kind = kinds[pick(7)];
            add(kind, (1 + pick(6)) * S / 2, t, kind == Material_TYPE_MUSIC);
            break;
        }
        case 2:
            if (it)
                ed.DeleteItems({it, anyItem()});
            break;
        case 3:
            if (it && it->TimeLineItem()->nType == Material_TYPE_VIDEO)
                ed.MoveMainClip(it, pick(main()->lstItem->size()));
            else if (it)
                ed.MoveItem(it, nullptr, t);
            break;
        case 4:
            if (it)
                ed.TrimItem(it, pick(2) == 0, t);
            break;
        case 5:
            if (it)
                ed.SplitItem(it, t);
            break;
        case 6: {
            const MaterialTile clipTile = tile(0, (1 + pick(4)) * S);
            // The index may equal the number of clips, which drops the new one at the end.
            ed.DropMaterialOnRow(clipTile, main(), 0, pick(main()->lstItem->size() + 1));
            break;
        }
        case 7:
            if (it && it->TimeLineItem()->nType == Material_TYPE_VIDEO) {
                TVideoEditInfo info = *it->VideoEditInfo();
                // Speeds change the length of a clip and carry its texts and filters along.
                // Drawing the speed the clip already has is possible and then changes nothing.
                info.fSpeed = pick(2) ? 2.0 : 0.5;
                ed.EditItem(it, info);
            }
            break;
        }
        if (ed.g_ListAction.size() == steps)
            continue;
        ++recorded;
        const QString after = dump();
        ASSERT_TRUE(ed.btnRebackClick());
        // Compared at each recorded step instead of at the end, so the failing request is named
        // directly.
        ASSERT_EQ(dump(), before) << "step " << step;
        ASSERT_TRUE(layoutIsWhole()) << "step " << step;
        ASSERT_TRUE(ed.btnRecoverClick());
        ASSERT_EQ(dump(), after) << "step " << step;
        // Redo must also leave the rows laid out and the project length right, not just the
        // records.
        ASSERT_TRUE(layoutIsWhole()) << "step " << step;
        // Keep the project a few dozen items long: drop the oldest half now and then.
        if (main()->lstItem->size() > 30)
            ed.DeleteItems({main()->lstItem->at(0), main()->lstItem->at(1), main()->lstItem->at(2)});
    }
    // More than half of the 1200 requests must have recorded a step; otherwise the loop could pass
    // while refusing nearly everything.
    EXPECT_GT(recorded, 600);
}

// Between requests the editor moves each recorded step's cells out of the big spare room into a
// list of their own size and makes the room ready for the next step. Steps settled that way put
// back exactly what they recorded, the items they own included, both ways and in any number.
TEST_F(Editor, StepsSettledWhileIdleUndoAndRedoExactly) {
    QList<TImageVideo*> clip;
    for (int i = 0; i < 12; ++i)
        clip << add(0, 2 * S, i * 2 * S);
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(add(Material_TYPE_TEXT, S, (4 * i + 1) * S));
    ASSERT_TRUE(add(Material_TYPE_MUSIC, 3 * S, 2 * S, true));
    // Settles the steps of the adds before they are freed, so the edits below start with an empty
    // history.
    QCoreApplication::processEvents();
    ed.FreeActionSteps(); // the adds above are not what is looked at
    const MaterialTile dropped = tile(0, 3 * S);
    // The edits run in order and shift the clips, so the later ones read a clip's present start
    // instead of a fixed time.
    const std::function<bool()> edits[] = {
        [&] { return ed.DeleteItems({clip[2]}); }, // owns the clip while it is off
        [&] {                                      // followers of the later clips shift
            return ed.TrimItem(clip[5], false, clip[5]->VideoItemInfo().nStartTimeLine + S + S / 2);
        },
        [&] { return ed.DropMaterialOnRow(dropped, main(), 0, 1) != nullptr; },
        [&] { return ed.SplitItem(clip[8], clip[8]->VideoItemInfo().nStartTimeLine + S / 2); },
        [&] {
            return ed.DeleteItems({clip[0], clip[11]});
        },
    };
    // states[k] is the model before edit k, and the last entry the model after all of them.
    std::vector<QString> states{dump()};
    for (size_t k = 0; k < std::size(edits); ++k) {
        ASSERT_TRUE(edits[k]()) << "edit " << k;
        QCoreApplication::processEvents(); // idle: the steps settle
        states.push_back(dump());
        for (const std::unique_ptr<TActionStep>& step : ed.g_ListAction) {
            // A settled step may keep a little slack: 16 cells, or a quarter of its size if that
            // is more. A step still holding the spare room, which has space for every item on the
            // timeline, would exceed this.
            const size_t n = step->arrImgVideo.size(), room = step->arrImgVideo.capacity();
            EXPECT_LE(room, n + std::max<size_t>(16, n / 4)) << "a step keeps the spare room";
        }
        // The room for the next step must be back by now, large enough for an edit that touches
        // every item.
        EXPECT_GE(largestSpareRoom(), size_t(rows.GetTotalVideoCount()));
    }
    ASSERT_EQ(ed.g_ListAction.size(), std::size(edits));
    // Undoing edit k gives states[k], so the index runs from the last edit down to 0. Events are
    // processed between the steps, so the redo steps are settled too.
    for (size_t k = std::size(edits); k-- > 0;) {
        ASSERT_TRUE(ed.btnRebackClick());
        EXPECT_EQ(dump(), states[k]) << "undo to state " << k;
        QCoreApplication::processEvents();
    }
    // Redoing edit k - 1 leads to states[k].
    for (size_t k = 1; k <= std::size(edits); ++k) {
        ASSERT_TRUE(ed.btnRecoverClick());
        EXPECT_EQ(dump(), states[k]) << "redo to state " << k;
        QCoreApplication::processEvents();
    }
    // The steps that redo put on the list must have been brought to their own size as well.
    for (const std::unique_ptr<TActionStep>& step : ed.g_ListAction)
        EXPECT_LE(step->arrImgVideo.capacity(), step->arrImgVideo.size() + 16 + step->arrImgVideo.size() / 4);
}

// Closing a project frees its undo and redo steps and the room the editor keeps ready for the next
// step (sized for every item of the project): none of it may stay for the next project, also when
// the close comes before the idle turn that would make the room ready.
TEST_F(Editor, FreeingTheStepsFreesTheRoomKeptForTheNext) {
    QList<TImageVideo*> clip;
    for (int i = 0; i < 40; ++i)
        clip << add(0, 2 * S, i * 2 * S);
    for (const bool settled : {true, false}) {
        QCoreApplication::processEvents();
        // takeLast drops the pointer from the list, because freeing the steps can delete an item
        // that was taken off the timeline.
        ASSERT_TRUE(ed.DeleteItems({clip.takeLast()}));
        ASSERT_TRUE(ed.DeleteItems({clip.takeLast()}));
        // Leaves one deletion on the undo list and one on the redo list, so both have something to
        // free.
        ASSERT_TRUE(ed.btnRebackClick());
        if (settled) {
            QCoreApplication::processEvents(); // idle: the room for the next step is made ready
            ASSERT_GE(largestSpareRoom(), size_t(rows.GetTotalVideoCount())) << "nothing to free";
        }
        ASSERT_FALSE(ed.g_ListAction.empty());
        ASSERT_FALSE(ed.g_ListRecover.empty());
        ed.FreeActionSteps();
        EXPECT_TRUE(ed.g_ListAction.empty());
        EXPECT_TRUE(ed.g_ListRecover.empty());
        // Zero in both passes: the room already made is given back, and in the second pass the
        // idle turn had not come yet.
        EXPECT_EQ(largestSpareRoom(), 0u) << (settled ? "settled" : "closed before the idle turn");
        // Gives a pending idle turn its chance to run after the close; it must find no steps to
        // prepare for.
        QCoreApplication::processEvents();
        EXPECT_EQ(largestSpareRoom(), 0u) << "the idle turn after the close makes no room";
        clip.removeAll(nullptr);
    }
}

} // namespace TimelineEditorTest_cpp
