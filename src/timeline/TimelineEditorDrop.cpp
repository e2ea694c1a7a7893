// A library tile dropped onto a row of the timeline: the item goes where it was dropped,
// never over another one, and the engine must take it or nothing changes. A filter or video
// effect ends with the video under it. Off the main row the item starts and ends on the
// project's frame grid, so that it never reaches a fraction of a frame past the video.
#include "core/FrameSnap.h"
#include "core/Log.h"
#include "timeline/EditMath.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/ItemLimit.h"
#include "timeline/TimelineEngine.h"

#include <algorithm>

namespace tl {

namespace {

// The end of the last clip on the main and picture-in-video rows: where the video ends.
int64_t videoEnd(const QList<PTimeLineItem>* rows) {
    int64_t end = 0;
    if (rows)
        for (PTimeLineItem r : *rows)
            if ((r->nType == Material_TYPE_VIDEO || r->nType == Material_TYPE_PICTUREINVIDEO) && r->lstItem)
                for (const TImageVideo* i : *r->lstItem)
                    end = std::max(end, i->VideoItemInfo().nEndTimeLine);
    return end;
}

} // namespace

TImageVideo* TimelineEditor::DropMaterialOnRow(const MaterialTile& tile, PTimeLineItem row, int64_t nStart,
                                               int nIndex) {
    MaterialTile img = tile;
    int64_t len = img.FAddVideoInfo.nTotalTime;
    if (!row || row->bLock || len <= 0 || m_bAdding || !m_rows.IsTimeLineExists(row) ||
        img.FnType == Material_TYPE_TRANS || img.FAddVideoInfo.bSubtitle)
        return nullptr;
    if (!RoomForItems(m_rows, 1))
        return nullptr;
    const bool onMain = row->nType == Material_TYPE_VIDEO;
    int64_t start = std::max<int64_t>(0, nStart);
    int index = -1;
    if (onMain) {
        const int count = row->lstItem ? int(row->lstItem->size()) : 0;
        index = nIndex < 0 || nIndex > count ? count : nIndex;
        start = index < count ? row->lstItem->at(index)->VideoItemInfo().nStartTimeLine
                : count       ? row->lstItem->last()->VideoItemInfo().nEndTimeLine
                              : 0;
    } else {
        const int64_t first = SnapToProjectFrame(start, -1), last = SnapToProjectFrame(start + len, -1);
        if (last > first) { // a material shorter than half a frame keeps its length
            start = first;
            len = last - first;
        }
        // A filter or video effect is fitted to the end of the video it covers: a material
        // length of its own past that end would only add black to the project.
        const bool effect = row->nType == Material_TYPE_FILTER || row->nType == Material_TYPE_VIDEOEFFECT;
        const int64_t videoEnds = effect ? videoEnd(m_rows.list()) : 0;
        if (effect && (len = effectLengthUnderVideo(start, len, videoEnds)) <= 0)
            return nullptr;
        const std::optional<int64_t> at = FreeStartOnRow(row, start, len);
        if (!at)
            return nullptr;
        start = *at;
        if (effect && (len = effectLengthUnderVideo(start, len, videoEnds)) <= 0)
            return nullptr; // the only free place lies past the video
        img.FAddVideoInfo.nTotalTime = len;
    }
    Transaction txn(*this, ACTION_TYPE_ADD);
    Followers followers;
    if (onMain) {
        txn.touchMainRow(index);
        followers = collectMainFollowers(txn, index);
    }
    TImageVideo* item = addTileOnRow(img, row, start, index);
    if (!item)
        return nullptr;
    tl::TransportPort* e = tl::transport();
    txn.added(item);
    if (onMain) {
        repackMain();
        followMainClips(followers, {});
    }
    UnSelectedVideoTimeLineItem(item);
    g_SelectVideoTimeLineItem = item;
    item->SetSelected(true);
    g_nSeekTime = item->VideoItemInfo().nStartTimeLine;
    txn.commit();
    finish(row);
    if (e) {
        if (e->HasVirtualVideo())
            e->PreviewSeek(g_nSeekTime);
        e->SetbtnPlaySlipPos(g_nSeekTime);
    }
    return item;
}

} // namespace tl
