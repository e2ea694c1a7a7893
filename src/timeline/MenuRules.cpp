/*
 * Turns the selected item, the row it lies on and a handful of flags into plain state records;
 * nothing is kept between calls. Each of the three public functions starts from the record's
 * defaults and returns early once the kind of item settles the answer, so within one call a later
 * assignment overrides an earlier one. SetOptionBtnStatus runs SetbtnSplitStatus first and then
 * narrows its results. popOptionPopup takes the toolbar's outcome back in as flags, so the toolbar
 * has to be worked out before the menu.
 */
#include "timeline/MenuRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

namespace tl {

namespace {

// A split needs at least this much of the item right of the play head.
constexpr int64_t kSplitTail = 50000;

void setVisible(bool v, std::initializer_list<MenuCommand*> items) {
    for (MenuCommand* c : items)
        c->visible = v;
}
void setEnabled(bool v, std::initializer_list<MenuCommand*> items) {
    for (MenuCommand* c : items)
        c->enabled = v;
}

} // namespace

// Goes from the general to the particular: flags that hold without an item, then the kind of item,
// then its row. Visible and enabled are set separately, so a command can be enabled here and still
// be hidden by the row's type.
PopOptionState popOptionPopup(const PopOptionInput& in) {
    PopOptionState s;
    s.Paste.enabled = in.canPaste;
    s.Copy.enabled = in.hasSelection;
    s.Delete.visible = s.Delete.enabled = in.hasSelection;
    s.Cut.enabled = in.hasSelection;
    s.Reback.enabled = in.canUndo;
    s.Recover.enabled = in.canRedo;

    setVisible(!in.inEditStatus,
               {&s.Split2, &s.SelectedAll, &s.TimeLineSelectedAll, &s.UnSelectedAll, &s.TimeLineMove});
    // Only a first value: TimeLineSelectedAll and TimeLineMove are set again below, depending on
    // the selected item.
    setEnabled(in.projectHasItem,
               {&s.SelectedAll, &s.TimeLineSelectedAll, &s.UnSelectedAll, &s.TimeLineMove});

    s.ExportPart.enabled = in.hasExportPart;
    s.TextToVoice.visible = s.AudioExtract.visible = false;

    const TImageVideo* item = in.selected;
    if (!item) {
        setVisible(false, {&s.Edit, &s.Crop, &s.Mosaic, &s.SplitAudio, &s.Mute, &s.FreezeFrame, &s.Scale,
                           &s.Split1});
        // Without a selected item SelectedAll and UnSelectedAll still follow projectHasItem; these
        // three go off even when the project holds items.
        setEnabled(false, {&s.Split, &s.TimeLineSelectedAll, &s.TimeLineMove});
        return s;
    }
    // Replaces the projectHasItem value from above: one selected item on the main row is enough to
    // rule the move out.
    s.TimeLineMove.enabled = in.allSelectedOffMain;
    s.Split1.visible = true;

    const int kind = item->MaterialType();
    // These two kinds are settled before the row is looked at. Only Delete and Edit stay on offer
    // of the clip commands, and a scale item also loses Paste, Reback and Recover, whatever
    // canPaste, canUndo and canRedo say.
    if (kind == Material_TYPE_TRANS || kind == Material_TYPE_SCALE) {
        setVisible(true, {&s.Delete, &s.Edit});
        setVisible(false, {&s.Crop, &s.Mosaic, &s.FreezeFrame, &s.SplitAudio, &s.Mute, &s.Scale});
        setEnabled(false, {&s.Split, &s.ExportPart, &s.Copy, &s.Cut});
        if (kind == Material_TYPE_SCALE)
            setEnabled(false, {&s.Paste, &s.Reback, &s.Recover, &s.Mute, &s.SplitAudio});
        return s;
    }

    setEnabled(true, {&s.Delete, &s.Edit, &s.Crop, &s.Mosaic});
    s.Scale.enabled = in.btnScale;
    s.FreezeFrame.visible = true;
    const PTimeLineItem row = item->TimeLineItem();
    if (!row) {
        // An item off the timeline cannot be split or frozen: nothing keeps a state from
        // an earlier opening of the menu.
        setEnabled(false, {&s.Split, &s.FreezeFrame});
        return s;
    }
    s.Split.enabled = in.btnSplit;
    s.FreezeFrame.enabled = in.btnFreezeFrame;
    // Chosen by the item's own kind, not the row's type. The switch below does not touch these
    // two, so they survive it.
    if (kind == Material_TYPE_TEXT)
        s.TextToVoice.visible = true;
    if (kind == Material_TYPE_MUSIC)
        s.AudioExtract.visible = true;

    // Everything the row decides is hidden first, so each case names just what it shows and a row
    // type without a case cannot inherit a command.
    setVisible(false,
               {&s.Delete, &s.Edit, &s.Crop, &s.Mosaic, &s.FreezeFrame, &s.SplitAudio, &s.Mute, &s.Scale});
    switch (row->nType) {
    case Material_TYPE_VIDEO:
        setVisible(
            true, {&s.Delete, &s.Edit, &s.Crop, &s.Mosaic, &s.FreezeFrame, &s.SplitAudio, &s.Mute, &s.Scale});
        break;
    case Material_TYPE_TEXT:
    case Material_TYPE_TEXT_AUDIO:
    case Material_TYPE_MUSIC:
    case Material_TYPE_RECORDAUDIO:
        setVisible(true, {&s.Delete, &s.Edit});
        break;
    case Material_TYPE_PICTUREINVIDEO:
        setVisible(true, {&s.Delete, &s.Edit, &s.SplitAudio, &s.Mute});
        // An animation clip on this row can be cropped, a video clip cannot. Mosaic, FreezeFrame
        // and Scale stay hidden for both.
        s.Crop.visible = kind == Material_TYPE_ANIMATION;
        break;
    default: // filter, overlay, transition rows and any other
        s.Delete.visible = true;
        break;
    }

    // A clip whose sound was split off counts as silent even if its file has an audio track. With
    // sound present, a muted row disables Mute but leaves SplitAudio enabled, and the check mark
    // still shows the clip's own bMute.
    const bool noOwnSound = item->VideoEditInfo()->bSplitAudio || !item->AddVideoInfo.bHasAudioTrack;
    s.Mute.checked = item->VideoEditInfo()->bMute;
    if (noOwnSound) {
        setEnabled(false, {&s.Mute, &s.SplitAudio});
    } else {
        s.Mute.enabled = !row->bMute;
        s.SplitAudio.enabled = true;
    }
    return s;
}

SplitButtonsState SetbtnSplitStatus(const TImageVideo* item, int64_t nTime) {
    SplitButtonsState s;
    if (!item || item->MaterialType() == Material_TYPE_TRANS || item->MaterialType() == Material_TYPE_SCALE ||
        item->IsSubtitle())
        return s;
    const TVideoItem& v = item->VideoItemInfo();
    const int kind = item->MaterialType();
    // Set for every item that gets this far, even when the play head lies outside it and no button
    // is enabled.
    s.refreshKeyFrameView = true;
    // Both bounds are exclusive. An item from 0 to 1000000 can be split from 1 to 949999; one of
    // 50000 or shorter can never be split. The key-frame button shares this range, so it is off at
    // the item's very start too.
    if (v.nStartTimeLine < nTime && nTime < v.nEndTimeLine - kSplitTail) {
        s.split = true;
        s.splitText = kCommandTextOn;
        s.keyFrame = kind == Material_TYPE_VIDEO || kind == Material_TYPE_ANIMATION;
    }
    // Unlike the split, both ends count here, and stills (bImage) are left out.
    s.freezeFrame =
        v.nStartTimeLine <= nTime && nTime <= v.nEndTimeLine && kind == Material_TYPE_VIDEO && !v.bImage;
    s.freezeFrameText = s.freezeFrame ? kCommandTextOn : kCommandTextOff;
    return s;
}

OptionButtonsState SetOptionBtnStatus(const OptionButtonsInput& in) {
    OptionButtonsState s;
    s.exportEnabled = in.projectHasItem;
    s.splitButtons = SetbtnSplitStatus(in.selected, in.nSeekTime);
    s.freezeFrame = s.splitButtons.freezeFrame;
    s.keyFrame = s.splitButtons.keyFrame;
    const TImageVideo* item = in.selected;
    if (!item || in.singleMaterialPlayer) {
        // Clears the copies in s only; splitButtons keeps what SetbtnSplitStatus found.
        s.edit = s.remove = s.crop = s.scale = s.mosaic = s.freezeFrame = s.setTime = s.voiceToText =
            s.keyFrame = false;
        return s;
    }
    // Leaves freezeFrame, keyFrame and voiceToText alone; voiceToText therefore stays unset
    // whenever an item is handled below.
    auto set = [&s](bool edit, bool remove, bool crop, bool scale, bool mosaic, bool setTime) {
        s.edit = edit, s.remove = remove, s.crop = crop, s.scale = scale, s.mosaic = mosaic,
        s.setTime = setTime;
    };
    const int kind = item->MaterialType();
    const PTimeLineItem row = item->TimeLineItem();
    switch (kind) {
    case Material_TYPE_MUSIC:
    case Material_TYPE_RECORDAUDIO:
    case Material_TYPE_SCALE:
    case Material_TYPE_TEXT:
        set(true, true, false, false, false, true);
        s.keyFrame = false;
        return s;
    case Material_TYPE_TRANS:
        set(true, true, false, false, false, !in.inEditStatus);
        s.keyFrame = false;
        return s;
    case Material_TYPE_VIDEO:
    case Material_TYPE_ANIMATION:
        // A clip without a row takes the common ending below: edit, remove and setTime on, the
        // rest of the group off, freezeFrame and keyFrame cleared.
        if (!row)
            break;
        // freezeFrame and keyFrame keep the values from SetbtnSplitStatus in all of these
        // branches.
        if (row->nType == Material_TYPE_VIDEO)
            set(true, true, true, true, true, true);
        else if (row->nType == Material_TYPE_PICTUREINVIDEO)
            set(true, true, true, false, true, true);
        else if (row->nType == Material_TYPE_ANIMATION)
            set(true, true, true, false, false, true);
        // any other row: every button keeps its state
        return s;
    default:
        break;
    }
    set(true, true, false, false, false, true);
    s.freezeFrame = s.keyFrame = false;
    return s;
}

} // namespace tl
