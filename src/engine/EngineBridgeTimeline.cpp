// The timeline's announcements about one item, answered on its engine objects: shown or hidden,
// its volume under the row's mute, its zooms, a caption's place, and the preview's picture. The
// timeline says what changed; only here is the engine called.
#include "engine/EngineBridge.h"

#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackSwitches.h"

namespace eb {

bool EngineBridge::ShowScene(TImageVideo* item, bool bShown) {
    if (!item || !item->hScenes())
        return false;
    ::rdVESetSceneStatus(item->hScenes(), bShown ? 1 : 0);
    return true;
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
    if (!item || !row || !item->hScenes())
        return;
    const double f = tl::effectiveVolumeFactor(row->bMute, *item->VideoEditInfo());
    // A music row's item is an audio media of its own; any other sound is its clip's media.
    if (row->nType == Material_TYPE_MUSIC) {
        if (const int rc = ::rdVESetAudioMediaVolFactor(item->hScenes(), f); rc != VE_RESULT_OK)
            WriteLog(QStringLiteral("rdVESetAudioMediaVolFactor 失败，返回值:%1").arg(rc));
    } else if (item->hMedia()) {
        if (const int rc = ::rdVESetMediaFactor(item->hMedia(), float(f)); rc != VE_RESULT_OK)
            WriteLog(QStringLiteral("rdVESetMediaFactor 失败，返回值:%1").arg(rc));
    }
}

void EngineBridge::AddZoom(TImageVideo* clip, TImageVideo* zoom) {
    // A zoom the engine already has (built with its clip) is not added twice.
    if (!clip || !zoom || !clip->hMedia() || zoom->hScenes())
        return;
    zoom->SethScenes(::rdVEMediaAddZoom(clip->hMedia(), zoom->VideoItemInfo().nStartTimeLine,
                                        zoom->Duration(), zoom->rcMediaPos()));
}

void EngineBridge::RemoveZoom(TImageVideo* clip, TImageVideo* zoom) {
    if (!zoom)
        return;
    if (clip && clip->hMedia() && zoom->hScenes())
        ::rdVEMediaDeleteZoom(clip->hMedia(), zoom->hScenes());
    zoom->SethScenes(nullptr);
}

void EngineBridge::RetimeZooms(TImageVideo* clip, TImageVideo* only) {
    if (!clip || !clip->hMedia())
        return;
    for (TImageVideo* z : clip->ListScale)
        if ((!only || z == only) && z->hScenes())
            ::rdVEMediaUpdateZoom(clip->hMedia(), z->hScenes(), z->rcMediaPos(),
                                  z->VideoItemInfo().nStartTimeLine, z->Duration());
}

void EngineBridge::PlaceCaption(TImageVideo* item, int nTextIndex) {
    if (!m_hVirualVideo || !item || nTextIndex < 0 || nTextIndex >= item->ArrTextInfo.size())
        return;
    const TTextInfo& t = item->ArrTextInfo.at(nTextIndex);
    if (t.hCap)
        ::rdVESetCaptionShowRect(m_hVirualVideo, t.hCap, t.rcPos.Left, t.rcPos.Top, t.rcPos.Right,
                                 t.rcPos.Bottom);
}

} // namespace eb
