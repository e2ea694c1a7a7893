#pragma once
// Undo and redo records. A step holds, for each item it touched, the state to go back
// to: whether the item is on the timeline, its row (type and index among rows of that
// type), its place in the row's list and its records. Applying a step records the
// current state of the same items as the inverse step first, then restores.
//
// Ownership: an item is owned by its row while on the timeline, and by exactly one cell
// while it is off it (the cell that would put it back). Cells find items on the timeline
// by serial, so no step ever holds a freed item, and freeing a stack frees exactly the
// items only it could bring back.
#include "core/UIStructAndFunction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineTextInfo.h"

#include <memory>
#include <vector>

enum : int32_t {
    ACTION_TYPE_ADD = 1,
    ACTION_TYPE_DELETE = 2,
    ACTION_TYPE_EDIT = 3,
    ACTION_TYPE_SPLIT = 4,
    ACTION_TYPE_RESPLIT = 5,
    ACTION_TYPE_FREEZE = 6,
    ACTION_TYPE_REFREEZE = 7,
    ACTION_TYPE_MOVE = 8,
    ACTION_TYPE_SPLITAUDIO = 9,
    ACTION_TYPE_RESPLITAUDIO = 10,
};
// The code recorded when a step of this code is applied (1 <-> 2, 4 <-> 5, ...).
int32_t InverseActionCode(int32_t nAction);

// What hangs on a clip besides its own records: its transition and its zoom items, kept
// as values so that undo can rebuild them.
struct TTransState {
    bool bHas = false;
    TVideoItem VideoItem;
    int32_t nKind = 7;
    QString strPath, strType, strDisplay;
};
struct TScaleState {
    TVideoItem VideoItem;
    SLIDE_RECT rcMediaPos = {0, 0, 0, 0};
};

// What a full cell adds to a light one: the edit settings, texts, placement, transition
// and zoom items.
struct TActionCellSettings {
    SLIDE_RECT rcMediaPos = {0, 0, 0, 0};
    TVideoEditInfo EditInfo;
    TArrTextInfo arrTextInfo;
    TTransState Trans;
    std::vector<TScaleState> Scales;
    std::vector<KEYFRAME_DATA> KeyFrames;
    TAudioEqState Eq;
    // A text's label on its block and a subtitle's own words (empty while it shows the
    // placeholder): they follow the texts, so an undone edit takes its words off the block too.
    QString strDisplayText;
    QString strDefaultSubtitleText;
};

struct TActionCell {
    uint64_t serial = 0;      // the item
    bool bOnTimeLine = false; // restoring puts the item on the timeline (else takes it off)
    int32_t nIndex = -1;      // place in its row's list
    int32_t nLineType = -1;   // type of its row
    int32_t nLineIndex = -1;  // index of the row among the rows of that type
    TVideoItem VideoItem;
    LongBool bUse = -1;
    // Only full cells hold the settings: the many items that a main-row change only shifts
    // in time get light cells (times and place), so a step over thousands of items stays small.
    std::unique_ptr<TActionCellSettings> settings;
    std::unique_ptr<TImageVideo> owned; // the item while it is off the timeline
    bool isFull() const { return settings != nullptr; }
};

struct TActionStep {
    int32_t nAction = 0;
    int64_t nSeekTime = 0; // the play head returns here when the step is applied
    std::vector<TActionCell> arrImgVideo;
};
using TActionList = std::vector<std::unique_ptr<TActionStep>>;
