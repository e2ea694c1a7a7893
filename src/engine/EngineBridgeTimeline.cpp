// The editor's announcement of one request, answered on the engine objects: each changed item
// re-applied (its media, zooms, settings, sound, shown state, transition), the timing re-laid, and
// the preview's picture shown again. The timeline says what changed; only here is the engine called.
#include "engine/EngineBridge.h"

#include "core/Log.h"
#include "engine/InContextPreview.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TrackSwitches.h"

#include <QSet>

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
    for (const tl::ItemChanges& c : change.items)
        AnswerItemChange(c.item, c.what);
    if (change.retime)
        UpdateAllSceneTimeline(nullptr, change.row, false, true);
    else if (change.length)
        RefreshTotalTime(false);
    // The bar's times and the picture show the play-head and the length the edit left, also where
    // the play-head stayed; the timeline stays scrolled where the user has it. A playing preview
    // moves the bar itself, and the material previews own the bar while they run.
    if (m_nPlayStatus == PLAY_STATUS_PLAYING || SinglePlayerDrives() ||
        (m_inContext && m_inContext->IsActive()))
        return;
    if (change.retime) {
        PreviewSeek(g_nSeekTime);
        SetbtnPlaySlipPos(g_nSeekTime);
        // Items moved: the selection's frame shows only while its item lies under the play-head.
        // (A live edit that moved nothing keeps the frame the user may be dragging.)
        if (player.followSelection)
            player.followSelection();
    } else if (!change.items.empty()) {
        RefreshPreview(); // nothing moved: the frame under the play-head is drawn again
    }
}

void EngineBridge::AnswerItemChange(TImageVideo* item, unsigned what) {
    const TTimeLineItem* row = item->TimeLineItem();
    // An item off the timeline lost its engine objects when it left.
    if (!row || !m_hVirualVideo)
        return;
    const bool textRow = row->nType == Material_TYPE_TEXT || row->nType == Material_TYPE_TEXT_AUDIO ||
                         item->MaterialType() == Material_TYPE_TEXT;
    if (textRow) {
        // A text item is its captions: made again from new pictures (shown as they should be), or
        // re-placed and re-timed, and shown or hidden.
        if (what & tl::ChangedPictures)
            remakeCaptions(item);
        else if (what & tl::ChangedTexts)
            RetakeCaptions(item);
        if ((what & tl::ChangedShown) && !(what & tl::ChangedPictures))
            showCaptions(item);
        return;
    }
    if (what & tl::ChangedMedia)
        RecreateMedia(item); // its zooms go onto the new media
    if (what & tl::ChangedZooms)
        SyncZooms(item);
    // The settings step sets the sound, the row's mute and the shown state too.
    if (what & tl::ChangedSettings) {
        RefreshScene(item, false, false);
    } else {
        if (what & tl::ChangedSound)
            ApplyVolume(item, row);
        if (what & tl::ChangedShown)
            ShowScene(item, row->bUse);
    }
    if ((what & tl::ChangedTransition) && row->nType == Material_TYPE_VIDEO && m_handles.Scene(item)) {
        // The clip's scene takes its transition (or none) as the composition builds it.
        const CompItem c = TakeItem(item, Material_TYPE_VIDEO, Rows(), PreviewTakeOptions());
        ApplyTransition(m_hVirualVideo, m_handles.Scene(item), c);
    }
}

bool EngineBridge::HasScene(const TImageVideo* item) {
    return m_handles.Scene(item) != nullptr;
}

bool EngineBridge::HasMedia(const TImageVideo* item) {
    return m_handles.Media(item) != nullptr;
}

void EngineBridge::RefreshPreview() {
    if (m_hVirualVideo)
        ::rdVEPreviewRefresh(m_hVirualVideo);
}

void EngineBridge::PreviewSeek(int64_t nTime) {
    if (m_hVirualVideo)
        ::rdVEPreviewSeek(m_hVirualVideo, nTime);
}

void EngineBridge::PreviewSeekNearest(int64_t nTime) {
    if (m_hVirualVideo)
        ::rdVEPreviewSeekNearest(m_hVirualVideo, nTime);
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

void EngineBridge::SyncZooms(TImageVideo* clip) {
    const HMEDIA media = m_handles.Media(clip);
    QSet<uint64_t> now;
    for (const TImageVideo* z : clip->ListScale)
        now.insert(z->Serial());
    // Ranges of zooms the clip no longer has are deleted (the zoom item may be gone).
    for (uint64_t serial : m_handles.ZoomsOf(clip))
        if (!now.contains(serial)) {
            if (media && m_handles.SceneBySerial(serial))
                ::rdVEMediaDeleteZoom(media, m_handles.SceneBySerial(serial));
            m_handles.DropBySerial(serial);
        }
    // Zooms go onto a clip whose media the engine has; the others wait for it.
    QVector<uint64_t> kept;
    for (TImageVideo* z : clip->ListScale) {
        const TVideoItem& v = z->VideoItemInfo();
        if (!media) {
            m_handles.DropScene(z);
            continue;
        }
        if (const HSCENE h = m_handles.Scene(z))
            ::rdVEMediaUpdateZoom(media, h, z->rcMediaPos(), v.nStartTimeLine, z->Duration());
        else
            m_handles.SetScene(z,
                               ::rdVEMediaAddZoom(media, v.nStartTimeLine, z->Duration(), z->rcMediaPos()));
        if (m_handles.Scene(z))
            kept << z->Serial();
    }
    m_handles.SetZoomsOf(clip, std::move(kept));
}

void EngineBridge::RetimeZooms(TImageVideo* clip) {
    const HMEDIA media = m_handles.Media(clip);
    if (!clip || !media)
        return;
    for (TImageVideo* z : clip->ListScale)
        if (const HSCENE h = m_handles.Scene(z))
            ::rdVEMediaUpdateZoom(media, h, z->rcMediaPos(), z->VideoItemInfo().nStartTimeLine,
                                  z->Duration());
}

} // namespace eb
