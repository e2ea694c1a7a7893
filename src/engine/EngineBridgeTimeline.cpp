// The timeline's announcements about one item, answered on its engine objects: shown or hidden,
// its volume under the row's mute, its zooms, a caption's place, and the preview's picture. The
// timeline says what changed; only here is the engine called.
#include "engine/EngineBridge.h"

#include "core/Log.h"
#include "engine/InContextPreview.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackSwitches.h"

namespace eb {

bool EngineBridge::ShowScene(TImageVideo* item, bool bShown) {
    const HSCENE scene = m_handles.Scene(item);
    if (!scene)
        return false;
    ::rdVESetSceneStatus(scene, bShown ? 1 : 0);
    return true;
}

QList<TTimeLineItem*> EngineBridge::Rows() const {
    QList<TTimeLineItem*> rows;
    if (m_timeline)
        if (const QList<PTimeLineItem>* list = m_timeline->rows().list())
            rows = *list;
    return rows;
}

void EngineBridge::Announce(const tl::EditAnnouncement& change) {
    UpdateAllSceneTimeline(nullptr, change.row, false, true);
    // The bar's times and the picture show the play-head and the length the edit left, also where
    // the play-head stayed; the timeline stays scrolled where the user has it. A playing preview
    // moves the bar itself, and the material previews own the bar while they run.
    if (m_nPlayStatus == PLAY_STATUS_PLAYING || SinglePlayerDrives() ||
        (m_inContext && m_inContext->IsActive()))
        return;
    PreviewSeek(g_nSeekTime);
    SetbtnPlaySlipPos(g_nSeekTime);
    if (player.followSelection)
        player.followSelection();
}

bool EngineBridge::HasScene(const TImageVideo* item) {
    return m_handles.Scene(item) != nullptr;
}

bool EngineBridge::HasMedia(const TImageVideo* item) {
    return m_handles.Media(item) != nullptr;
}

bool EngineBridge::HasCaption(const TImageVideo* item, int nTextIndex) {
    return m_handles.Caption(item, nTextIndex) != nullptr;
}

void EngineBridge::RefreshPreview() {
    if (m_hVirualVideo)
        ::rdVEPreviewRefresh(m_hVirualVideo);
}

void EngineBridge::PreviewSeek(int64_t nTime) {
    if (m_hVirualVideo)
        ::rdVEPreviewSeek(m_hVirualVideo, nTime);
}

int64_t EngineBridge::CurrentPlaybackTime() {
    return m_hVirualVideo ? ::rdVEGetCurrentPlaybackTime(m_hVirualVideo) : 0;
}

void EngineBridge::ApplyVolume(TImageVideo* item, const TTimeLineItem* row) {
    if (!item || !row || !m_handles.Scene(item))
        return;
    const double f = tl::effectiveVolumeFactor(row->bMute, *item->VideoEditInfo());
    // A music row's item is an audio media of its own; any other sound is its clip's media.
    if (row->nType == Material_TYPE_MUSIC) {
        if (const int rc = ::rdVESetAudioMediaVolFactor(m_handles.Scene(item), f); rc != VE_RESULT_OK)
            WriteLog(QStringLiteral("rdVESetAudioMediaVolFactor 失败，返回值:%1").arg(rc));
    } else if (HMEDIA media = m_handles.Media(item)) {
        if (const int rc = ::rdVESetMediaFactor(media, float(f)); rc != VE_RESULT_OK)
            WriteLog(QStringLiteral("rdVESetMediaFactor 失败，返回值:%1").arg(rc));
    }
}

void EngineBridge::AddZoom(TImageVideo* clip, TImageVideo* zoom) {
    // A zoom the engine already has (built with its clip) is not added twice.
    if (!clip || !zoom || !m_handles.Media(clip) || m_handles.Scene(zoom))
        return;
    m_handles.SetScene(zoom, ::rdVEMediaAddZoom(m_handles.Media(clip), zoom->VideoItemInfo().nStartTimeLine,
                                                zoom->Duration(), zoom->rcMediaPos()));
}

void EngineBridge::RemoveZoom(TImageVideo* clip, TImageVideo* zoom) {
    if (!zoom)
        return;
    if (clip && m_handles.Media(clip) && m_handles.Scene(zoom))
        ::rdVEMediaDeleteZoom(m_handles.Media(clip), m_handles.Scene(zoom));
    m_handles.DropScene(zoom);
}

void EngineBridge::RetimeZooms(TImageVideo* clip, TImageVideo* only) {
    const HMEDIA media = m_handles.Media(clip);
    if (!clip || !media)
        return;
    for (TImageVideo* z : clip->ListScale)
        if ((!only || z == only) && m_handles.Scene(z))
            ::rdVEMediaUpdateZoom(media, m_handles.Scene(z), z->rcMediaPos(),
                                  z->VideoItemInfo().nStartTimeLine, z->Duration());
}

void EngineBridge::PlaceCaption(TImageVideo* item, int nTextIndex) {
    if (!m_hVirualVideo || !item || nTextIndex < 0 || nTextIndex >= item->ArrTextInfo.size())
        return;
    const TTextInfo& t = item->ArrTextInfo.at(nTextIndex);
    if (const HCAPTION h = m_handles.Caption(item, nTextIndex))
        ::rdVESetCaptionShowRect(m_hVirualVideo, h, t.rcPos.Left, t.rcPos.Top, t.rcPos.Right, t.rcPos.Bottom);
}

} // namespace eb
