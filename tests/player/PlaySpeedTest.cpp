/*
 * Turns hand-built rows and items into the list of engine calls that a preview speed needs, and
 * checks it entry by entry. The plan tests read PlanPlaySpeed's result by index, so the order of
 * the calls is part of what they fix. They need no engine, because the handles are made-up
 * numbers. The last test goes through PlaySpeedState instead, which remembers the applied speed,
 * and uses a real virtual video.
 */
#include "player/PlaySpeed.h"

#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

#include <gtest/gtest.h>
#include <memory>

using namespace vp;

namespace {

// One second; timeline times are whole microseconds.
constexpr int64_t S = 1000000;

// Rows and items built by hand; the handles are only compared, never called. Each row owns
// its items.
struct Model {
    // The unique_ptrs keep each row at a fixed address while the vector grows, so the raw pointers
    // in list and those handed to the tests stay valid as long as the Model lives.
    std::vector<std::unique_ptr<TTimeLineItem>> rows;
    QList<PTimeLineItem> list;

    PTimeLineItem row(int type) {
        rows.push_back(std::make_unique<TTimeLineItem>());
        rows.back()->nType = type;
        list.append(rows.back().get());
        return rows.back().get();
    }
    // The media handle is handle + 1, so handles given to different items must be at least 2 apart
    // to stay distinct. With media false no media handle is set.
    TImageVideo* item(PTimeLineItem r, int kind, int64_t start, int64_t end, uintptr_t handle,
                      bool media = true) {
        TImageVideo* i = r->items().append(std::make_unique<TImageVideo>());
        i->SetMaterialType(kind);
        TVideoItem v;
        v.nStartTimeLine = start;
        v.nEndTimeLine = end;
        i->RefreshVideoInfo(v);
        i->SethScenes(reinterpret_cast<HSCENE>(handle));
        if (media)
            i->SethMedia(reinterpret_cast<HMEDIA>(handle + 1));
        i->SetTimeLineItem(r);
        return i;
    }
};

} // namespace

