// Transitions (their target rules, replace, hiding on the last clip, random ones) and zoom
// items (push and clamp), with undo.
#include "EditorOnMedia.h"
#include "timeline/EditMath.h"
#include "timeline/StripMath.h"
#include "timeline/TransitionRules.h"

#include <QTimer>

namespace TransitionZoomTest_cpp {

using namespace tl;
using namespace tltest;

// ------------------------------------------------------------------ target rules as a table

TEST(TransitionTargets, Table) {
    struct Case {
        const char* what;
        QVector<MainClipInfo> clips;
        std::optional<int> atPlay;
        TransTargets::Fail fail;
        QVector<int> indices;
    };
    const MainClipInfo c{}, sel{true, false}, title{false, true}, selTitle{true, true};
    const Case cases[] = {
        {"no clip", {}, std::nullopt, TransTargets::Need2Video, {}},
        {"one clip", {sel}, 0, TransTargets::Need2Video, {}},
        {"three, none selected, play head in the second", {c, c, c}, 1, TransTargets::None, {1}},
        {"two, none selected, play head after the end", {c, c}, std::nullopt, TransTargets::None, {0}},
        {"only the last selected", {c, c, sel}, std::nullopt, TransTargets::None, {1}},
        {"play head on the last", {c, c, c}, 2, TransTargets::None, {1}},
        {"several selected, the last among them", {sel, c, sel}, 1, TransTargets::None, {0, 2}},
        {"a selected title takes none", {selTitle, c, c}, std::nullopt, TransTargets::NeedSelected, {}},
        {"play head on a title", {title, c, c}, 0, TransTargets::NeedSelected, {}},
        {"three, nothing anywhere", {c, c, c}, std::nullopt, TransTargets::NeedSelected, {}},
    };
    for (const Case& k : cases) {
        const TransTargets r = chooseTransTargets(k.clips, k.atPlay);
        EXPECT_EQ(r.fail, k.fail) << k.what;
        EXPECT_EQ(r.indices, k.indices) << k.what;
    }
}

TEST(ZoomPlacement, PushAndClamp) {
    constexpr int64_t s = 1000000;
    // 4 s asked at 2 s in a 5 s clip that already has a zoom from 1 s to 3 s.
    auto r = placeScale({{1 * s, 3 * s}}, 2 * s, 4 * s, 5 * s, 5 * s, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, 3 * s + 10);
    EXPECT_EQ(r->end, 5 * s);
    // Pushed past two in a row, in order of start, whatever order they are given in.
    r = placeScale({{4 * s, 5 * s}, {0, 2 * s}}, 1 * s, 2 * s, 10 * s, 10 * s, true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->start, 5 * s + 10);
    EXPECT_EQ(r->end, 7 * s + 10);
    // A zoom that ends before the next one starts stays.
    r = placeScale({{4 * s, 5 * s}}, 1 * s, 2 * s, 10 * s, 10 * s, true);
    EXPECT_EQ(r->start, 1 * s);
    // Without re-placing it keeps its place; a negative start becomes 0.
    r = placeScale({{0, 3 * s}}, -5, s, 10 * s, 10 * s, false);
    EXPECT_EQ(r->start, 0);
    // Nothing left: never a negative length.
    EXPECT_FALSE(placeScale({{0, 5 * s}}, 1 * s, 2 * s, 5 * s, 5 * s, true));
    EXPECT_FALSE(placeScale({}, 6 * s, 2 * s, 5 * s, 5 * s, false));
    EXPECT_FALSE(placeScale({}, 0, 0, 5 * s, 5 * s, false));
}

TEST(RandomTransitions, SeededDrawsAreRepeatableAndSkipTitlesAndTheLast) {
    const MainClipInfo c{}, title{false, true};
    const QVector<MainClipInfo> clips{c, title, c, c, c};
    std::mt19937 g1(42), g2(42);
    const QVector<int> a = pickRandomTrans(clips, 6, g1);
    EXPECT_EQ(a, pickRandomTrans(clips, 6, g2));
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a[1], -1); // the title
    EXPECT_EQ(a[4], -1); // the last clip
    for (int i : {0, 2, 3}) {
        EXPECT_GE(a[i], 0);
        EXPECT_LT(a[i], 6);
    }
    // Drawn from one generator seeded once: over many draws every tile comes up.
    std::mt19937 g(1);
    QSet<int> seen;
    for (int k = 0; k < 200; ++k)
        for (int i : pickRandomTrans({c, c}, 4, g))
            if (i >= 0)
                seen.insert(i);
    EXPECT_EQ(seen.size(), 4);
}

