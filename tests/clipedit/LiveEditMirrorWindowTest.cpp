// The clip panel's live edits from the real main window: whatever a row, a tile or a check box
// shows in the engine while the panel is open is what OK keeps and what a composition built
// afresh from the timeline (the export's) makes; OK after reverse play, Cancel, and deleting the
// edited clip leave undo with the clip exactly as it was before the panel opened; the equalizer's
// curve too.
#include "clipedit/AudioEqualizerFrm.h"
#include "clipedit/AudioPageRows.h"
#include "clipedit/ClipEditPanel.h"
#include "clipedit/MediaTilePage.h"
#include "clipedit/SliderRow.h"
#include "clipedit/VideoPageRows.h"
#include "shell/EditingWindow.h"
#include "shell/MainMenuItems.h"
#include "shell/MainMenus.h"
#include "support/ClipPanelDriver.h"
#include "support/EngineHandles.h"
#include "support/EngineState.h"
#include "timeline/TimelineEngine.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace LiveEditMirrorWindowTest_cpp {

using namespace editing;
using ce::EditTab;
using ce::Member;

namespace {

struct Typed {
    EditTab tab;
    Member member;
    const char* text;
};

struct PanelCase {
    const char* name;
    int rowType; // the row the edited item lies on
    QList<Typed> rows;
};

struct LiveEditMirror : EditingWindow {
    ce::TClipEditPanel* panel() const { return w->ClipEditPanel(); }
    eb::EngineBridge* bridge() const { return dynamic_cast<eb::EngineBridge*>(TimelineEngine::instance()); }
    std::string engineState() const { return enginestate::Of(bridge()->VirtualVideo()); }
    std::string freshState() const { return enginestate::Fresh(*bridge()); }
    void open(TImageVideo* item) {
        TimelineHost::instance()->OpenEditPanel(item);
        ASSERT_TRUE(panel()->IsInEditStatus());
        ASSERT_EQ(panel()->EditedItem(), item);
    }
    void ok() {
        auto* close = panel()->findChild<TRdImageButton*>(QStringLiteral("btnCloseEdit"));
        ASSERT_TRUE(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        ASSERT_FALSE(panel()->IsInEditStatus());
    }
    // The edited item of a case: a 2 s clip on the main track, or a picture of the clip over it.
    TImageVideo* itemOn(int rowType) {
        g_nSeekTime = 0;
        TImageVideo* main = add(fileTile(media().clip, 2 * S, false, false));
        if (rowType == Material_TYPE_VIDEO)
            return main;
        tl::MaterialTile t = fileTile(media().clip, 2 * S, false, false);
        if (rowType == Material_TYPE_ANIMATION)
            t.FnType = Material_TYPE_ANIMATION;
        g_nSeekTime = 0;
        return add(t, rowType);
    }
    // The next case starts on an empty timeline.
    void clearTimeline() {
        QList<TImageVideo*> all;
        for (PTimeLineItem r : *g_ListItem)
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem)
                    all << i;
        editor().DeleteItems(all);
        editor().FreeActionSteps();
        g_nSeekTime = 0;
    }
    // Selects the item as a click on it does (which opens its panel).
    void select(TImageVideo* item) {
        editor().UnSelectedVideoTimeLineItem(item);
        item->SetSelected(true);
        g_SelectVideoTimeLineItem = item;
    }
    // Runs the main window's Delete command on the item, as its menu entry does; the item is
    // selected first unless it is already.
    void deleteFromMenu(TImageVideo* item) {
        if (!item->Selected())
            select(item);
        EXPECT_TRUE(panel()->IsInEditStatus() && panel()->EditedItem() == item)
            << "still editing at the delete";
        w->OnMenuCommand(menus::Command::Delete);
    }
};

} // namespace

