// Deleting items: all of them leave in one undo step that owns them until it is dropped;
// the main row closes up and the items that followed its clips come along.
#include "core/Log.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"

#include <algorithm>
#include <climits>

namespace tl {

bool TimelineEditor::DeleteItems(const QList<TImageVideo*>& items) {
    QList<TImageVideo*> doomed, children;
    bool mainTouched = false;
    for (TImageVideo* i : items) {
        if (!i || doomed.contains(i) || children.contains(i))
            continue;
        if (TImageVideo* clip = i->HangsOn()) {
            if (clip->TimeLineItem() && onRowList(clip->TimeLineItem(), clip) && !clip->TimeLineItem()->bLock)
                children << i;
            continue;
        }
        if (!i->TimeLineItem() || !m_rows.IsTimeLineExists(i->TimeLineItem()) ||
            !onRowList(i->TimeLineItem(), i) || i->TimeLineItem()->bLock)
            continue;
        doomed << i;
        mainTouched |= i->TimeLineItem()->nType == Material_TYPE_VIDEO;
    }
    // A transition or zoom item of a deleted clip leaves with it.
    children.removeIf([&](TImageVideo* c) { return doomed.contains(c->HangsOn()); });
    if (doomed.isEmpty() && children.isEmpty())
        return false;
    // An item deleted while its live edit is open (its panel, a drag on the player) goes as it was
    // before that edit: the edit is put back unrecorded, so that undo brings the item back unedited.
    for (TImageVideo* i : doomed)
        if (LiveStepHolds(i)) {
            CancelLiveStep();
            break;
        }
    Transaction txn(*this, ACTION_TYPE_DELETE);
    // The clips' full cells, taken first, keep what hung on them.
    for (TImageVideo* c : children)
        txn.touch(c->HangsOn());
    for (TImageVideo* c : children)
        detachChild(c);
    Followers followers;
    if (mainTouched) {
        int from = INT_MAX;
        for (TImageVideo* i : doomed)
            if (i->TimeLineItem()->nType == Material_TYPE_VIDEO)
                from = std::min(from, int(i->TimeLineItem()->lstItem->indexOf(i)));
        txn.touchMainRow(from);
        followers = collectMainFollowers(txn, from);
    }
    // All engine removals first, then one re-timing of the rows.
    for (TImageVideo* i : doomed)
        txn.touch(i);
    for (TImageVideo* i : doomed)
        txn.keep(takeOff(i));
    if (mainTouched) {
        repackMain();
        QSet<const TImageVideo*> gone;
        for (TImageVideo* i : doomed)
            gone.insert(i);
        followMainClips(followers, gone);
    }
    removeEmptyRows();
    txn.commit();
    finish(nullptr);
    return true;
}

void TimelineEditor::detachChild(TImageVideo* child) {
    TImageVideo* clip = child->HangsOn();
    if (child->MaterialType() == Material_TYPE_TRANS) {
        const std::unique_ptr<TImageVideo> gone = clip->RemoveTrans();
        clip->RefreshTransTimeLine(); // the clip's scene loses its transition too
    } else {
        const std::unique_ptr<TImageVideo> gone = clip->DeleteScale(child);
        clip->RefreshScalePos();
    }
}

} // namespace tl
