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
    session.liveEdit();
}

bool RefreshTimeLineWhenChangeSpeed(ClipEditSession& session, int position) {
    TImageVideo* item = session.item();
    if (!item)
        return false;
    PausedPreview paused;
    position = std::max(1, position);
    const TVideoItem& v = item->VideoItemInfo();
    const int rowType = session.rowType();
    // The source length the clip plays; an animation on its track keeps its length relative to
    // the speed it had when the panel opened.
    int64_t L = v.nEndCutTime - v.nStartCutTime;
    if (item->MaterialType() == Material_TYPE_ANIMATION && rowType == Material_TYPE_ANIMATION) {
        const TVideoItem& b = session.timingAtOpen();
        L = std::llround(double(b.nEndTimeLine - b.nStartTimeLine) * session.speedAtOpen());
    }
    if (L <= 0)
        return false;
    TVideoItem retimed = v;
    retimed.nEndTimeLine = retimed.nStartTimeLine + SpeedRetimedLength(L, position);
    const int before = session.values()[Member::Speed];
    session.values()[Member::Speed] = position;
    // The clips after it and the items on them follow now, within the panel's one undo step.
    if (!session.liveEdit({}, &retimed)) {
        session.values()[Member::Speed] = before;
        return false;
    }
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
    const TVideoEditInfo* e = item->VideoEditInfo();
    const bool was = e->bReversePlay != 0;
    QString R = e->strReverseFile;
    if (on && !was) {
        const QString P = item->strMaterialPath();
        QString tile = support.tileReversePath ? support.tileReversePath(P) : QString();
        if (!tile.isEmpty() && QFile::exists(tile))
            R = tile;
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
        if (support.rememberTile)
            support.rememberTile(P, R);
    } else if (on == was) {
        session.values().reversePlay = was;
        return was;
    }
    // The clip shows the same part of its story: the cut range mirrored in the source.
    TVideoItem v = item->VideoItemInfo();
    const int64_t total = v.nTotalTime > 0 ? v.nTotalTime : item->AddVideoInfo.nTotalTime;
    int64_t start = v.nStartCutTime, end = v.nEndCutTime;
    MirrorCutRange(start, end, total);
    v.nStartCutTime = start;
    v.nEndCutTime = end;
    session.values().reversePlay = on;
    session.markChanged();
    if (!session.liveEdit([&R](TVideoEditInfo& info) { info.strReverseFile = R; }, &v)) {
        session.values().reversePlay = was;
        return was;
    }
    return on;
}

void SetClipFlip(ClipEditSession& session, bool bHFlip, bool bVFlip) {
    if (!session.item())
        return;
    PausedPreview paused;
    session.markChanged();
    session.liveEdit([&](TVideoEditInfo& info) {
        info.bHFlip = bHFlip ? kTrue : 0;
        info.bVFlip = bVFlip ? kTrue : 0;
    });
}

void SetClipBackground(ClipEditSession& session, int nBkType, int nBkColor, const QString& strBKImage) {
    if (!session.item())
        return;
    PausedPreview paused;
    session.markChanged();
    session.liveEdit([&](TVideoEditInfo& info) {
        info.nBkType = nBkType;
        info.nBkColor = nBkType == 0 ? nBkColor : 0;
        info.strBKImage = nBkType == 2 ? strBKImage : QString();
    });
}

} // namespace ce
