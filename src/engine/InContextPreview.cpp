/*
 * Plays a library material on the project's own timeline by means of one temporary item.
 * SetInContextPreviewRange works out the range, has the editor build the item, stores the range
 * and the return time, then seeks and plays; RemoveInContextPreviewItem undoes this. In between,
 * g_bPreviewInTimeLine gates the bridge's play-head and finish signals, which PlayHeadMoved and
 * StopInRange answer by pausing and going back to the range's start. The shared g_nSeekTime is
 * moved during set-up and put back when the item is removed.
 */
#include "engine/InContextPreview.h"

#include "core/Log.h"
#include "engine/EngineBridge.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

namespace eb {

namespace {

PTimeLineItem mainTrack(const QList<TTimeLineItem*>& rows) {
    for (PTimeLineItem row : rows)
        if (row->nType == Material_TYPE_VIDEO)
            return row;
    return nullptr;
}

// Keeps the project-changed flag as it was across engine work of the preview.
class ChangedGuard {
public:
    // The destructor writes the flag back on every way out of the calling function, early returns
    // included. The preview is held by reference and has to outlive the guard.
    explicit ChangedGuard(const InContextPreview& p) : m_p(p) {
        if (m_p.projectChanged)
            m_bWas = m_p.projectChanged();
    }
    ~ChangedGuard() {
        if (m_p.setProjectChanged)
            m_p.setProjectChanged(m_bWas);
    }

private:
    const InContextPreview& m_p;
    bool m_bWas = false;
};

} // namespace

InContextPreview::InContextPreview(EngineBridge& bridge, tl::TimelineEditor& editor, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_editor(editor) {
    m_bridge.SetInContext(this);
    connect(&m_bridge, &EngineBridge::playHeadMoved, this, [this](qint64 t) { PlayHeadMoved(t); });
    // A range that ends with the project ends with the preview's own finish.
    connect(&m_bridge, &EngineBridge::playFinished, this, [this] {
        if (g_bPreviewInTimeLine)
            StopInRange();
    });
    // The bridge is the receiver, so the connection ends with whichever object goes first. The
    // address is only compared, which leaves a preview registered later in place.
    connect(this, &QObject::destroyed, &m_bridge, [b = &m_bridge, self = this] {
        if (b->InContextObject() == self)
            b->SetInContext(nullptr);
    });
}

// The spans are gathered in the row's own order, so the index found in them also picks the clip; a
// negative index gives null.
TImageVideo* InContextPreview::FindMainTrackClipAtTime(int64_t t) const {
    PTimeLineItem row = mainTrack(m_bridge.Rows());
    if (!row || !row->lstItem)
        return nullptr;
    QList<ClipSpan> spans;
    for (const TImageVideo* c : *row->lstItem)
        spans.append({c->VideoItemInfo().nStartTimeLine, c->VideoItemInfo().nEndTimeLine});
    const int i = MainTrackClipIndexAt(spans, t);
    return i >= 0 ? row->lstItem->at(i) : nullptr;
}

bool InContextPreview::SetInContextPreviewRange(const tl::MaterialTile& tile) {
    if (!InContextApplies(tile.FnType, false, g_nTotalTime) || !m_bridge.VirtualVideo())
        return false;
    ChangedGuard keep(*this);
    // Taken before g_nSeekTime is overwritten: a failed build restores it here, a successful one
    // hands it to the removal.
    const int64_t returnTime = g_nSeekTime;
    int64_t clipEnd = -1;
    TImageVideo* clip = nullptr;
    if (tile.FnType == Material_TYPE_TRANS) {
        clip = FindMainTrackClipAtTime(g_nSeekTime);
        if (!clip)
            return false;
        clipEnd = clip->VideoItemInfo().nEndTimeLine;
    }
    const InContextRange r =
        InContextRangeFor(tile.FnType, g_nSeekTime, g_nTotalTime, tile.FAddVideoInfo.nTotalTime, clipEnd);
    if (!r.ok)
        return false;
    // The item is built at the play-head; a transition goes on the clip found above.
    g_nSeekTime = clip ? clip->VideoItemInfo().nStartTimeLine : r.start;
    TImageVideo* item = m_editor.AddPreviewMaterialToTimeLine(&tile, r.start);
    if (!item) {
        g_nSeekTime = returnTime;
        return false;
    }
    if (item->TimeLineItem() && item->TimeLineItem()->nType == Material_TYPE_ANIMATION &&
        m_bridge.Handles().Scene(item)) {
        // Above every picture-in-picture and animation row of the project.
        int level = 0;
        // Each such row adds one: two picture-in-picture rows and one animation row give level 3.
        for (PTimeLineItem row : m_bridge.Rows())
            if (row->nType == Material_TYPE_PICTUREINVIDEO || row->nType == Material_TYPE_ANIMATION)
                ++level;
        ::rdVESetPIPSceneLevel(m_bridge.VirtualVideo(), m_bridge.Handles().Scene(item), level);
    }
    // The range and the flag are in place before playback starts, because PlayHeadMoved ignores
    // positions while the flag is off and compares them with the stored end.
    g_nPreviewReturnTime = returnTime;
    g_nPreviewStartTime = r.start;
    g_nPreviewEndTime = r.end;
    g_bPreviewInTimeLine = true;
    m_bridge.SetPlayType(1);
    m_bridge.SeekToTime(true, r.start);
    if (moveTimelineCursor)
        moveTimelineCursor(r.start);
    emit rangeChanged(r.start, r.end);
    if (m_bridge.PlayStatus() != PLAY_STATUS_PLAYING)
        m_bridge.PlayMaterial();
    return true;
}

bool InContextPreview::RemoveInContextPreviewItem() {
    TImageVideo* item = m_editor.PreviewMaterial();
    // With no item left, only the flag and the shown range are cleared; the play-head is not
    // moved, and the call still counts as a success.
    if (!item) {
        if (g_bPreviewInTimeLine) {
            g_bPreviewInTimeLine = false;
            emit rangeChanged(0, 0);
        }
        return true;
    }
    ChangedGuard keep(*this);
    if (m_bridge.PlayStatus() == PLAY_STATUS_PLAYING)
        m_bridge.PauseMaterial(true, true);
    const int kind = item->MaterialType();
    if (kind == Material_TYPE_TRANS) {
        // The clip gets its own transition (or none) back.
        if (TImageVideo* parent = item->imgTransParent())
            m_bridge.AddTrans(parent);
    } else if (m_bridge.VirtualVideo()) {
        m_bridge.RemoveScene(item, false);
        if (m_bridge.HasScene(item)) {
            // The engine kept the object: the item, the flag and the play-head stay for a retry.
            WriteLog(QStringLiteral("RemoveInContextPreviewItem: the engine kept the preview item"));
            return false;
        }
    }
    // Every kind goes, also those that made no engine object.
    m_editor.ForgetPreviewMaterial();
    g_bPreviewInTimeLine = false;
    g_nSeekTime = g_nPreviewReturnTime;
    m_bridge.PreviewSeek(g_nSeekTime);
    if (moveTimelineCursor)
        moveTimelineCursor(g_nSeekTime);
    m_bridge.SetbtnPlaySlipPos(g_nSeekTime);
    m_bridge.RefreshPreview();
    emit rangeChanged(0, 0);
    return true;
}

// Only a playing preview that has reached the end is turned back: for a range of 2000 to 5000,
// 4999 is let through and 5000 pauses and returns to 2000.
void InContextPreview::PlayHeadMoved(int64_t t) {
    if (!g_bPreviewInTimeLine || m_bridge.PlayStatus() != PLAY_STATUS_PLAYING || t < g_nPreviewEndTime)
        return;
    m_bridge.PauseMaterial(true, true);
    m_bridge.SeekToTime(true, g_nPreviewStartTime);
    if (moveTimelineCursor)
        moveTimelineCursor(g_nPreviewStartTime);
    m_bridge.SetbtnPlaySlipPos(g_nPreviewStartTime);
}

// Unlike PlayHeadMoved this does not test the position, so it also works from a paused preview.
// The item and the range stay set up for another play.
void InContextPreview::StopInRange() {
    if (!g_bPreviewInTimeLine)
        return;
    if (m_bridge.PlayStatus() == PLAY_STATUS_PLAYING)
        m_bridge.PauseMaterial(true, true);
    m_bridge.SeekToTime(true, g_nPreviewStartTime);
    if (moveTimelineCursor)
        moveTimelineCursor(g_nPreviewStartTime);
    m_bridge.SetbtnPlaySlipPos(g_nPreviewStartTime);
}

} // namespace eb
