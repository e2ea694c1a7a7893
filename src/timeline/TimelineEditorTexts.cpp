// The texts of an item written for a panel that records its own undo steps (the text panel keeps
// one step per change and hands them over on OK; its Cancel drops them and puts the texts of the
// opening back), so that the editor stays the one writer of the item's record.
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
    // makes the captions of new pictures.
    noteChange(item, ChangedTexts);
    announce(item->TimeLineItem(), true);
    return true;
}

} // namespace tl
