#pragma once
// Which editing commands are offered for what is selected: the clip context menu
// (popOption), the Split / key-frame / Freeze frame buttons for a play-head time and the
// toolbar buttons. Plain functions over the selected item and a few flags of the main
// window, so that the menus, the toolbar and the custom Edit menu share one rule set and
// tests reach it without a window.
#include "timeline/TimelineGlobals.h"

#include <optional>

class TImageVideo;

namespace tl {

// Label colours of the Split and Freeze frame texts.
inline constexpr TColor kCommandTextOn = 10263708;
inline constexpr TColor kCommandTextOff = 4473924;

struct MenuCommand {
    bool visible = true;
    bool enabled = true;
    bool checked = false;
};

// The items of popOption, as the menu is built (Freeze frame, Text to speech and Extract
// sound start hidden).
struct PopOptionState {
    MenuCommand Reback, Recover, Cut, Copy, Paste, Delete, Split2, SelectedAll, TimeLineSelectedAll,
        UnSelectedAll, Split1, Edit, Crop, Mute, SplitAudio, Scale, Mosaic, Split, FreezeFrame, TextToVoice,
        ExportPart, TimeLineMove, AudioExtract;
    PopOptionState() { FreezeFrame.visible = TextToVoice.visible = AudioExtract.visible = false; }
};

// What popOptionPopup reads besides the selected item.
struct PopOptionInput {
    const TImageVideo* selected = nullptr; // g_SelectVideoTimeLineItem
    bool hasSelection = false;             // IsHasSelectedVideoTimeLineItem
    bool canPaste = false;                 // g_ListCopy holds an item
    bool canUndo = false, canRedo = false; // btnReback, btnRecover
    bool inEditStatus = false;             // g_bIsInEditStatus
    bool projectHasItem = false;           // btnExport
    bool hasExportPart = false;            // IsHasExportPart
    bool allSelectedOffMain = false;       // AllSelectItemNotMainTimeLine
    // Toolbar states the menu copies (SetOptionBtnStatus sets them first).
    bool btnScale = false, btnSplit = false, btnFreezeFrame = false;
};

PopOptionState popOptionPopup(const PopOptionInput& in);

// Split, key-frame and Freeze frame buttons for a play-head time (µs).
struct SplitButtonsState {
    bool split = false;       // btnSplit, and the floating split button of the play head
    bool keyFrame = false;    // btnKeyFrame and btnKeyFrame_Add
    bool freezeFrame = false; // btnFreezeFrame
    TColor splitText = kCommandTextOff;
    TColor freezeFrameText = kCommandTextOff;
    bool refreshKeyFrameView = false; // KeyFrameViewManage
};
SplitButtonsState SetbtnSplitStatus(const TImageVideo* selected, int64_t nTime);

// The toolbar. A button left unset keeps the state it had.
struct OptionButtonsState {
    bool exportEnabled = false; // btnExport and popFile_CompressProject
    SplitButtonsState splitButtons;
    std::optional<bool> edit, remove, crop, scale, mosaic, freezeFrame, setTime, keyFrame, voiceToText;
};
struct OptionButtonsInput {
    const TImageVideo* selected = nullptr;
    bool projectHasItem = false;       // any row holds an item
    int64_t nSeekTime = 0;             // g_nSeekTime
    bool singleMaterialPlayer = false; // m_nPlayType 1
    bool inEditStatus = false;
};
OptionButtonsState SetOptionBtnStatus(const OptionButtonsInput& in);

} // namespace tl
