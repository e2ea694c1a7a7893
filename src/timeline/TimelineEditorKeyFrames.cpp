// The keyframes of an item as the keyframe tab and the player's frame change them: the panels
// hand over a new keyframe list, the editor writes the item's record.
#include "timeline/EditorItems.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"

namespace tl {

bool TimelineEditor::LiveEditKeyFrames(TImageVideo* item, const std::vector<KEYFRAME_DATA>& frames,
                                       int selected) {
    // The keyframes are a part of the item's live edit: the same step, the same mirror into the
    // engine (the composition's settings step, which hands the keyframes on with the base
    // rectangle, rotation and opacity in force), so that undo and Cancel treat them alike.
    if (!item)
        return false;
    TVideoEditInfo info;
    CopyVideoEditInfo(item->VideoEditInfo(), &info);
    LiveEdit with;
    with.keyFrames = &frames;
    if (!LiveEditSettings(item, info, with))
        return false;
    // A new list: the selection goes by place (the list is in time order either way).
    if (selected >= 0 && selected < item->KeyFrameItemNum())
        item->SelectedFrameKey(selected);
    return true;
}

} // namespace tl
