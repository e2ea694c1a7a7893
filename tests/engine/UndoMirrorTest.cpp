// Undo and redo of every kind of timeline step leave the preview's engine state equal to a
// composition built afresh from the rows they restored: the engine mirrors the rows, whatever
// the step touched (settings, timing, transitions, zooms, texts, several subtitles at once, the
// sound muted, a picture turned live on the player).
#include "support/BridgeFixture.h"
#include "support/EngineState.h"

#include <QImage>
#include <QMap>
#include <cmath>
#include <functional>

namespace UndoMirrorTest_cpp {

namespace {

struct Step {
    const char* name;
    std::function<bool()> run;
    std::function<bool()> prepare = {}; // what the step needs on the timeline first, not undone
};

class UndoMirror : public Bridge {
protected:
    void SetUp() override {
        clip = dir.file("clip.mp4");
        ASSERT_TRUE(vetest::makePatternClip(clip));
        ASSERT_TRUE(bridge.CreateVirualVideo(&player, 4.0f / 3.0f));
        png = QString::fromStdString(dir.file("text.png"));
        QImage pic(80, 20, QImage::Format_ARGB32);
        pic.fill(Qt::red);
        ASSERT_TRUE(pic.save(png));
        wipe = QString::fromStdString(dir.file("wipe.png"));
        QImage w(64, 48, QImage::Format_Grayscale8);
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 48; ++y)
                w.setPixel(x, y, qRgb(x * 4, x * 4, x * 4));
        ASSERT_TRUE(w.save(wipe));
        // A text tile carries no texts: they come from its style file, here one picture each.
        ed.readNewTexts = [this](TImageVideo* item) {
            TTextInfo t;
            t.strSaveImg = png;
            t.rcPos = {0.1f, 0.1f, 0.6f, 0.3f};
            t.TextParam.dbDuration = 10;
            item->ArrTextInfo = {t};
        };
    }
    TImageVideo* addText(int rowType, int64_t start) {
        MaterialTile t;
        t.FnType = Material_TYPE_TEXT;
        t.FAddVideoInfo.nTotalTime = S;
        t.FstrDisplayText = QStringLiteral("text");
        g_nSeekTime = start;
        return ed.AddMaterialToTimeLine(&t, rowType, false, false, nullptr, start);
    }
    // Two clips on the main track, a picture in video, a text and two subtitles.
    void build() {
        a = addClip(clip, 2 * S);
        g_nSeekTime = 2 * S;
        b = addClip(clip, 2 * S);
        ASSERT_TRUE(a && b);
        MaterialTile pip = bridgetest::VideoTile(clip, 2 * S);
        g_nSeekTime = 0;
        ASSERT_TRUE(ed.AddMaterialToTimeLine(&pip, Material_TYPE_PICTUREINVIDEO, false, false, nullptr, 0));
        text = addText(Material_TYPE_TEXT, 0);
        sub1 = addText(Material_TYPE_TEXT_AUDIO, 0);
        sub2 = addText(Material_TYPE_TEXT_AUDIO, 2 * S);
        ASSERT_TRUE(text && sub1 && sub2);
        ed.FreeActionSteps();
    }
    void clear() {
        QList<TImageVideo*> all;
        for (PTimeLineItem r : *g_ListItem)
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem)
                    all << i;
        ed.DeleteItems(all);
        ed.FreeActionSteps();
        g_nSeekTime = 0;
    }
    bool retexted(TImageVideo* item, float top) {
        TArrTextInfo texts = item->ArrTextInfo;
        texts[0].rcPos = {0.2f, top, 0.7f, top + 0.2f};
        SetTextParamText(texts[0].TextParam, QStringLiteral("new"));
        return ed.LiveEditTexts(item, texts);
    }
    // The first clip takes a speed within the open live step, as its panel's speed row gives it.
    bool livelyRetimed(double speed) {
        TVideoEditInfo info;
        CopyVideoEditInfo(a->VideoEditInfo(), &info);
        info.bEdit = -1;
        info.fSpeed = speed;
        TVideoItem timing = a->VideoItemInfo();
        timing.nEndTimeLine =
            timing.nStartTimeLine + std::llround(double(timing.nEndCutTime - timing.nStartCutTime) / speed);
        tl::LiveEdit with;
        with.timing = &timing;
        return ed.LiveEditSettings(a, info, with);
    }
    // A half-second wipe at the end of the first clip.
    bool addWipe() {
        MaterialTile t;
        t.FnType = Material_TYPE_TRANS;
        t.strMaterialPath = wipe;
        t.strMaterialType = QStringLiteral("image");
        t.FAddVideoInfo.nTotalTime = S / 2;
        return ed.AddTransToDestVideo(&t, a, false) != nullptr;
    }
    std::string preview() const { return enginestate::Of(bridge.VirtualVideo()); }
    std::string fresh() const { return enginestate::Fresh(bridge); }