// Every setting of the panel's rows, typed as the user types it: the engine state while the panel
// is open equals the state after OK, and both equal a composition built afresh from the rows.
// Fades longer together than the clip are fitted in each of the three.
TEST_F(LiveEditMirror, EverySettingShowsLiveWhatOkKeepsAndTheExportBuilds) {
    const QList<PanelCase> cases = {
        {"colours",
         Material_TYPE_VIDEO,
         {{EditTab::ColorMix, Member::Contrast, "40"},
          {EditTab::ColorMix, Member::Brightness, "30"},
          {EditTab::ColorMix, Member::Saturation, "-20"},
          {EditTab::ColorMix, Member::WhiteBalance, "25"},
          {EditTab::ColorMix, Member::Sharp, "50"},
          {EditTab::ColorMix, Member::Vignette, "60"}}},
        {"beauty",
         Material_TYPE_VIDEO,
         {{EditTab::Beauty, Member::BeautyBlur, "40"},
          {EditTab::Beauty, Member::BeautyBright, "30"},
          {EditTab::Beauty, Member::BeautyTone, "20"},
          {EditTab::Beauty, Member::BeautyThinFace, "10"},
          {EditTab::Beauty, Member::BeautyBigEye, "15"}}},
        {"volume", Material_TYPE_VIDEO, {{EditTab::Audio, Member::Volume, "50"}}},
        {"fades longer than the clip",
         Material_TYPE_VIDEO,
         {{EditTab::Audio, Member::FadeIn, "1.5"}, {EditTab::Audio, Member::FadeOut, "1.5"}}},
        {"turn", Material_TYPE_VIDEO, {{EditTab::Video, Member::Rotation, "90"}}},
        {"speed", Material_TYPE_VIDEO, {{EditTab::Video, Member::Speed, "2"}}},
        {"picture in video opacity",
         Material_TYPE_PICTUREINVIDEO,
         {{EditTab::Video, Member::Opacity, "40"}, {EditTab::Video, Member::Rotation, "45"}}},
        {"animation track opacity", Material_TYPE_ANIMATION, {{EditTab::Video, Member::Opacity, "30"}}},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        TImageVideo* item = itemOn(c.rowType);
        ASSERT_TRUE(item && vetest::mediaHandle(item));
        ASSERT_EQ(engineState(), freshState()) << "the preview starts as a fresh build";
        open(item);
        for (const Typed& t : c.rows) {
            paneltest::clickPanelTab(panel(), t.tab);
            paneltest::typeIntoRow(panel(), t.member, QString::fromLatin1(t.text));
        }
        const std::string live = engineState();
        const std::string before = freshState(); // the record already holds the panel's values
        ok();
        EXPECT_EQ(live, engineState()) << "the player showed something else than OK keeps";
        EXPECT_EQ(engineState(), freshState()) << "the export would build something else";
        EXPECT_EQ(live, before);
        ASSERT_TRUE(editor().btnRebackClick());
        EXPECT_EQ(engineState(), freshState()) << "after undo";
        clearTimeline();
    }
}

// On the animation track the mask and the opacity the panel offers reach a rebuilt composition
// (and so the export), not only the live player.
TEST_F(LiveEditMirror, MaskAndOpacityOnTheAnimationTrackReachARebuiltComposition) {
    TImageVideo* item = itemOn(Material_TYPE_ANIMATION);
    ASSERT_TRUE(item && vetest::mediaHandle(item));
    open(item);
    ASSERT_TRUE(panel()->visibleTabs().contains(EditTab::Mask)) << "the tab table offers a mask here";
    paneltest::clickPanelTab(panel(), EditTab::Video);
    paneltest::typeIntoRow(panel(), Member::Opacity, "40");
    paneltest::clickPanelTab(panel(), EditTab::Mask);
    ce::MediaTile* circle = panel()->maskPage()->findChild<ce::MediaTile*>(QStringLiteral("tile_circle"));
    ASSERT_TRUE(circle && circle->isVisible());
    QTest::mouseClick(circle, Qt::LeftButton);
    ok();
    const std::string fresh = freshState();
    EXPECT_NE(fresh.find("mask=" + item->VideoEditInfo()->strMediaMask.toStdString()), std::string::npos)
        << fresh;
    EXPECT_NE(fresh.find("opacity=0.6"), std::string::npos) << fresh;
    EXPECT_EQ(engineState(), fresh);
}