TEST(TransitionDragPicture, FilledFramedAndFitted) {
    const QImage none = MakeTransitionDragBitmap(QString(), 40, 20);
    ASSERT_EQ(none.size(), QSize(40, 20));
    EXPECT_EQ(QColor(none.pixel(20, 10)), QColor(0x40, 0x56, 0x97));
    EXPECT_EQ(QColor(none.pixel(0, 0)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(none.pixel(39, 19)), QColor(Qt::yellow));
    EXPECT_TRUE(MakeTransitionDragBitmap(QString(), 0, 20).isNull());
}

// ------------------------------------------------------------------ on the timeline

namespace {
class Transitions : public EditorOnMedia {};
} // namespace

TEST_F(Transitions, ALibraryTransitionGoesToTheClipUnderThePlayHeadAsOneStep) {
    addClip();
    TImageVideo* b = addClip();
    addClip();
    g_nSeekTime = 3 * S; // inside the second clip
    const MaterialTile t = transTile(S);
    const size_t steps = ed.g_ListAction.size();
    TImageVideo* made = nullptr;
    engine.setScene(b, 0x77);
    roundTrip("auto transition", [&] {
        made = ed.AddMaterialToTimeLine(&t, -1, true, false, nullptr, -1);
        EXPECT_EQ(g_SelectVideoTimeLineItem, made); // the new transition is selected
        return made != nullptr;
    });
    ASSERT_TRUE(b->imgTrans());
    EXPECT_EQ(b->imgTrans()->Duration(), S);
    EXPECT_TRUE(b->imgTrans()->Visible());
    EXPECT_EQ(ed.g_ListAction.size(), steps + 1);
    // The clip's scene takes the transition.
    EXPECT_TRUE(
        engine.transitions.contains(QString("Shader %1 %2 %3").arg(0x77).arg(t.strMaterialPath).arg(S)));
}

TEST_F(Transitions, OneClipGetsAToastAndNothingElse) {
    addClip();
    const MaterialTile t = transTile();
    const QString before = dump();
    EXPECT_FALSE(ed.AutoAddTrans(&t));
    EXPECT_TRUE(engine.calls.contains("Toast strTransNeed2Video"));
    EXPECT_EQ(dump(), before);
}

TEST_F(Transitions, ReplacingKeepsTheShortenedDuration) {
    TImageVideo* a = addClip();
    addClip();
    const MaterialTile first = transTile(S, "one.glsl");
    ASSERT_TRUE(ed.AddTransToDestVideo(&first, a, false));
    a->imgTrans()->SetTransDuration(S / 2);
    const MaterialTile second = transTile(S, "two.glsl");
    roundTrip("replace", [&] { return ed.AddTransToDestVideo(&second, a, true) != nullptr; });
    EXPECT_TRUE(a->imgTrans()->strMaterialPath().endsWith("two.glsl"));
    EXPECT_EQ(a->imgTrans()->Duration(), S / 2);
    ASSERT_TRUE(ed.btnRebackClick());
    EXPECT_TRUE(a->imgTrans()->strMaterialPath().endsWith("one.glsl"));
}

TEST_F(Transitions, TheLastClipsTransitionHidesAndShowsAgain) {
    addClip();
    TImageVideo* b = addClip();
    TImageVideo* c = addClip();
    const MaterialTile t = transTile(S / 2);
    ASSERT_TRUE(ed.AddTransToDestVideo(&t, b, false));
    ASSERT_TRUE(b->imgTrans()->Visible());
    ASSERT_TRUE(ed.DeleteItems({c}));
    EXPECT_FALSE(b->imgTrans()->Visible()); // b is last now
    addClip();
    EXPECT_TRUE(b->imgTrans()->Visible());
    ASSERT_TRUE(ed.btnRebackClick()); // the add
    EXPECT_FALSE(b->imgTrans()->Visible());
}

TEST_F(Transitions, RandomTransitionsAreOneStepAndSkipTitles) {
    for (int i = 0; i < 5; ++i)
        addClip();
    QList<MaterialTile> tiles;
    for (const char* n : {"a.glsl", "b.glsl", "c.glsl"})
        tiles << transTile(S / 2, n);
    MaterialTile remote = transTile(S / 2, "remote.glsl");
    QFile::remove(remote.strMaterialPath);
    tiles << remote;
    int asked = 0;
    const size_t steps = ed.g_ListAction.size();
    int made = 0;
    roundTrip("random transitions", [&] {
        made = ed.btnRandomTransClick(
            tiles, [&](const MaterialTile&) { ++asked; }, 50); // a download that never arrives
        return made > 0;
    });
    EXPECT_EQ(ed.g_ListAction.size(), steps + 1);
    int withTrans = 0;
    for (TImageVideo* c : *mainRow()->lstItem)
        withTrans += c->imgTrans() ? 1 : 0;
    EXPECT_EQ(withTrans, made);
    EXPECT_EQ(made + asked, 4); // every clip but the last: made, or skipped for want of its file
    EXPECT_FALSE(mainRow()->lstItem->last()->imgTrans());
}

TEST_F(Transitions, ZoomItemsArePushedClampedAndUndone) {
    TImageVideo* a = addClip(5 * S);
    const SLIDE_RECT none = {0, 0, 0, 0};
    ASSERT_TRUE(ed.AddScaleToLineTime(a, S, 2 * S, none, true));
    TImageVideo* z = nullptr;
    roundTrip("zoom", [&] { return (z = ed.AddScaleToLineTime(a, 2 * S, 4 * S, none, true)) != nullptr; });
    ASSERT_EQ(a->ListScale.size(), 2);
    EXPECT_EQ(a->ListScale.at(1)->VideoItemInfo().nStartTimeLine, 3 * S + 10);
    EXPECT_EQ(a->ListScale.at(1)->VideoItemInfo().nEndTimeLine, 5 * S);
    EXPECT_FLOAT_EQ(a->ListScale.at(1)->rcMediaPos().Left, 0.25f);
    // No room left: nothing, and no step.
    const size_t steps = ed.g_ListAction.size();
    EXPECT_FALSE(ed.AddScaleToLineTime(a, 4 * S, 4 * S, none, true));
    EXPECT_EQ(ed.g_ListAction.size(), steps);
}

TEST_F(Transitions, TransitionsAndZoomItemsLeaveTheirClipsAsOneStepEach) {
    TImageVideo* a = addClip(4 * S);
    TImageVideo* b = addClip(4 * S);
    addClip(4 * S);
    const MaterialTile t = transTile(S);
    ASSERT_TRUE(ed.AddTransToDestVideo(&t, a, false));
    ASSERT_TRUE(ed.AddTransToDestVideo(&t, b, false));
    const SLIDE_RECT none = {0, 0, 0, 0};
    ASSERT_TRUE(ed.AddScaleToLineTime(a, S, S, none, true));
    ASSERT_TRUE(ed.AddScaleToLineTime(a, 3 * S, S, none, true));

    // Delete with a transition selected: the clips stay, the clip's scene loses it.
    engine.setScene(a, 0x10);
    engine.calls.clear();
    roundTrip("transition", [&] { return ed.DeleteItems({a->imgTrans()}); });
    EXPECT_FALSE(a->imgTrans());
    EXPECT_EQ(mainRow()->lstItem->size(), 3);
    EXPECT_TRUE(engine.calls.contains("AddTrans")) << "the engine is told on delete and on undo";
    // One of two zoom items; the other keeps its place.
    roundTrip("zoom item", [&] { return ed.DeleteItems({a->ListScale.at(0)}); });
    ASSERT_EQ(a->ListScale.size(), 1);
    EXPECT_EQ(a->ListScale.at(0)->VideoItemInfo().nStartTimeLine, 3 * S);
    // A clip with its own selected transition: one delete, the transition leaving with the clip.
    roundTrip("clip and its transition", [&] { return ed.DeleteItems({b->imgTrans(), b}); });
    EXPECT_EQ(mainRow()->lstItem->size(), 2);
    EXPECT_FALSE(mainRow()->lstItem->at(0)->imgTrans());
    // The selection with its transitions and zoom items, each before its clip.
    TImageVideo* z = a->ListScale.at(0);
    z->SetSelected(true);
    a->SetSelected(true);
    EXPECT_EQ(ed.SelectedItems(true), (QList<TImageVideo*>{z, a}));
    EXPECT_EQ(ed.SelectedItems(), (QList<TImageVideo*>{a}));
}

TEST_F(Transitions, AZoomItemIsRetimedWithinItsClip) {
    TImageVideo* a = addClip(4 * S);
    const SLIDE_RECT none = {0, 0, 0, 0};
    TImageVideo* z = ed.AddScaleToLineTime(a, S, S, none, true);
    ASSERT_TRUE(z);
    roundTrip("move", [&] { return ed.SetScaleTime(z, 2 * S, S); });
    z = a->ListScale.at(0); // undo and redo made the clip's zoom items anew
    EXPECT_EQ(z->VideoItemInfo().nStartTimeLine, 2 * S);
    EXPECT_EQ(z->VideoItemInfo().nEndTimeLine, 3 * S);
    struct Case {
        int64_t start, length, wantStart, wantEnd;
    } cases[] = {
        {3500000, S, 3 * S, 4 * S},   // past the clip's end: kept inside, length kept
        {-S, S, 0, S},                // before its start
        {0, 9 * S, 0, 4 * S},         // longer than the clip: the whole clip
        {S, 10, S, S + kShortestItem} // the shortest item at least
    };
    for (const Case& c : cases) {
        ed.SetScaleTime(z, c.start, c.length);
        EXPECT_EQ(z->VideoItemInfo().nStartTimeLine, c.wantStart) << c.start << " " << c.length;
        EXPECT_EQ(z->VideoItemInfo().nEndTimeLine, c.wantEnd) << c.start << " " << c.length;
    }
    const size_t steps = ed.g_ListAction.size();
    EXPECT_FALSE(ed.SetScaleTime(z, S, kShortestItem)) << "no change, no step";
    EXPECT_EQ(ed.g_ListAction.size(), steps);
}

TEST_F(Transitions, AClipMovedToAPictureInVideoRowKeepsItsZoomsAndShowsNoTransition) {
    TImageVideo* a = addClip(4 * S);
    addClip(2 * S);
    const MaterialTile t = transTile(S);
    ASSERT_TRUE(ed.AddTransToDestVideo(&t, a, false));
    const SLIDE_RECT none = {0, 0, 0, 0};
    ASSERT_TRUE(ed.AddScaleToLineTime(a, 0, S, none, true));
    PTimeLineItem pip = rows.AutoAddNewTimeLine(Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(ed.DropMaterialOnRow(clipTile(S), pip, 10 * S, -1)); // the row stays after undo
    roundTrip("to picture-in-video",
              [&] { return ed.MoveVideoTimeLineItem(mainRow(), pip, a, -1, 3 * S) != nullptr; });
    EXPECT_EQ(a->TimeLineItem()->nType, Material_TYPE_PICTUREINVIDEO);
    EXPECT_EQ(a->VideoItemInfo().nStartTimeLine, 3 * S);
    EXPECT_EQ(a->ListScale.size(), 1);
    ASSERT_TRUE(a->imgTrans());
    EXPECT_FALSE(a->imgTrans()->Visible());
}

TEST_F(Transitions, ARandomTransitionWaitsForItsDownload) {
    addClip();
    addClip();
    MaterialTile remote = transTile(S / 2, "late.glsl");
    QFile::remove(remote.strMaterialPath);
    // The download finishes a little later, while the window keeps running.
    const int made = ed.btnRandomTransClick({remote}, [](const MaterialTile& t) {
        QTimer::singleShot(20, [file = t.strMaterialPath] {
            QFile f(file);
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
        });
    });
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(mainRow()->lstItem->at(0)->imgTrans());
    EXPECT_FALSE(waitForFile(config.path() + "/never.glsl", 0));
}

} // namespace TransitionZoomTest_cpp
