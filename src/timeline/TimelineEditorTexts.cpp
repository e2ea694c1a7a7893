// The texts of an item written for a panel that records its own undo steps (the text panel keeps
// one step per change and hands them over on OK; its Cancel drops them and puts the texts of the
// opening back), for a new text item (the texts of its style file) and for the pictures drawn of
// texts, so that the editor stays the one writer of the item's record. The text windows that stand
// in for captions are announced here too: the engine bridge alone shows and hides captions.
#include "timeline/EditAnnouncement.h"
#include "timeline/EditorItems.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"

namespace tl {

bool TimelineEditor::TakePanelTexts(TImageVideo* item, const TArrTextInfo& texts) {
    if (!onItsRow(item))
        return false;
    item->ArrTextInfo = texts; // the panel's OK marks the project changed; its Cancel does not
    // The captions take the texts' times and places, and the item's row its timing; the text room
    // draws the new pictures and hands them over (TakeTextPictures).
    noteChange(item, ChangedTexts);
    announce(item->TimeLineItem(), true);
    return true;
}

bool TimelineEditor::TakeTextPictures(const std::vector<DrawnTextPicture>& drawn) {
    bool taken = false;
    for (const DrawnTextPicture& p : drawn) {
        if (!p.item || p.textIndex < 0 || p.textIndex >= p.item->ArrTextInfo.size())
            continue;
        TTextInfo& text = p.item->ArrTextInfo[p.textIndex];
        text.strSaveImg = p.small;
        text.strSaveImg_FullScreen = p.big;
        noteChange(p.item, ChangedPictures); // an item off its row is passed over by the engine
        taken = true;
    }
    // Captions come to be where there were none. The project's length counts every text from the
    // moment it is on the timeline, picture or not, so it is not taken again: that was a walk over
    // every item for each batch of a large import's pictures.
    if (taken)
        announce(nullptr, false, false);
    return taken;
}

void TimelineEditor::TextWindowsChanged(TImageVideo* item) {
    if (!onItsRow(item))
        return;
    noteChange(item, ChangedShown);
    announce(item->TimeLineItem(), false);
}

bool TimelineEditor::TakeNewTexts(TImageVideo* item, const TArrTextInfo& texts) {
    if (!onItsRow(item))
        return false;
    item->ArrTextInfo = texts;
    return true;
}

} // namespace tl