// Reverse play on a trimmed clip, OK, then undo: the clip plays its own part forwards again, in
// the record, the engine and a fresh build. Cancel leaves it so too.
TEST_F(LiveEditMirror, UndoOfReversePlayOnATrimmedClipPlaysTheSamePartForwards) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "OK then undo" : "Cancel");
        TImageVideo* clip = itemOn(Material_TYPE_VIDEO);
        ASSERT_TRUE(clip);
        ASSERT_TRUE(editor().TrimItem(clip, true, S * 4 / 10));
        ASSERT_TRUE(editor().TrimItem(clip, false, S * 8 / 10));
        const TVideoItem cut = clip->VideoItemInfo();
        ASSERT_EQ(cut.nStartCutTime, S * 4 / 10);
        ASSERT_EQ(cut.nEndCutTime, S * 12 / 10);
        const std::string forwards = engineState();
        open(clip);
        paneltest::clickPanelTab(panel(), EditTab::Video);
        auto* reverse = panel()->findChild<QCheckBox*>(QStringLiteral("btnReversePlay"));
        ASSERT_TRUE(reverse && reverse->isVisible());
        QTest::mouseClick(reverse, Qt::LeftButton);
        ASSERT_NE(clip->VideoEditInfo()->bReversePlay, 0);
        EXPECT_EQ(clip->VideoItemInfo().nStartCutTime, S * 8 / 10) << "the cut mirrored in the source";
        if (commit) {
            ok();
            ASSERT_TRUE(editor().btnRebackClick());
        } else {
            panel()->CloseEdit(false);
        }
        EXPECT_EQ(clip->VideoEditInfo()->bReversePlay, 0);
        EXPECT_EQ(clip->VideoItemInfo().nStartCutTime, cut.nStartCutTime);
        EXPECT_EQ(clip->VideoItemInfo().nEndCutTime, cut.nEndCutTime);
        EXPECT_EQ(engineState(), forwards);
        EXPECT_EQ(engineState(), freshState());
        clearTimeline();
    }
}

// Deleting the clip whose panel is open cancels the panel: one undo brings the clip back as it was
// before the panel opened, and there is nothing more to undo of it.
TEST_F(LiveEditMirror, DeletingTheEditedClipCancelsItsPanel) {
    TImageVideo* clip = itemOn(Material_TYPE_VIDEO);
    ASSERT_TRUE(clip);
    const uint64_t serial = clip->Serial();
    const std::string plain = engineState();
    const size_t steps = editor().g_ListAction.size();
    select(clip);
    ASSERT_TRUE(panel()->IsInEditStatus());
    ASSERT_EQ(panel()->EditedItem(), clip);
    paneltest::clickPanelTab(panel(), EditTab::ColorMix);
    paneltest::typeIntoRow(panel(), Member::Contrast, "60");
    ASSERT_EQ(clip->VideoEditInfo()->nContrast, 60);
    deleteFromMenu(clip);
    EXPECT_FALSE(panel()->IsInEditStatus());
    ASSERT_EQ(TImageVideo::FindBySerial(serial) ? TImageVideo::FindBySerial(serial)->TimeLineItem() : nullptr,
              nullptr)
        << "the clip left the timeline";
    EXPECT_EQ(editor().g_ListAction.size(), steps + 1) << "the delete alone is a step";
    ASSERT_TRUE(editor().btnRebackClick());
    TImageVideo* back = TImageVideo::FindBySerial(serial);
    ASSERT_TRUE(back && back->TimeLineItem());
    EXPECT_EQ(back->VideoEditInfo()->nContrast, 0) << "the clip comes back without the panel's edit";
    EXPECT_EQ(engineState(), plain);
    EXPECT_EQ(editor().g_ListAction.size(), steps);
}

namespace {

// Start and end of every item of the timeline, by serial: where each item lies.
QMap<uint64_t, std::pair<int64_t, int64_t>> placesOfAll() {
    QMap<uint64_t, std::pair<int64_t, int64_t>> out;
    for (PTimeLineItem r : *g_ListItem)
        if (r->lstItem)
            for (TImageVideo* i : *r->lstItem)
                out.insert(i->Serial(), {i->VideoItemInfo().nStartTimeLine, i->VideoItemInfo().nEndTimeLine});
    return out;
}

} // namespace

