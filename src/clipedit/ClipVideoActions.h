#pragma once
// What the Video and Audio pages' own controls do to the edited item while the panel is open:
// the item's record takes the value at once through the timeline editor's live step, whose
// engine mirror shows it now as an export makes it later. OK records the live step as one undo
// step; Cancel puts it back.
#include <QString>
#include <functional>

class TImageVideo;

namespace ce {

class ClipEditSession;

// The panel's values into the edited item's record (mirrored into the engine).
void PushPanelToItem(ClipEditSession& session);

// RefreshTimeLineWhenChangeSpeed: the item re-timed for a speed position (speed = position / 10):
// its length becomes the source length / speed, its keyframes' times follow, the clips after it
// on the main track move with it, and the play-head is kept inside the project and the clip.
// False without an item, or when its row could not take the new length (locked).
bool RefreshTimeLineWhenChangeSpeed(ClipEditSession& session, int position);

// Where reverse play finds and makes reversed copies. Missing functions are skipped.
struct ReverseSupport {
    // The reversed copy a library tile of the material remembers ("" when none).
    std::function<QString(const QString& materialPath)> tileReversePath;
    // Tells the tile of the material about a new reversed copy.
    std::function<void(const QString& materialPath, const QString& reversedPath)> rememberTile;
    // Makes the copy (the modal progress window); 1 when it was written.
    std::function<int(const QString& source, const QString& output)> convert;
};

// btnReversePlayClick: turns reverse play on (reusing or making the reversed copy) or off; the
// cut range is mirrored in the source and the media made again from the file now in use. Returns
// the reverse state afterwards: turning on stays off when no copy could be had.
bool SetReversePlay(ClipEditSession& session, bool on, const ReverseSupport& support);

// The item's flips (btnHFlipClick); they are stored with the record and sent at once.
void SetClipFlip(ClipEditSession& session, bool bHFlip, bool bVFlip);

// The item's background: 0 colour (TColor), 1 blurred copy, 2 picture file.
void SetClipBackground(ClipEditSession& session, int nBkType, int nBkColor, const QString& strBKImage);

} // namespace ce