    std::string clip;
    QString png, wipe;
    TImageVideo *a = nullptr, *b = nullptr, *text = nullptr, *sub1 = nullptr, *sub2 = nullptr;
};

} // namespace

TEST_F(UndoMirror, UndoAndRedoOfEveryStepLeaveTheEngineAsAFreshBuildOfTheRows) {
    auto edited = [&](auto change) {
        TVideoEditInfo e;
        CopyVideoEditInfo(a->VideoEditInfo(), &e);
        e.bEdit = -1;
        change(e);
        return ed.EditItem(a, e);
    };
    const QList<Step> steps = {
        {"edit",
         [&] {
             return edited([](TVideoEditInfo& e) { e.nContrast = 40, e.fFadeIn = 1.5, e.fFadeOut = 1.5; });
         }},
        {"speed", [&] { return edited([](TVideoEditInfo& e) { e.fSpeed = 2; }); }},
        {"split", [&] { return ed.SplitItem(a, S); }},
        {"move", [&] { return ed.MoveMainClip(b, 0); }},
        {"trim", [&] { return ed.TrimItem(a, false, 3 * S / 2); }},
        {"transition", [&] { return addWipe(); }},
        {"zoom",
         [&] {
             return ed.AddScaleToLineTime(a, 0, S, SLIDE_RECT{0.25f, 0.25f, 0.75f, 0.75f}, true) != nullptr;
         }},
        {"picture placed on the player",
         [&] {
             const SLIDE_RECT before = a->rcMediaPos();
             TVideoEditInfo info;
             CopyVideoEditInfo(a->VideoEditInfo(), &info);
             a->SetrcMediaPos(SLIDE_RECT{0.1f, 0.1f, 0.6f, 0.6f});
             a->VideoEditInfo()->nAngle = 30;
             bridge.RefreshScene(a, false);
             return ed.RecordItemEdit(a, before, info);
         }},
        {"speed held on a panel",
         [&] {
             return livelyRetimed(2.0) && livelyRetimed(0.5) && livelyRetimed(2.0) &&
                    (ed.CloseLiveStep(), true);
         }},
        {"picture dragged on the player",
         [&] {
             TVideoEditInfo info;
             CopyVideoEditInfo(a->VideoEditInfo(), &info);
             info.nAngle = 30;
             const SLIDE_RECT rc1{0.1f, 0.1f, 0.6f, 0.6f}, rc2{0.2f, 0.1f, 0.7f, 0.6f};
             tl::LiveEdit with;
             with.rc = &rc1;
             bool ok = ed.LiveEditSettings(a, info, with);
             with.rc = &rc2;
             ok = ok && ed.LiveEditSettings(a, info, with);
             ed.CloseLiveStep();
             return ok;
         }},
        {"text edit", [&] { return retexted(text, 0.5f) && (ed.CloseLiveStep(), true); }},
        {"subtitle typed",
         [&] { return retexted(sub1, 0.6f) && retexted(sub1, 0.7f) && (ed.CloseLiveStep(), true); }},
        {"apply to all subtitles",
         [&] { return retexted(sub1, 0.6f) && retexted(sub2, 0.6f) && (ed.CloseLiveStep(), true); }},
        {"equalizer tried on a panel",
         [&] {
             // As the clip panel's equalizer hands each try to the editor: one live step, closed by OK.
             TVideoEditInfo info;
             CopyVideoEditInfo(a->VideoEditInfo(), &info);
             info.nAudioEQType = 1;
             TAudioEqState eq = a->AudioEq();
             eq.nTypeCount = 1;
             eq.custom = QVector<float>(32, 0.0f);
             eq.custom[1] = 9;
             eq.gains = eq.custom;
             tl::LiveEdit with;
             with.eq = &eq;
             bool ok = ed.LiveEditSettings(a, info, with);
             eq.custom[1] = eq.gains[1] = -6;
             ok = ok && ed.LiveEditSettings(a, info, with) && preview() == fresh();
             ed.CloseLiveStep();
             return ok;
         }},
        {"transition length held on a panel",
         [&] {
             TImageVideo* trans = a->imgTrans();
             const bool ok = trans && ed.LiveTransDuration(trans, S / 4) &&
                             ed.LiveTransDuration(trans, S / 3) && preview() == fresh();
             ed.CloseLiveStep();
             return ok;
         },
         [&] { return addWipe(); }},
        {"zoom with its window's record",
         [&] {
             TVideoEditInfo result;
             result.rcCrop = SLIDE_RECT{0.1f, 0.2f, 0.5f, 0.6f};
             TImageVideo* z = ed.AddScaleToLineTime(a, 0, S, result.rcCrop, true, &result);
             return z && z->VideoEditInfo()->rcCrop.Right == 0.5f;
         }},
        {"delete", [&] { return ed.DeleteItems({b}); }},
        {"mute", [&] { return ed.SetItemMute(a, true); }},
        {"picture turned on the player",
         [&] {
             // As the player's overlay does it: a live edit while the handle moves, one step at its end.
             TVideoEditInfo turned;
             CopyVideoEditInfo(a->VideoEditInfo(), &turned);
             for (int angle : {10, 20, 45}) {
                 turned.nAngle = angle;
                 if (!ed.LiveEditSettings(a, turned))
                     return false;
             }
             ed.CloseLiveStep();
             return true;
         }},
        {"zoom retimed", [&] { return ed.SetScaleTime(a->ListScale.at(0), 0, S); },
         [&] {
             return ed.AddScaleToLineTime(a, S / 2, S / 2, SLIDE_RECT{0.2f, 0.2f, 0.8f, 0.8f}, true) !=
                    nullptr;
         }},
        {"zoom deleted", [&] { return ed.DeleteItems({a->ListScale.at(0)}); },
         [&] {
             return ed.AddScaleToLineTime(a, S / 2, S / 2, SLIDE_RECT{0.2f, 0.2f, 0.8f, 0.8f}, true) !=
                    nullptr;
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        build();
        if (s.prepare) {
            ASSERT_TRUE(s.prepare());
            ed.FreeActionSteps();
        }
        ASSERT_EQ(preview(), fresh()) << "the preview is built as a fresh composition";
        const std::string before = preview();
        ASSERT_TRUE(s.run());
        ed.CloseLiveStep();
        EXPECT_EQ(preview(), fresh()) << "the request's announcement brings the engine in line";
        ASSERT_EQ(ed.g_ListAction.size(), 1u) << "one step";
        ASSERT_TRUE(ed.btnRebackClick());
        EXPECT_EQ(preview(), fresh()) << "after undo";
        EXPECT_EQ(preview(), before) << "undo gives back the engine as it was";
        ASSERT_TRUE(ed.btnRecoverClick());
        EXPECT_EQ(preview(), fresh()) << "after redo";
        clear();
    }
}

// A row's show and mute switches are announced like any request: the engine then matches a fresh
// build of the rows, and switching back gives it back as it was.
TEST_F(UndoMirror, RowSwitchesLeaveTheEngineAsAFreshBuildOfTheRows) {
    build();
    const std::string before = preview();
    QList<PTimeLineItem> rows;
    for (PTimeLineItem r : *g_ListItem)
        if (r->lstItem && !r->lstItem->isEmpty())
            rows << r;
    ASSERT_GE(rows.size(), 3);
    for (PTimeLineItem r : rows)
        for (bool mute : {false, true}) {
            SCOPED_TRACE(std::to_string(r->nType) + (mute ? " mute" : " shown"));
            mute ? ed.SwitchRowMute(r) : ed.SwitchRowShown(r);
            EXPECT_EQ(preview(), fresh());
            // Scenes are switched and clips silenced; texts show as their row shows by the text
            // room's hand (the captions' state is not part of a fresh build).
            if (r->nType == Material_TYPE_VIDEO || r->nType == Material_TYPE_PICTUREINVIDEO)
                EXPECT_NE(preview(), before) << "the switch reached the engine";
            mute ? ed.SwitchRowMute(r) : ed.SwitchRowShown(r);
            EXPECT_EQ(preview(), before);
        }
}

// A live step is merged while the same edit goes on and recorded once: by another request, by
// undo, or when it is closed; text that looks the same opens none.
TEST_F(UndoMirror, ALiveStepIsOneStepRecordedOnce) {
    build();
    const TArrTextInfo before = sub1->ArrTextInfo;
    EXPECT_FALSE(ed.LiveEditTexts(sub1, before)) << "no change, no step";
    EXPECT_FALSE(ed.CanUndo());
    ASSERT_TRUE(retexted(sub1, 0.5f));
    ASSERT_TRUE(retexted(sub1, 0.6f));
    EXPECT_TRUE(ed.CanUndo()) << "the open step can be undone";
    EXPECT_TRUE(ed.g_ListAction.empty()) << "not recorded while it goes on";
    ASSERT_TRUE(ed.SplitItem(a, S)); // another request records the live step first
    ASSERT_EQ(ed.g_ListAction.size(), 2u);
    ASSERT_TRUE(ed.btnRebackClick()); // the split
    ASSERT_TRUE(ed.btnRebackClick()); // both text changes at once
    EXPECT_FLOAT_EQ(sub1->ArrTextInfo[0].rcPos.Top, before[0].rcPos.Top);
    EXPECT_EQ(TextParamText(sub1->ArrTextInfo[0].TextParam), TextParamText(before[0].TextParam));
    EXPECT_EQ(preview(), fresh());
    ASSERT_TRUE(retexted(sub2, 0.4f));
    EXPECT_FALSE(ed.btnRecoverClick()) << "a new edit leaves nothing to redo";
    ASSERT_TRUE(ed.btnRebackClick()) << "undo takes the open step";
    EXPECT_FALSE(ed.LiveStepOpen());
    EXPECT_EQ(preview(), fresh());
}

// A live step that is cancelled puts back everything it holds at once: the clip's speed, the clips
// after it and the items over them, and the engine; nothing is recorded and the redo steps stay.
TEST_F(UndoMirror, ACancelledLiveStepPutsEverythingBackAndRecordsNothing) {
    build();
    ASSERT_TRUE(ed.SplitItem(b, b->VideoItemInfo().nStartTimeLine + S / 2));
    ASSERT_TRUE(ed.btnRebackClick());
    ASSERT_EQ(ed.g_ListRecover.size(), 1u);
    QMap<uint64_t, std::pair<int64_t, int64_t>> places;
    for (PTimeLineItem r : *g_ListItem)
        if (r->lstItem)
            for (TImageVideo* i : *r->lstItem)
                places.insert(i->Serial(),
                              {i->VideoItemInfo().nStartTimeLine, i->VideoItemInfo().nEndTimeLine});
    const std::string before = preview();
    const int64_t bStart = b->VideoItemInfo().nStartTimeLine;
    ASSERT_TRUE(livelyRetimed(2.0));
    ASSERT_TRUE(livelyRetimed(4.0));
    EXPECT_EQ(b->VideoItemInfo().nStartTimeLine, a->VideoItemInfo().nEndTimeLine) << "the row stays packed";
    EXPECT_NE(b->VideoItemInfo().nStartTimeLine, bStart);
    EXPECT_EQ(preview(), fresh()) << "the live edit is mirrored as a fresh build makes it";
    ASSERT_TRUE(ed.CancelLiveStep());
    EXPECT_FALSE(ed.LiveStepOpen());
    EXPECT_TRUE(ed.g_ListAction.empty());
    EXPECT_EQ(ed.g_ListRecover.size(), 1u) << "the redo step stays";
    for (PTimeLineItem r : *g_ListItem)
        if (r->lstItem)
            for (TImageVideo* i : *r->lstItem)
                EXPECT_EQ(places.value(i->Serial()),
                          std::make_pair(i->VideoItemInfo().nStartTimeLine, i->VideoItemInfo().nEndTimeLine));
    EXPECT_EQ(a->VideoEditInfo()->fSpeed, 1.0);
    EXPECT_EQ(preview(), before);
    EXPECT_FALSE(ed.CancelLiveStep()) << "nothing left to cancel";
}

} // namespace UndoMirrorTest_cpp
