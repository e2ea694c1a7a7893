/*
 * Checks which menu commands and toolbar buttons are visible, enabled or checked for the selected
 * timeline item. Each test puts an item of some material kind on a row of some type, fills an
 * input record and compares the state that the rule functions return. Kind and row type are varied
 * separately, because either can decide the outcome. The play head's place within the item decides
 * splitting and freezing, and those button states reach the menu as plain input flags. No editor
 * or engine is set up here.
 */
#include "timeline/MenuRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

#include <gtest/gtest.h>

namespace MenuRulesTest_cpp {

using namespace tl;

namespace {

constexpr int64_t S = 1000000;

// An item together with the row it lies on. The item refers to the row rather than copying it, so
// changing row afterwards, as the mute test does, alters what the rules see. Declared first, the
// row also outlives the item.
struct Item {
    TTimeLineItem row;
    TImageVideo img;
    // kind says what the item is and rowType where it lies; the two may differ, as with a
    // transition on a video row.
    Item(int kind, int rowType, bool withRow = true) {
        row.nType = rowType;
        img.SetMaterialType(kind);
        if (withRow)
            img.SetTimeLineItem(&row);
        TVideoItem v;
        // The item spans 2 s to 5 s, so the 3 s play head used by several tests lies well inside
        // it.
        v.nStartTimeLine = 2 * S;
        v.nEndTimeLine = 5 * S;
        img.RefreshVideoInfo(v);
        // With sound present, Mute and SplitAudio are not turned off merely for lack of it; the
        // silent case clears this flag again.
        img.AddVideoInfo.bHasAudioTrack = -1;
    }
};

// Turns on nearly every permission, so that a command found off is off because of the item's rules
// and not because of the input. The result keeps the pointer to the item, which has to stay alive
// while it is used.
PopOptionInput menuFor(const TImageVideo* sel) {
    PopOptionInput in;
    in.selected = sel;
    in.hasSelection = sel != nullptr;
    in.canPaste = in.canUndo = in.canRedo = in.projectHasItem = in.hasExportPart = true;
    in.btnScale = in.btnSplit = in.btnFreezeFrame = true;
    return in;
}

} // namespace

TEST(MenuRules, NothingSelectedHidesItemCommands) {
    PopOptionInput in = menuFor(nullptr);
    // Paste follows this flag rather than the selection, so it has to be cleared to see Paste
    // disabled.
    in.canPaste = false;
    const PopOptionState s = popOptionPopup(in);
    EXPECT_FALSE(s.Paste.enabled);
    EXPECT_FALSE(s.Copy.enabled);
    EXPECT_FALSE(s.Cut.enabled);
    EXPECT_FALSE(s.Delete.visible);
    EXPECT_TRUE(s.Reback.enabled);
    for (const MenuCommand* c :
         {&s.Edit, &s.Crop, &s.Mosaic, &s.SplitAudio, &s.Mute, &s.FreezeFrame, &s.Scale, &s.Split1})
        EXPECT_FALSE(c->visible);
    // Unlike Split1, which has to be hidden, Split is checked here just for being disabled.
    EXPECT_FALSE(s.Split.enabled);
    EXPECT_FALSE(s.TimeLineSelectedAll.enabled);
    EXPECT_FALSE(s.TimeLineMove.enabled);
    // SelectedAll works from the items in the project, so it stays enabled where
    // TimeLineSelectedAll, which needs a selection, does not.
    EXPECT_TRUE(s.SelectedAll.enabled);
    EXPECT_FALSE(s.TextToVoice.visible);
    EXPECT_FALSE(s.AudioExtract.visible);
}

TEST(MenuRules, EditPanelHidesSelectionCommandsAndEmptyProjectDisablesThem) {
    PopOptionInput in = menuFor(nullptr);
    // Two conditions are set at once: the edit status accounts for the hidden commands and the
    // empty project for the disabled ones.
    in.inEditStatus = true;
    in.projectHasItem = false;
    const PopOptionState s = popOptionPopup(in);
    for (const MenuCommand* c :
         {&s.Split2, &s.SelectedAll, &s.TimeLineSelectedAll, &s.UnSelectedAll, &s.TimeLineMove}) {
        EXPECT_FALSE(c->visible);
        if (c != &s.Split2) // a separator: shown or not
            EXPECT_FALSE(c->enabled);
    }
}

TEST(MenuRules, TransitionAndScaleItems) {
    // The transition lies on a video row, where a video clip would get the full set of commands,
    // so its kind has to win over the row type.
    Item trans(Material_TYPE_TRANS, Material_TYPE_VIDEO);
    PopOptionState s = popOptionPopup(menuFor(&trans.img));
    EXPECT_TRUE(s.Delete.visible);
    EXPECT_TRUE(s.Edit.visible);
    for (const MenuCommand* c : {&s.Crop, &s.Mosaic, &s.FreezeFrame, &s.SplitAudio, &s.Mute, &s.Scale})
        EXPECT_FALSE(c->visible);
    for (const MenuCommand* c : {&s.Split, &s.ExportPart, &s.Copy, &s.Cut})
        EXPECT_FALSE(c->enabled);
    EXPECT_TRUE(s.Paste.enabled);
    EXPECT_TRUE(s.Reback.enabled);

    Item scale(Material_TYPE_SCALE, Material_TYPE_VIDEO);
    s = popOptionPopup(menuFor(&scale.img));
    // Stricter than for a transition: Paste and Reback are off too, although the input allows
    // them.
    for (const MenuCommand* c : {&s.Split, &s.Copy, &s.Paste, &s.Reback, &s.Recover, &s.Mute, &s.SplitAudio})
        EXPECT_FALSE(c->enabled);
    EXPECT_TRUE(s.Delete.enabled);
}

TEST(MenuRules, RowTypeDecidesVisibleCommands) {
    // D E C M F A U S: Delete, Edit, Crop, Mosaic, Freeze frame, Split audio, Mute, Scale
    struct Case {
        int kind, rowType;
        const char* visible;
    } cases[] = {
        {Material_TYPE_VIDEO, Material_TYPE_VIDEO, "DECMFAUS"},
        {Material_TYPE_TEXT, Material_TYPE_TEXT, "DE"},
        {Material_TYPE_TEXT, Material_TYPE_TEXT_AUDIO, "DE"},
        {Material_TYPE_FILTER, Material_TYPE_FILTER, "D"},
        {Material_TYPE_OVERLAY, Material_TYPE_OVERLAY, "D"},
        {Material_TYPE_MUSIC, Material_TYPE_MUSIC, "DE"},
        {Material_TYPE_RECORDAUDIO, Material_TYPE_RECORDAUDIO, "DE"},
        {Material_TYPE_VIDEO, Material_TYPE_PICTUREINVIDEO, "DEAU"},
        {Material_TYPE_ANIMATION, Material_TYPE_PICTUREINVIDEO, "DECAU"},
    };
    // Each letter is checked both ways: listed means visible, missing means hidden. A video on the
    // PICTUREINVIDEO row has "DEAU", so Crop must be hidden, while an animation on the same row
    // has "DECAU" and must show it.
    for (const Case& c : cases) {
        Item it(c.kind, c.rowType);
        const PopOptionState s = popOptionPopup(menuFor(&it.img));
        const std::pair<char, const MenuCommand*> table[] = {
            {'D', &s.Delete},      {'E', &s.Edit},       {'C', &s.Crop}, {'M', &s.Mosaic},
            {'F', &s.FreezeFrame}, {'A', &s.SplitAudio}, {'U', &s.Mute}, {'S', &s.Scale}};
        for (const auto& [letter, cmd] : table)
            EXPECT_EQ(cmd->visible, std::strchr(c.visible, letter) != nullptr)
                << "kind " << c.kind << " row " << c.rowType << " command " << letter;
        EXPECT_TRUE(s.Split1.visible);
        // These two follow the item's kind alone, so text shows TextToVoice on either of its rows.
        EXPECT_EQ(s.TextToVoice.visible, c.kind == Material_TYPE_TEXT);
        EXPECT_EQ(s.AudioExtract.visible, c.kind == Material_TYPE_MUSIC);
    }
}

TEST(MenuRules, SoundRulesForMuteAndSplitAudio) {
    Item clip(Material_TYPE_VIDEO, Material_TYPE_VIDEO);
    PopOptionState s = popOptionPopup(menuFor(&clip.img));
    EXPECT_TRUE(s.Mute.enabled);
    EXPECT_TRUE(s.SplitAudio.enabled);
    EXPECT_FALSE(s.Mute.checked);

    clip.row.bMute = -1; // a muted row: the clip cannot be unmuted alone
    s = popOptionPopup(menuFor(&clip.img));
    EXPECT_FALSE(s.Mute.enabled);
    // Muting the row blocks the Mute command but leaves splitting the sound possible.
    EXPECT_TRUE(s.SplitAudio.enabled);

    // The row is unmuted first, so that the next result comes from the clip's own edit record.
    clip.row.bMute = 0;
    // A copy is changed and set back whole, which keeps the other edit values. Once the sound has
    // been split off, neither sound command is enabled, yet Mute still shows its check mark
    // because bMute is set.
    TVideoEditInfo e = *clip.img.VideoEditInfo();
    e.bSplitAudio = -1;
    e.bMute = -1;
    clip.img.SetVideoEditInfo(&e);
    s = popOptionPopup(menuFor(&clip.img));
    EXPECT_FALSE(s.Mute.enabled);
    EXPECT_FALSE(s.SplitAudio.enabled);
    EXPECT_TRUE(s.Mute.checked);

    Item silent(Material_TYPE_VIDEO, Material_TYPE_VIDEO);
    silent.img.AddVideoInfo.bHasAudioTrack = 0;
    s = popOptionPopup(menuFor(&silent.img));
    EXPECT_FALSE(s.Mute.enabled);
    EXPECT_FALSE(s.SplitAudio.enabled);
}

TEST(MenuRules, ToolbarStatesFlowIntoTheMenu) {
    Item clip(Material_TYPE_VIDEO, Material_TYPE_VIDEO);
    PopOptionInput in = menuFor(&clip.img);
    // The clip itself would allow all three commands, so whatever is disabled below comes from
    // these flags.
    in.btnSplit = in.btnFreezeFrame = in.btnScale = false;
    in.allSelectedOffMain = false;
    PopOptionState s = popOptionPopup(in);
    EXPECT_FALSE(s.Split.enabled);
    EXPECT_FALSE(s.FreezeFrame.enabled);
    EXPECT_FALSE(s.Scale.enabled);
    EXPECT_FALSE(s.TimeLineMove.enabled);
    in.allSelectedOffMain = in.btnSplit = true;
    s = popOptionPopup(in);
    EXPECT_TRUE(s.Split.enabled);
    EXPECT_TRUE(s.TimeLineMove.enabled);

    Item loose(Material_TYPE_VIDEO, Material_TYPE_VIDEO, false); // not on a row
    in = menuFor(&loose.img);
    // The toolbar flag permits splitting, which shows that the missing row overrides it.
    in.btnSplit = true;
    loose.img.SetTimeLineItem(nullptr);
    s = popOptionPopup(in);
    EXPECT_TRUE(s.FreezeFrame.visible);
    EXPECT_FALSE(s.Split.enabled); // off the timeline: nothing to split or freeze
    EXPECT_FALSE(s.FreezeFrame.enabled);
}

// Splitting needs a time after the start and more than 50000 µs before the end: 4949999 passes and
// 4950000 does not. Freezing includes both ends, so 2000000 and 5000000 pass, and one microsecond
// outside either end fails.
TEST(SplitButtons, PlayHeadTimeDecides) {
    Item clip(Material_TYPE_VIDEO, Material_TYPE_VIDEO); // 2 s .. 5 s
    struct Case {
        int64_t t;
        bool split, freeze;
    } cases[] = {
        {2 * S, false, true},         {2 * S + 1, true, true}, {5 * S - 50001, true, true},
        {5 * S - 50000, false, true}, {5 * S, false, true},    {5 * S + 1, false, false},
        {2 * S - 1, false, false},
    };
    for (const Case& c : cases) {
        const SplitButtonsState s = SetbtnSplitStatus(&clip.img, c.t);
        EXPECT_EQ(s.split, c.split) << c.t;
        // For a video clip the keyframe button follows the split button; music, further down, can
        // be split but takes no keyframes.
        EXPECT_EQ(s.keyFrame, c.split) << c.t;
        EXPECT_EQ(s.freezeFrame, c.freeze) << c.t;
        EXPECT_EQ(s.splitText, c.split ? kCommandTextOn : kCommandTextOff);
        EXPECT_EQ(s.freezeFrameText, c.freeze ? kCommandTextOn : kCommandTextOff);
    }
}

TEST(SplitButtons, KindsThatCannotSplitOrFreeze) {
    EXPECT_FALSE(SetbtnSplitStatus(nullptr, 0).split);
    for (int kind : {Material_TYPE_TRANS, Material_TYPE_SCALE}) {
        Item it(kind, Material_TYPE_VIDEO);
        // At 3 s a video clip could be split and frozen, so the refusal comes from the kind.
        const SplitButtonsState s = SetbtnSplitStatus(&it.img, 3 * S);
        EXPECT_FALSE(s.split || s.freezeFrame || s.keyFrame || s.refreshKeyFrameView);
    }
    Item sub(Material_TYPE_TEXT, Material_TYPE_TEXT_AUDIO);
    // The material type string, not the kind alone, marks the text that cannot be split.
    sub.img.SetstrMaterialType("sub");
    EXPECT_FALSE(SetbtnSplitStatus(&sub.img, 3 * S).split);

    Item music(Material_TYPE_MUSIC, Material_TYPE_MUSIC);
    SplitButtonsState s = SetbtnSplitStatus(&music.img, 3 * S);
    EXPECT_TRUE(s.split);
    EXPECT_FALSE(s.keyFrame);
    EXPECT_FALSE(s.freezeFrame);

    Item picture(Material_TYPE_VIDEO, Material_TYPE_VIDEO);
    TVideoItem v = picture.img.VideoItemInfo();
    // A still picture has the same kind as a video; this flag alone takes freezing away and leaves
    // splitting.
    v.bImage = -1;
    picture.img.RefreshVideoInfo(v);
    s = SetbtnSplitStatus(&picture.img, 3 * S);
    EXPECT_TRUE(s.split);
    EXPECT_FALSE(s.freezeFrame);

    Item anim(Material_TYPE_ANIMATION, Material_TYPE_PICTUREINVIDEO);
    s = SetbtnSplitStatus(&anim.img, 3 * S);
    EXPECT_TRUE(s.keyFrame);
    EXPECT_FALSE(s.freezeFrame);
}

TEST(OptionButtons, ByKindAndRow) {
    // e r c s m t: edit, remove, crop, scale, mosaic, set time; '-' unset
    struct Case {
        // A '-' means that the rule leaves the button's value unset, which differs from setting it
        // to false.
        int kind, rowType;
        const char* want;
    } cases[] = {
        {Material_TYPE_MUSIC, Material_TYPE_MUSIC, "110001"},
        {Material_TYPE_RECORDAUDIO, Material_TYPE_RECORDAUDIO, "110001"},
        {Material_TYPE_SCALE, Material_TYPE_VIDEO, "110001"},
        {Material_TYPE_TEXT, Material_TYPE_TEXT, "110001"},
        {Material_TYPE_TRANS, Material_TYPE_VIDEO, "110001"},
        {Material_TYPE_VIDEO, Material_TYPE_VIDEO, "111111"},
        {Material_TYPE_ANIMATION, Material_TYPE_PICTUREINVIDEO, "111011"},
        {Material_TYPE_VIDEO, Material_TYPE_ANIMATION, "111001"},
        {Material_TYPE_VIDEO, Material_TYPE_OVERLAY, "------"},
        {Material_TYPE_FILTER, Material_TYPE_FILTER, "110001"},
    };
    for (const Case& c : cases) {
        Item it(c.kind, c.rowType);
        OptionButtonsInput in;
        in.selected = &it.img;
        in.projectHasItem = true;
        in.nSeekTime = 3 * S;
        const OptionButtonsState s = SetOptionBtnStatus(in);
        // The order has to match the letters e r c s m t, because the loop pairs them by index.
        const std::optional<bool>* got[] = {&s.edit, &s.remove, &s.crop, &s.scale, &s.mosaic, &s.setTime};
        // The fallback given to value_or is the opposite of the wanted value, so an unset button
        // fails instead of passing by chance: for '1' it yields false, which does not equal true.
        for (int i = 0; i < 6; ++i) {
            if (c.want[i] == '-')
                EXPECT_FALSE(got[i]->has_value()) << c.kind << "/" << c.rowType << " #" << i;
            else
                EXPECT_EQ(got[i]->value_or(c.want[i] != '1'), c.want[i] == '1')
                    << c.kind << "/" << c.rowType << " #" << i;
        }
        // Export follows projectHasItem, so it is enabled even on the row whose buttons are left
        // unset.
        EXPECT_TRUE(s.exportEnabled);
    }
}

TEST(OptionButtons, NoSelectionSinglePlayerAndTransitionInEdit) {
    OptionButtonsInput in;
    // With nothing selected each button is set to false explicitly, unlike the overlay row above,
    // where the values stay unset.
    OptionButtonsState s = SetOptionBtnStatus(in);
    EXPECT_FALSE(s.exportEnabled);
    for (const std::optional<bool>* b : {&s.edit, &s.remove, &s.crop, &s.scale, &s.mosaic, &s.freezeFrame,
                                         &s.setTime, &s.keyFrame, &s.voiceToText})
        EXPECT_EQ(*b, std::optional<bool>(false));

    Item clip(Material_TYPE_VIDEO, Material_TYPE_VIDEO);
    in.selected = &clip.img;
    in.nSeekTime = 3 * S;
    s = SetOptionBtnStatus(in);
    EXPECT_EQ(s.freezeFrame, std::optional<bool>(true)); // from the play-head rule
    EXPECT_EQ(s.keyFrame, std::optional<bool>(true));
    // The same clip at the same time loses edit and freeze frame, so this flag outranks the
    // play-head rule.
    in.singleMaterialPlayer = true;
    s = SetOptionBtnStatus(in);
    EXPECT_EQ(s.edit, std::optional<bool>(false));
    EXPECT_EQ(s.freezeFrame, std::optional<bool>(false));

    Item trans(Material_TYPE_TRANS, Material_TYPE_VIDEO);
    in = {};
    in.selected = &trans.img;
    // In the table above a transition has set time enabled; the edit status takes that away but
    // keeps edit. The input was emptied first, since the single player flag would turn edit off.
    in.inEditStatus = true;
    s = SetOptionBtnStatus(in);
    EXPECT_EQ(s.setTime, std::optional<bool>(false));
    EXPECT_EQ(s.edit, std::optional<bool>(true));
}

} // namespace MenuRulesTest_cpp
