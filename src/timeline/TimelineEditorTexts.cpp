// The texts of an item written for a panel that records its own undo steps (the text panel keeps
// one step per change and hands them over on OK; its Cancel drops them and puts the texts of the
// opening back), for a new text item (the texts of its style file) and for the picture job (the
// pictures drawn off the GUI thread), so that the editor stays the one writer of the item's record.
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

bool TimelineEditor::TakeTextPictures(TImageVideo* item, int textIndex, const QString& small,
                                      const QString& big) {
    if (!item || textIndex < 0 || textIndex >= item->ArrTextInfo.size())
        return false;
    TTextInfo& text = item->ArrTextInfo[textIndex];
    text.strSaveImg = small;
    text.strSaveImg_FullScreen = big;
    return true;
}

bool TimelineEditor::TakeNewTexts(TImageVideo* item, const TArrTextInfo& texts) {
    if (!onItsRow(item))
        return false;
    item->ArrTextInfo = texts;
    return true;
}

} // namespace tl
