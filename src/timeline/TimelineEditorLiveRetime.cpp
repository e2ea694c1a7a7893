// Live edits of an open edit panel: the main row kept packed while a clip's speed is dragged,
// and the panel's settings written and mirrored while a control moves; unrecorded until its OK.
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"

namespace tl {

namespace {

int mainIndex(PTimeLineItem main, TImageVideo* item) {
    if (!item || !main || !main->lstItem || main->bLock || item->TimeLineItem() != main)
        return -1;
    return int(main->lstItem->indexOf(item));
}

} // namespace

void TimelineEditor::BeginLiveRetime(TImageVideo* item) {
    PTimeLineItem main = mainRow();
    const int index = mainIndex(main, item);
    if (index < 0 || m_live.serial == item->Serial())
        return;
    EndLiveRetime();
    // The places before the first change: the clips after the dragged one and the items that
    // start on it (they stretch with it) or on one of the clips after it.
    Transaction unrecorded(*this, ACTION_TYPE_EDIT);
    m_live.serial = item->Serial();
    m_live.followers = collectMainFollowers(unrecorded, index);
    for (int i = index + 1; i < main->lstItem->size(); ++i) {
        TImageVideo* clip = main->lstItem->at(i);
        m_live.before.insert(clip->Serial(), {startOf(clip), endOf(clip)});
    }
    for (const auto& [serial, f] : m_live.followers)
        for (TImageVideo* i : f.items)
            m_live.before.insert(i->Serial(), {startOf(i), endOf(i)});
}

void TimelineEditor::LiveRetime(TImageVideo* item) {
    if (mainIndex(mainRow(), item) < 0 || m_live.serial != item->Serial())
        return;
    // From the first places again, so that each step is the change from the first one.
    for (auto it = m_live.before.cbegin(); it != m_live.before.cend(); ++it)
        if (TImageVideo* i = TImageVideo::FindBySerial(it.key()))
            setTimes(i, it.value().first, it.value().second);
    repackMain();
    followMainClips(m_live.followers, {});
    m_rows.ReposeTimeLineItem();
}

void TimelineEditor::EndLiveRetime() {
    if (m_live.serial == 0)
        return;
    const bool moved = !m_live.before.isEmpty();
    for (auto it = m_live.before.cbegin(); it != m_live.before.cend(); ++it)
        if (TImageVideo* i = TImageVideo::FindBySerial(it.key()))
            setTimes(i, it.value().first, it.value().second);
    m_live = {};
    if (!moved)
        return;
    m_rows.ReposeTimeLineItem();
    if (tl::CompositionPort* e = tl::composition())
        e->UpdateAllSceneTimeline(nullptr, nullptr, false, true);
}

bool TimelineEditor::LiveEditSettings(TImageVideo* item, const TVideoEditInfo& info, const SLIDE_RECT* rc) {
    if (!onItsRow(item))
        return false;
    item->SetVideoEditInfo(&info);
    if (rc)
        item->SetrcMediaPos(*rc);
    if (CompositionPort* e = composition())
        e->RefreshScene(item, false);
    return true;
}

} // namespace tl