// A speed typed into the panel of the first of three clips, with a subtitle over the third: the
// clips after it and the subtitle move while the panel is open, within one open undo step. OK
// records that step once and moves nothing more; Cancel puts everything back and records nothing.
// Undo and redo of the OK give the places and the engine state of before and after.
TEST_F(LiveEditMirror, ASpeedTypedInThePanelIsOneStepThatOkKeepsAndCancelPutsBack) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "OK" : "Cancel");
        g_nSeekTime = 0;
        TImageVideo* first = add(fileTile(media().clip, 2 * S, false, false));
        TImageVideo* second = add(fileTile(media().clip, 2 * S, false, false));
        TImageVideo* third = add(fileTile(media().clip, 2 * S, false, false));
        ASSERT_TRUE(first && second && third);
        ASSERT_EQ(third->VideoItemInfo().nStartTimeLine, 4 * S);
        const QString srt = folders.path() + QStringLiteral("/over.srt");
        writeTextFile(srt, "1\n00:00:04,500 --> 00:00:05,000\nover the third\n");
        ASSERT_TRUE(w->ImportSRT(srt, 0, false));
        ASSERT_EQ(itemsOf(Material_TYPE_TEXT_AUDIO).size(), 1);
        TImageVideo* over = itemsOf(Material_TYPE_TEXT_AUDIO).first();
        // Its picture and caption are drawn afterwards: the states below are taken once they are in.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !over->ArrTextInfo.isEmpty() && vetest::captionHandle(over, 0) &&
                       QFileInfo::exists(over->ArrTextInfo.first().strSaveImg);
            },
            10000));
        editor().FreeActionSteps();
        const auto placesBefore = placesOfAll();
        const std::string stateBefore = engineState();
        ASSERT_EQ(stateBefore, freshState());
        const int64_t overOffset =
            over->VideoItemInfo().nStartTimeLine - third->VideoItemInfo().nStartTimeLine;

        open(first);
        paneltest::clickPanelTab(panel(), EditTab::Video);
        paneltest::typeIntoRow(panel(), Member::Speed, "2");
        EXPECT_EQ(first->Duration(), S) << "twice as fast: half as long";
        EXPECT_EQ(third->VideoItemInfo().nStartTimeLine, first->Duration() + second->Duration())
            << "the third clip follows the shorter first one";
        EXPECT_EQ(over->VideoItemInfo().nStartTimeLine - third->VideoItemInfo().nStartTimeLine, overOffset)
            << "the subtitle over the third clip moves with it";
        EXPECT_TRUE(editor().g_ListAction.empty()) << "nothing recorded while the panel is open";
        EXPECT_TRUE(editor().CanUndo()) << "the open edit can be undone";
        const auto placesLive = placesOfAll();
        const std::string stateLive = engineState();
        EXPECT_EQ(stateLive, freshState()) << "the player shows what the export would build";

        if (!commit) {
            panel()->CloseEdit(false);
            EXPECT_TRUE(editor().g_ListAction.empty()) << "Cancel records nothing";
            EXPECT_FALSE(editor().CanUndo());
            EXPECT_EQ(placesOfAll(), placesBefore);
            EXPECT_EQ(first->VideoEditInfo()->fSpeed, 1.0);
            EXPECT_EQ(engineState(), stateBefore);
            clearTimeline();
            continue;
        }
        ok();
        ASSERT_EQ(editor().g_ListAction.size(), 1u) << "OK records the whole edit as one step";
        EXPECT_EQ(placesOfAll(), placesLive) << "OK moves nothing more";
        EXPECT_EQ(engineState(), stateLive);

        ASSERT_TRUE(editor().btnRebackClick());
        EXPECT_EQ(placesOfAll(), placesBefore);
        EXPECT_EQ(first->VideoEditInfo()->fSpeed, 1.0);
        EXPECT_EQ(engineState(), stateBefore);
        EXPECT_EQ(engineState(), freshState());
        ASSERT_TRUE(editor().btnRecoverClick());
        EXPECT_EQ(placesOfAll(), placesLive);
        EXPECT_EQ(first->VideoEditInfo()->fSpeed, 2.0);
        EXPECT_EQ(engineState(), stateLive);
        clearTimeline();
    }
}

