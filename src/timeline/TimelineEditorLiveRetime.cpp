// Live edits of an open edit panel or of the player's frame: the item's settings, picture place,
// keyframes and timing written within the open live step and mirrored at once; a new length keeps
// the main row packed and the items on the clips after it with them. Recorded once, when the step
// closes (the panel's OK), or put back once (its Cancel).
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TrackSwitches.h"

#include <cmath>

namespace tl {

namespace {

bool sameTiming(const TVideoItem& a, const TVideoItem& b) {
    return a.nStartTimeLine == b.nStartTimeLine && a.nEndTimeLine == b.nEndTimeLine &&
           a.nStartCutTime == b.nStartCutTime && a.nEndCutTime == b.nEndCutTime;
}

} // namespace

bool TimelineEditor::LiveEditSettings(TImageVideo* item, const TVideoEditInfo& info, const LiveEdit& with) {
    if (!onItsRow(item))
        return false;
    PTimeLineItem row = item->TimeLineItem();
    const bool main = row->nType == Material_TYPE_VIDEO;
    const bool retimed = with.timing && !sameTiming(*with.timing, item->VideoItemInfo());
    const bool newLength =
        retimed && with.timing->nEndTimeLine - with.timing->nStartTimeLine != item->Duration();
    if (newLength && row->bLock)
        return false;
    liveTouch(item);
    // The places the main row and the items over it had before the step's first new length: each
    // new length is laid out from them, so that dragging back and forth leaves no drift.
    if (newLength && main && m_live.serial != item->Serial()) {
        const int index = int(row->lstItem->indexOf(item));
        Transaction places(*this, ACTION_TYPE_EDIT);
        places.touchMainRow(index + 1);
        m_live = {};
        m_live.serial = item->Serial();
        m_live.followers = collectMainFollowers(places, index);
        for (int i = index + 1; i < row->lstItem->size(); ++i) {
            TImageVideo* clip = row->lstItem->at(i);
            m_live.before.insert(clip->Serial(), {startOf(clip), endOf(clip)});
        }
        for (const auto& [serial, f] : m_live.followers)
            for (TImageVideo* i : f.items)
                m_live.before.insert(i->Serial(), {startOf(i), endOf(i)});
        // What the step does not hold yet goes in as it is now, before anything moves (whole, as
        // a later live edit of it in the same step may change its settings too).
        if (std::unique_ptr<TActionStep> taken = places.take())
            for (const TActionCell& c : taken->arrImgVideo)
                if (TImageVideo* i = TImageVideo::FindBySerial(c.serial))
                    liveTouch(i);
    }
    const bool reverseTurned = (info.bReversePlay != 0) != (item->VideoEditInfo()->bReversePlay != 0);
    const double oldSpeed = speedOf(item);
    item->SetVideoEditInfo(&info);
    if (with.rc)
        item->SetrcMediaPos(*with.rc);
    if (with.keyFrames)
        item->SetKeyFrames(*with.keyFrames);
    if (with.eq)
        item->SetAudioEq(*with.eq);
    // The keyframes keep their place in the source: their times on the timeline follow the speed.
    if (speedOf(item) != oldSpeed)
        for (KEYFRAME_DATA* k : item->m_KeyMainDataList)
            k->FrameParam.TDateTime = int64_t(std::trunc(double(k->TStartDateTime) / speedOf(item)));
    if (retimed) {
        if (main && m_live.serial == item->Serial())
            for (auto it = m_live.before.cbegin(); it != m_live.before.cend(); ++it)
                if (TImageVideo* i = TImageVideo::FindBySerial(it.key()))
                    setTimes(i, it.value().first, it.value().second);
        item->RefreshVideoInfo(*with.timing);
        if (main && m_live.serial == item->Serial()) {
            repackMain();
            followMainClips(m_live.followers, {});
        }
    }
    // The media is made again only when reverse play turns on or off.
    noteChange(item, ChangedSettings | (reverseTurned ? ChangedMedia : 0u));
    item->ReDraw();
    if (retimed) {
        finish(main ? nullptr : row); // the timing of every row, the total time and the view
    } else {
        TimelineHost* host = TimelineHost::instance();
        host->SetProjectChanged();
        host->SetUndoRedoState(CanUndo(), CanRedo());
        announce(row, false);
    }
    return true;
}

} // namespace tl
