#include "clipedit/ClipVideoActions.h"

#include "clipedit/ClipEditSession.h"
#include "clipedit/ClipVideoRules.h"
#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/Keyframes.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"

#include <QFile>
#include <cmath>

namespace ce {
namespace {

// allRows: items of other rows moved with the item too.
void refresh(TImageVideo* item, bool retime, bool allRows = false) {
    tl::CompositionPort* composition = tl::composition();
    if (!composition || !item)
        return;
    composition->RefreshScene(item, false);
    if (retime)
        composition->UpdateAllSceneTimeline(nullptr, allRows ? nullptr : item->TimeLineItem(), true, true);
}

// Pauses a playing preview for the lifetime of the guard and plays it again afterwards.
class PausedPreview {
public:
    PausedPreview() {
        m_transport = tl::transport();
        m_wasPlaying = m_transport && m_transport->IsPreviewPlaying();
        if (m_wasPlaying)
            m_transport->PauseMaterial(true, true);
    }
    ~PausedPreview() {
        if (m_wasPlaying && m_resume)
            m_transport->PlayMaterial();
    }
    void keepPaused() { m_resume = false; }

private:
    tl::TransportPort* m_transport = nullptr;
    bool m_wasPlaying = false;
    bool m_resume = true;
};

} // namespace

void PushPanelToItem(ClipEditSession& session) {
    TImageVideo* item = session.item();
    if (!item)
        return;
    StorePanelValues(session.values(), item->VideoEditInfo());
    refresh(item, false);
}

bool RefreshTimeLineWhenChangeSpeed(ClipEditSession& session, int position) {
    TImageVideo* item = session.item();
    if (!item)
        return false;
    PausedPreview paused;
    position = std::max(1, position);
    const double speed = position / 10.0;
    const TVideoItem& v = item->VideoItemInfo();
    const int rowType = session.rowType();
    // The source length the clip plays; an animation on its track keeps its length relative to
    // the speed it had when the panel opened.
    int64_t L = v.nEndCutTime - v.nStartCutTime;
    if (item->MaterialType() == Material_TYPE_ANIMATION && rowType == Material_TYPE_ANIMATION) {
        const TVideoItem& b = item->BackVideoItem();
        L = std::llround(double(b.nEndTimeLine - b.nStartTimeLine) * item->FBackVideoEditInfo.fSpeed);
    }
    if (L <= 0)
        return false;
    const int64_t N = SpeedRetimedLength(L, position);
    tl::TimelineEditor* editor = session.editor();
    if (editor)
        editor->BeginLiveRetime(item);
    TVideoItem retimed = v;
    retimed.nEndTimeLine = retimed.nStartTimeLine + N;
    item->RefreshVideoInfo(retimed);
    session.values()[Member::Speed] = position;
    item->VideoEditInfo()->fSpeed = speed;
    if (editor) // the clips after it and the items on them follow now, recorded only at OK
        editor->LiveRetime(item);
    for (KEYFRAME_DATA* k : item->m_KeyMainDataList)
        k->FrameParam.TDateTime = int64_t(std::trunc(double(k->TStartDateTime) / speed));
    StorePanelValues(session.values(), item->VideoEditInfo());
    refresh(item, true, editor != nullptr);
    item->ReDraw();
    if (TimelineHost* host = TimelineHost::instance())
        host->DisplayVideoItemImage(0, true);
    // The play-head stays inside the project and is pulled into the clip when it lay before it.
    if (g_nSeekTime > g_nTotalTime)
        g_nSeekTime = g_nTotalTime;
    if (g_nSeekTime < item->VideoItemInfo().nStartTimeLine)
        g_nSeekTime = item->VideoItemInfo().nStartTimeLine;
    if (tl::TransportPort* transport = tl::transport())
        transport->SeekToTime(false, g_nSeekTime);
    return true;
}

bool SetReversePlay(ClipEditSession& session, bool on, const ReverseSupport& support) {
    TImageVideo* item = session.item();
    if (!item)
        return false;
    PausedPreview paused;
    TVideoEditInfo* e = item->VideoEditInfo();
    StorePanelValues(session.values(), e); // the record holds every panel value
    const bool was = e->bReversePlay != 0;
    if (on && !was) {
        const QString P = item->strMaterialPath();
        QString R = support.tileReversePath ? support.tileReversePath(P) : QString();
        if (R.isEmpty() || !QFile::exists(R))
            R = e->strReverseFile;
        if (R.isEmpty() || !QFile::exists(R)) {
            R = ReverseCopyPath(P);
            const int ret = support.convert ? support.convert(P, R) : 0;
            if (ret != 1 && QFile::exists(R))
                QFile::remove(R);
        }
        if (R.isEmpty() || !QFile::exists(R)) {
            // No copy: reverse play stays off and playback stays paused.
            paused.keepPaused();
            session.values().reversePlay = false;
            return false;
        }
        e->bReversePlay = kTrue;
        e->strReverseFile = R;
        if (support.rememberTile)
            support.rememberTile(P, R);
    } else if (!on && was) {
        e->bReversePlay = 0;
    } else {
        session.values().reversePlay = was;
        return was;
    }
    session.values().reversePlay = on;
    // The clip shows the same part of its story: the cut range mirrored in the source.
    TVideoItem v = item->VideoItemInfo();
    const int64_t total = v.nTotalTime > 0 ? v.nTotalTime : item->AddVideoInfo.nTotalTime;
    int64_t start = v.nStartCutTime, end = v.nEndCutTime;
    MirrorCutRange(start, end, total);
    v.nStartCutTime = e->nCutStartTime = start;
    v.nEndCutTime = e->nCutEndTime = end;
    item->RefreshVideoInfo(v);
    session.markChanged();
    if (tl::CompositionPort* composition = tl::composition()) {
        composition->RecreateMedia(item);
        composition->RefreshScene(item, false);
        composition->UpdateAllSceneTimeline(nullptr, item->TimeLineItem(), true, true);
    }
    return on;
}

void SetClipFlip(ClipEditSession& session, bool bHFlip, bool bVFlip) {
    TImageVideo* item = session.item();
    if (!item)
        return;
    PausedPreview paused;
    item->VideoEditInfo()->bHFlip = bHFlip ? kTrue : 0;
    item->VideoEditInfo()->bVFlip = bVFlip ? kTrue : 0;
    session.markChanged();
    PushPanelToItem(session);
}

void SetClipBackground(ClipEditSession& session, int nBkType, int nBkColor, const QString& strBKImage) {
    TImageVideo* item = session.item();
    if (!item)
        return;
    PausedPreview paused;
    TVideoEditInfo* e = item->VideoEditInfo();
    e->nBkType = nBkType;
    e->nBkColor = nBkType == 0 ? nBkColor : 0;
    e->strBKImage = nBkType == 2 ? strBKImage : QString();
    session.markChanged();
    PushPanelToItem(session);
}

} // namespace ce