TEST(PlaySpeedPlan, MainTrackStaysPackedOtherRowsScaleInPlace) {
    Model m;
    PTimeLineItem main = m.row(Material_TYPE_VIDEO);
    TImageVideo* a = m.item(main, Material_TYPE_VIDEO, 0, 2 * S, 0x100);
    // The clip's own speed enters only the media speed call, 1.5 × 2 = 3. Its 2 s on the timeline
    // are divided by the factor alone and become 1 s.
    a->VideoEditInfo()->fSpeed = 1.5;
    m.item(main, Material_TYPE_VIDEO, 2 * S, 5 * S, 0x200);
    PTimeLineItem pip = m.row(Material_TYPE_PICTUREINVIDEO);
    m.item(pip, Material_TYPE_VIDEO, 1 * S, 3 * S, 0x300);
    PTimeLineItem filter = m.row(Material_TYPE_FILTER);
    m.item(filter, Material_TYPE_FILTER, 3 * S, 4 * S, 0x400, false);
    PTimeLineItem music = m.row(Material_TYPE_MUSIC);
    m.item(music, Material_TYPE_MUSIC, 0, 5 * S, 0x500, false);

    const QList<SpeedCall> calls = PlanPlaySpeed(m.list, 2.0);
    ASSERT_EQ(calls.size(), 7); // 2 per clip (3 clips), 1 for the filter, none for the music
    // Each clip gives a pair, media speed and then scene timeline, so the clips' times are at
    // indexes 1, 3 and 5.
    EXPECT_EQ(calls[0].kind, SpeedCall::MediaSpeed);
    EXPECT_DOUBLE_EQ(calls[0].speed, 3.0); // the factor times the clip's own speed
    EXPECT_EQ(calls[1].kind, SpeedCall::SceneTimeline);
    EXPECT_EQ(calls[1].start, 0);
    EXPECT_EQ(calls[1].end, 1 * S);
    EXPECT_EQ(calls[3].start, 1 * S); // packed behind the first
    EXPECT_EQ(calls[3].end, 1 * S + 1'500'000);
    EXPECT_EQ(calls[5].handle, reinterpret_cast<void*>(0x300));
    // This row is not packed: its 1 s to 3 s are simply halved, leaving the gap in front of it.
    EXPECT_EQ(calls[5].start, 500'000);
    EXPECT_EQ(calls[5].end, 1'500'000);
    EXPECT_EQ(calls[6].handle, reinterpret_cast<void*>(0x400));
    EXPECT_EQ(calls[6].start, 1'500'000);
    EXPECT_EQ(calls[6].end, 2 * S);
}

TEST(PlaySpeedPlan, AtNormalSpeedOnlyTheClipsOwnSpeedsAndUnchangedTimes) {
    Model m;
    PTimeLineItem main = m.row(Material_TYPE_VIDEO);
    m.item(main, Material_TYPE_VIDEO, 0, 2 * S, 0x100)->VideoEditInfo()->fSpeed = 0.5;
    const QList<SpeedCall> calls = PlanPlaySpeed(m.list, 1.0);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_DOUBLE_EQ(calls[0].speed, 0.5);
    EXPECT_EQ(calls[1].start, 0);
    EXPECT_EQ(calls[1].end, 2 * S);
    EXPECT_EQ(PlanPlaySpeed(m.list, 0.0).size(), 2); // a factor of 0 counts as 1
}

TEST(PlaySpeedPlan, CaptionsAreTimedToTheirItemAndZoomNeedsAMedia) {
    Model m;
    PTimeLineItem text = m.row(Material_TYPE_TEXT);
    TImageVideo* t = m.item(text, Material_TYPE_TEXT, 2 * S, 4 * S, 0x100, false);
    TTextInfo shortText, longText;
    shortText.hCap = reinterpret_cast<HCAPTION>(0x900);
    // The delay and the duration are in seconds, unlike the item's times.
    shortText.TextParam.dbDelayTime = 0.5;
    shortText.TextParam.dbDuration = 1.0;
    longText.hCap = reinterpret_cast<HCAPTION>(0x901);
    longText.TextParam.dbDuration = 10.0; // longer than its item
    t->ArrTextInfo = {shortText, longText};
    PTimeLineItem main = m.row(Material_TYPE_VIDEO);
    // Without a media handle the clip gets no calls, and the zoom scene added below is skipped
    // with it.
    TImageVideo* noMedia = m.item(main, Material_TYPE_VIDEO, 0, 2 * S, 0x200, false);
    auto zoom = std::make_unique<TImageVideo>();
    zoom->SethScenes(reinterpret_cast<HSCENE>(0x777));
    noMedia->ListScale.append(std::move(zoom));

    const QList<SpeedCall> calls = PlanPlaySpeed(m.list, 2.0);
    ASSERT_EQ(calls.size(), 4); // two captions × (speed, timeline); no clip calls, no zoom
    EXPECT_EQ(calls[1].kind, SpeedCall::CaptionTimeline);
    // The item starts at 2 s / 2 = 1 s, and the delay adds 0.5 s / 2 = 0.25 s.
    EXPECT_EQ(calls[1].start, 1'250'000);
    // The end counts from the item's start, not from the delayed one: 1 s + 1.0 s / 2 = 1.5 s.
    EXPECT_EQ(calls[1].end, 1 * S + 500'000);
    EXPECT_EQ(calls[3].start, 1 * S);
    EXPECT_EQ(calls[3].end, 1 * S + 1 * S); // the item's end
    for (const SpeedCall& c : calls)
        EXPECT_NE(c.kind, SpeedCall::Zoom);
}

TEST(PlaySpeedState, NothingIsSentWithoutAVirtualVideoOrAtTheSpeedItRuns) {
    Model m;
    PTimeLineItem main = m.row(Material_TYPE_VIDEO);
    m.item(main, Material_TYPE_VIDEO, 0, 2 * S, 0x100);
    PlaySpeedState st;
    // A call without a virtual video must not record 2.0 as applied, or the next check would
    // compare against a speed the engine never got.
    EXPECT_EQ(st.ApplyPlaySpeed(nullptr, &m.list, true, 2.0, 0), 0);
    EXPECT_DOUBLE_EQ(st.appliedSpeed(), 1.0);
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    ASSERT_NE(vv, nullptr);
    EXPECT_EQ(st.ApplyPlaySpeed(vv, &m.list, true, 1.0, 0), 0); // normal speed: no calls at all
    rdVEVirtualVideoDestory(vv);
}
