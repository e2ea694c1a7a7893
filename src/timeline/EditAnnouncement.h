#pragma once
// What one finished request of the timeline editor (a verb, a live edit, an undo, a redo, a row's
// switch) changed, told once at its end to the engine bridge, which alone brings the preview in line
// with it: each changed item re-applied through the composition's own steps, the engine's timing
// re-laid for the row (or every row), and the paused picture shown again at the play-head.
//
// Who writes: only the timeline editor (TimelineEditor*.cpp) writes the item records, live edits
// included. A live edit opens one undo step at its first change and merges while the control moves:
// a clip panel's settings, speed and reverse play and a picture dragged on the player
// (LiveEditSettings, TimelineEditorLiveRetime.cpp; the clips after it move with it), the keyframe
// tab's and the player frame's keyframes (LiveEditKeyFrames, TimelineEditorKeyFrames.cpp: the panels
// hand over a new list), typed, dragged or restyled subtitles (LiveEditTexts), a clip's equalizer
// tries (LiveEdit::eq) and a transition's length slider (LiveTransDuration). The step is recorded once
// by CloseLiveStep (the panel's OK, the drag's end, or the next request) or put back by
// CancelLiveStep (the panel's Cancel, deleting the edited item). The text panel, which keeps one
// step per change, hands its windows' texts over with TakePanelTexts and its steps with
// EditStepOf/AppendSteps (TimelineEditorTexts.cpp); a new text item's texts from its style file come
// in through TakeNewTexts, pictures drawn of texts (the text room, many at once after a resize, or
// the subtitle job off the GUI thread) through TakeTextPictures (no undo step: the pictures follow
// from the texts); a text window opening or leaving an item over the player is told with
// TextWindowsChanged; a loaded project's rows come in through LoadRows and a new picture shape
// re-places every item through PlaceForNewShape (TimelineEditorProject.cpp, no undo step). The
// layering test fails on a write of an item record (texts, place, timing, edit record, equalizer,
// keyframes) outside src/timeline, but for the few files it lists (the project loader building new
// items, the library's tiles).
//
// Every request (a verb, a live edit, undo, redo, a row's show or mute switch) ends with one
// announcement; only the engine bridge answers it (EngineBridge::Announce, see EngineBridge.h), for
// live edits, OK, Cancel, undo and redo alike. While a request runs, the timeline's code notes what
// it changed on which item (noteChange); the editor takes the notes at the request's end
// (takeNotedChanges) and sends them in the announcement. GUI thread only, like the editor.
#include <cstdint>
#include <vector>

class TImageVideo;
struct TTimeLineItem;

namespace tl {

// What changed on one item (bits of ItemChanges::what).
enum ItemChange : unsigned {
    // Its edit record, picture place, keyframes or equaliser: re-applied by the settings step the
    // composition builds with.
    ChangedSettings = 1u << 0,
    // Reverse play turned on or off: the media is made again for the file it now plays (the clip's
    // zooms go onto the new media).
    ChangedMedia = 1u << 1,
    // A main-track clip's transition was set, changed in length or removed.
    ChangedTransition = 1u << 2,
    // A main-track clip's zoom items were added, removed or changed.
    ChangedZooms = 1u << 3,
    // Shown or hidden: its own switch or its row's, or (a text item) a text window over the player
    // began or stopped standing in for its captions.
    ChangedShown = 1u << 4,
    // Its sound: its volume or mute, or its row's mute.
    ChangedSound = 1u << 5,
    // A text item's texts: their captions take the texts' places, times, fades and animations.
    ChangedTexts = 1u << 6,
    // A text item's pictures were drawn (by the text room or the subtitle job): its captions are
    // made again from the pictures its texts now name.
    ChangedPictures = 1u << 7,
};

struct ItemChanges {
    TImageVideo* item = nullptr;
    unsigned what = 0; // ItemChange bits
};

struct EditAnnouncement {
    // The row whose items moved, were added or removed, or changed length; null: every row.
    TTimeLineItem* row = nullptr;
    // False when no item moved or changed length (a setting, a switch): the timing stays.
    bool retime = true;
    // The project's length may have changed though no item moved: a text's captions were made from
    // pictures it lacked, or its texts' times changed. The total is taken again; the timing of the
    // rows is not re-laid (that would cost every item of every row per batch of pictures).
    bool length = false;
    // The items changed otherwise than in time, each once, in the order first noted; an item
    // destroyed since its note is not among them.
    std::vector<ItemChanges> items;
};

// Notes a change of an item within the running request (merged with the item's earlier notes).
void noteChange(TImageVideo* item, unsigned what);
// The notes so far, handed over and forgotten; items that no longer exist are left out.
std::vector<ItemChanges> takeNotedChanges();

} // namespace tl
