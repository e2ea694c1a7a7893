#pragma once
// The real engine behind the timeline, with a player widget as its picture: the fixture of the
// engine bridge's and the preview transport's suites.
#include "engine/EngineBridge.h"
#include "support/MediaFixtures.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineRow.h"
#include "videoengine/widget/PlayerWidget.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace tl;

namespace bridgetest {

constexpr int64_t S = 1000000; // one second

// The timeline's rows and editor over the real engine bridge, with a player widget the bridge
// may draw into; the globals they share are set for a test and cleared after it. The player is
// the first member so that it outlives the virtual video drawn into it.
class TimelineOnBridge {
public:
    TimelineOnBridge() : rows(g_ListItem), ed(rows) {
        g_nSeekTime = 0;
        g_nTotalTime = 0;
        g_SelectVideoTimeLineItem = nullptr;
        g_bIsLoadingProject = 0;
        rows.timeRatio = 10.0;
        rows.CreateTimeLineItem();
        TimelineEngine::setInstance(&bridge);
        bridge.MirrorTimeline(&ed);
    }
    ~TimelineOnBridge() {
        bridge.FreeVirualVideo();
        TimelineEngine::setInstance(nullptr);
        ed.FreeActionSteps();
        rows.FreeTimeLineItem();
        g_nSeekTime = 0;
        g_nTotalTime = 0;
    }
    TimelineOnBridge(const TimelineOnBridge&) = delete;
    TimelineOnBridge& operator=(const TimelineOnBridge&) = delete;

    PlayerWidget player;
    eb::EngineBridge bridge;
    TimelineRows rows;
    TimelineEditor ed;
};

// A video tile of a file made by the test media (the pattern clip's size), len µs long.
inline MaterialTile VideoTile(const std::string& file, int64_t len) {
    MaterialTile t;
    t.FnType = Material_TYPE_VIDEO;
    t.FAddVideoInfo.nTotalTime = len;
    t.FAddVideoInfo.strPath = QString::fromStdString(file);
    t.FAddVideoInfo.nWidth = vetest::PatternClip::kWidth;
    t.FAddVideoInfo.nHeight = vetest::PatternClip::kHeight;
    t.strMaterialPath = t.FAddVideoInfo.strPath;
    return t;
}

// The real engine behind the timeline, with a player widget as its picture.
class Bridge : public ::testing::Test, public TimelineOnBridge {
protected:
    Bridge() {
        player.resize(160, 120);
        bridge.SetPlayerSize(160, 120);
    }
    TImageVideo* addClip(const std::string& file, int64_t len) {
        MaterialTile t = VideoTile(file, len);
        return ed.AddMaterialToTimeLine(&t, -1, false, false, nullptr, -1);
    }
    // The preview's picture at a time: sought from a neighbouring time first, so the frame is
    // drawn anew with the engine's current settings.
    QImage frameAt(int64_t t) {
        showTime(t + 40000);
        showTime(t);
        return player.frame();
    }
    void showTime(int64_t t) {
        QSignalSpy frames(&player, &PlayerWidget::framePresented);
        bridge.SeekToTime(true, t);
        QElapsedTimer waited;
        waited.start();
        while (player.frameTime() != t && waited.elapsed() < 10000)
            frames.wait(200);
    }
    PTimeLineItem mainRow() const { return g_ListItem->at(rows.FindVideoTimeLineNum()); }

    vetest::TempDir dir;
};

// The bridge with a virtual video made and a pattern clip written, ready to take items.
class BridgeWithClip : public Bridge {
protected:
    void SetUp() override {
        clip = dir.file("clip.mp4");
        ASSERT_TRUE(vetest::makePatternClip(clip));
        ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
    }
    std::string clip;
};

} // namespace bridgetest

using bridgetest::Bridge;
using bridgetest::BridgeWithClip;
using bridgetest::S;