// Settings kept only in the record (flips, background) and a row's value go in live; changed and
// changed back, OK records nothing and the redo steps stay; Cancel after a change puts the record
// back without a step.
TEST_F(LiveEditMirror, ChangedAndChangedBackRecordsNothingAndKeepsRedo) {
    TImageVideo* clip = itemOn(Material_TYPE_VIDEO);
    ASSERT_TRUE(clip);
    ASSERT_TRUE(editor().SetItemMute(clip, true));
    ASSERT_TRUE(editor().btnRebackClick());
    ASSERT_EQ(editor().g_ListRecover.size(), 1u);
    const size_t steps = editor().g_ListAction.size();
    const std::string plain = engineState();

    open(clip);
    paneltest::clickPanelTab(panel(), EditTab::ColorMix);
    paneltest::typeIntoRow(panel(), Member::Contrast, "40");
    EXPECT_EQ(clip->VideoEditInfo()->nContrast, 40);
    EXPECT_NE(engineState(), plain) << "shown at once";
    paneltest::typeIntoRow(panel(), Member::Contrast, "0");
    ok();
    EXPECT_EQ(editor().g_ListAction.size(), steps) << "nothing changed: nothing recorded";
    EXPECT_EQ(editor().g_ListRecover.size(), 1u) << "the redo step stays";
    EXPECT_EQ(engineState(), plain);

    open(clip);
    paneltest::clickPanelTab(panel(), EditTab::Video);
    auto* hflip = panel()->findChild<QPushButton*>(QStringLiteral("btnHFlip"));
    ASSERT_TRUE(hflip && hflip->isVisible());
    hflip->click();
    ASSERT_NE(clip->VideoEditInfo()->bHFlip, 0);
    EXPECT_EQ(engineState(), freshState()) << "the flip reaches the engine as the export builds it";
    panel()->CloseEdit(false);
    EXPECT_EQ(clip->VideoEditInfo()->bHFlip, 0);
    EXPECT_EQ(editor().g_ListAction.size(), steps) << "Cancel records nothing";
    EXPECT_EQ(editor().g_ListRecover.size(), 1u);
    EXPECT_EQ(engineState(), plain);
}

// The equalizer dialog's curve reaches the clip through the panel's live step: each try is mirrored
// as a fresh build makes it, the panel's OK records one step, and the main window's undo and redo
// buttons bring back the clip's equalizer record and the engine's sound with it.
TEST_F(LiveEditMirror, TheEqualizerCurveIsOneStepThatUndoAndRedoBringBack) {
    TImageVideo* clip = itemOn(Material_TYPE_VIDEO);
    ASSERT_TRUE(clip);
    editor().FreeActionSteps();
    const TAudioEqState atOpen = clip->AudioEq();
    const std::string before = engineState();
    open(clip);
    paneltest::clickPanelTab(panel(), EditTab::Audio);
    QPushButton* custom = panel()->audioRows()->customButton();
    ASSERT_TRUE(custom && custom->isVisible());
    bool tried = false;
    QTimer::singleShot(0, [&] {
        auto* frm = qobject_cast<ce::TAudioFrm*>(QApplication::activeModalWidget());
        ASSERT_TRUE(frm);
        frm->band(5)->setValue(600);
        frm->band(2)->setValue(-300);
        tried = engineState() != before && engineState() == freshState();
        QTest::mouseClick(frm->findChild<QPushButton*>(QStringLiteral("btnYes")), Qt::LeftButton);
    });
    QTest::mouseClick(custom, Qt::LeftButton);
    EXPECT_TRUE(tried) << "each try is heard at once, as a fresh build makes it";
    EXPECT_TRUE(editor().g_ListAction.empty()) << "nothing recorded while the panel is open";
    ok();
    ASSERT_EQ(editor().g_ListAction.size(), 1u) << "OK records one step";
    const TAudioEqState kept = clip->AudioEq();
    ASSERT_GE(kept.custom.size(), 10);
    EXPECT_FLOAT_EQ(kept.custom[5], 6.0f);
    EXPECT_FLOAT_EQ(kept.gains[2], -3.0f);
    EXPECT_EQ(clip->VideoEditInfo()->nAudioEQType, 1);
    const std::string after = engineState();
    EXPECT_EQ(after, freshState());

    QTest::mouseClick(w->btnReback, Qt::LeftButton, {}, w->btnReback->rect().center());
    EXPECT_TRUE(clip->AudioEq() == atOpen) << "undo brings back the equalizer of before";
    EXPECT_EQ(clip->VideoEditInfo()->nAudioEQType, 0);
    EXPECT_EQ(engineState(), before);
    QTest::mouseClick(w->btnRecover, Qt::LeftButton, {}, w->btnRecover->rect().center());
    EXPECT_TRUE(clip->AudioEq() == kept) << "redo brings the curve back";
    EXPECT_EQ(engineState(), after);
}

} // namespace LiveEditMirrorWindowTest_cpp
