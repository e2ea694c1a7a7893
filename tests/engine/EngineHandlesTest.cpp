// The engine objects the bridge makes stay in its own table, never in the items' records: a copy
// of a record (pasted, split off, put back by undo) gets engine objects of its own, an item whose
// scene the bridge freed names none, and an item made where a destroyed one was finds nothing.
#include "support/EngineHandles.h"
#include "support/BridgeFixture.h"
#include "support/MediaFixtures.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"

#include <QSet>

namespace EngineHandlesTest_cpp {

namespace {

bool alive(const VEHandle_* h, ve::Kind kind) {
    ve::Locked lk(h, kind);
    return static_cast<bool>(lk);
}

using Handles = BridgeWithClip;

} // namespace

TEST_F(Handles, PastedSplitOffAndRestoredItemsGetEngineObjectsOfTheirOwn) {
    TImageVideo* a = addClip(clip, 2 * S);
    ASSERT_TRUE(a && vetest::sceneHandle(a) && vetest::mediaHandle(a));

    ed.CopyItems({a});
    TImageVideo* pasted = nullptr;
    ASSERT_EQ(ed.PasteItems(2 * S, &pasted), 1);
    ASSERT_TRUE(pasted && pasted != a);
    EXPECT_NE(vetest::sceneHandle(pasted), nullptr);
    EXPECT_NE(vetest::sceneHandle(pasted), vetest::sceneHandle(a));
    EXPECT_NE(vetest::mediaHandle(pasted), vetest::mediaHandle(a));

    ASSERT_TRUE(ed.SplitItem(a, S));
    ASSERT_EQ(mainRow()->lstItem->size(), 3);
    TImageVideo* part = mainRow()->lstItem->at(1);
    ASSERT_NE(part, a);
    EXPECT_NE(vetest::sceneHandle(part), nullptr);
    EXPECT_NE(vetest::sceneHandle(part), vetest::sceneHandle(a));

    // Deleted: its objects are freed and forgotten; the item, kept by the undo step, names none.
    const HSCENE deleted = vetest::sceneHandle(a);
    ASSERT_TRUE(ed.DeleteItems({a}));
    EXPECT_EQ(vetest::sceneHandle(a), nullptr);
    EXPECT_EQ(vetest::mediaHandle(a), nullptr);
    EXPECT_FALSE(alive(deleted, ve::Kind::Scene));

    ASSERT_TRUE(ed.btnRebackClick());
    ASSERT_NE(vetest::sceneHandle(a), nullptr) << "undo builds it again";
    EXPECT_TRUE(alive(vetest::sceneHandle(a), ve::Kind::Scene));
    EXPECT_TRUE(alive(vetest::mediaHandle(a), ve::Kind::Media));
    ASSERT_TRUE(ed.btnRecoverClick());
    EXPECT_EQ(vetest::sceneHandle(a), nullptr);
    ASSERT_TRUE(ed.btnRebackClick());

    // Every item on the row has a live scene of its own.
    QSet<const VEHandle_*> scenes;
    for (TImageVideo* i : *mainRow()->lstItem) {
        EXPECT_TRUE(alive(vetest::sceneHandle(i), ve::Kind::Scene));
        scenes.insert(vetest::sceneHandle(i));
    }
    EXPECT_EQ(scenes.size(), mainRow()->lstItem->size());

    bridge.FreeVirualVideo();
    EXPECT_EQ(bridge.Handles().Count(), 0) << "nothing kept past its virtual video";
    EXPECT_FALSE(bridge.HasScene(part));
}

TEST(BridgeHandleTable, AnItemMadeWhereADestroyedOneWasFindsNothingOfIt) {
    eb::EngineBridgeHandles table;
    const auto h = reinterpret_cast<HSCENE>(quintptr(0x10));
    {
        TImageVideo gone;
        table.SetScene(&gone, h);
        table.SetMedia(&gone, h);
        table.SetCaption(&gone, 1, h);
        ASSERT_EQ(table.Scene(&gone), h);
    }
    for (int i = 0; i < 8; ++i) {
        TImageVideo next; // often at the same address as the one destroyed
        EXPECT_EQ(table.Scene(&next), nullptr);
        EXPECT_EQ(table.Media(&next), nullptr);
        EXPECT_FALSE(table.HasCaptions(&next));
    }
}

TEST(BridgeHandleTable, CaptionsAreKeptByTextAndOutliveTheScene) {
    eb::EngineBridgeHandles table;
    TImageVideo text;
    const auto c1 = reinterpret_cast<HCAPTION>(quintptr(0x21));
    const auto c3 = reinterpret_cast<HCAPTION>(quintptr(0x23));
    table.SetCaption(&text, 1, c1);
    table.SetCaption(&text, 3, c3);
    EXPECT_EQ(table.Caption(&text, 0), nullptr);
    EXPECT_EQ(table.Caption(&text, 1), c1);
    EXPECT_EQ(table.Caption(&text, 3), c3);
    EXPECT_EQ(table.Caption(&text, 4), nullptr);
    EXPECT_EQ(table.Caption(&text, -1), nullptr);
    table.DropScene(&text);
    EXPECT_TRUE(table.HasCaptions(&text));
    EXPECT_EQ(table.TakeCaptions(&text), (QVector<HCAPTION>{c1, c3}));
    EXPECT_FALSE(table.HasCaptions(&text));
    EXPECT_EQ(table.Count(), 0) << "an item with nothing left is forgotten";
}

} // namespace EngineHandlesTest_cpp
