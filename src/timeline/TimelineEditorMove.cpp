// Moving items: along a row or to another row of the type, a main-row clip to another
// place in the list, an item re-homed onto a row of another type, an edge trimmed, and a
// selection moved by an offset. A move never changes an item's length.
#include "core/FrameSnap.h"
#include "core/Log.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TrackSwitches.h"

#include <algorithm>
#include <climits>

namespace tl {

TImageVideo* TimelineEditor::MoveVideoTimeLineItem(PTimeLineItem pOldItem, PTimeLineItem pNewItem,
                                                   TImageVideo* imgVideo, int nIndex, int64_t nStart) {
    if (!imgVideo || !pNewItem || pNewItem->bLock || !onRowList(pOldItem, imgVideo) || pOldItem->bLock)
        return nullptr;
    if (pOldItem == pNewItem)
        return imgVideo;
    const bool toMain = pNewItem->nType == Material_TYPE_VIDEO;
    // Off the main row the item keeps its time (or takes the drop time) at the nearest free
    // place; on the main row it goes in at the index and the row is packed.
    const auto start =
        toMain ? std::optional<int64_t>(0)
               : FreeStartOnRow(pNewItem, nStart >= 0 ? nStart : startOf(imgVideo), imgVideo->Duration());
    if (!start)
        return nullptr;
    Transaction txn(*this, ACTION_TYPE_MOVE);
    const bool fromMain = pOldItem->nType == Material_TYPE_VIDEO;
    txn.touch(imgVideo);
    if (fromMain)
        txn.touchMainRow(pOldItem->lstItem->indexOf(imgVideo));
    std::unique_ptr<TImageVideo> owned = takeOff(imgVideo);
    if (pOldItem->nType == Material_TYPE_VIDEO && !owned->VideoEditInfo()->strBKImage.isEmpty()) {
        owned->VideoEditInfo()->nBkType = 0;
        owned->VideoEditInfo()->nBkColor = 0;
        owned->VideoEditInfo()->strBKImage.clear();
    }
    if (pNewItem->nType == Material_TYPE_PICTUREINVIDEO && pNewItem->lstItem)
        for (TImageVideo* other : *pNewItem->lstItem)
            if (other->strMaterialPath().compare(owned->strMaterialPath(), Qt::CaseInsensitive) == 0) {
                owned->SetrcMediaPos(other->rcMediaPos());
                break;
            }
    const int64_t d = owned->Duration();
    setTimes(owned.get(), *start, *start + d);
    putOn(std::move(owned), pNewItem, toMain ? nIndex : -1, true);
    if (toMain && pNewItem->lstItem)
        txn.touchMainRow(pNewItem->lstItem->indexOf(imgVideo) + 1);
    if (fromMain || toMain)
        repackMain();
    if (TimelineHost::instance()->IsInEditStatus())
        TimelineHost::instance()->CheckResetBtnState();
    txn.commit();
    finish(pNewItem);
    return imgVideo;
}

bool TimelineEditor::MoveItem(TImageVideo* item, PTimeLineItem toRow, int64_t nNewStart) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item))
        return false;
    PTimeLineItem from = item->TimeLineItem();
    if (!toRow)
        toRow = from;
    if (from->nType == Material_TYPE_VIDEO || toRow->nType != from->nType || from->bLock || toRow->bLock ||
        !m_rows.IsTimeLineExists(toRow))
        return false;
    const int64_t d = item->Duration(); // a move never changes the length
    // The new start on the project's frame grid (a time from the pointer is some milliseconds
    // off it): an item of whole frames keeps its end on the grid too.
    const auto start = FreeStartOnRow(toRow, SnapToProjectFrame(nNewStart, -1), d, {item});
    if (!start || (*start == startOf(item) && toRow == from))
        return false;
    Transaction txn(*this, ACTION_TYPE_MOVE);
    txn.touch(item);
    if (toRow != from) {
        toRow->items().append(from->lstItem->take(item));
        item->SetTimeLineItem(toRow);
        if (item->bUse() != (toRow->bUse != 0))
            SetImageVideoUseStatus(item, toRow->bUse != 0);
    }
    setTimes(item, *start, *start + d);
    txn.commit();
    finish(toRow);
    return true;
}

bool TimelineEditor::MoveMainClip(TImageVideo* clip, int nNewIndex) {
    PTimeLineItem main = mainRow();
    if (!clip || !main || main->bLock || !onRowList(main, clip))
        return false;
    const int from = main->lstItem->indexOf(clip);
    nNewIndex = std::clamp(nNewIndex, 0, int(main->lstItem->size()) - 1);
    if (from == nNewIndex)
        return false;
    Transaction txn(*this, ACTION_TYPE_MOVE);
    txn.touchMainRow(std::min(from, nNewIndex));
    const Followers followers = collectMainFollowers(txn, std::min(from, nNewIndex));
    main->lstItem->move(from, nNewIndex);
    repackMain();
    followMainClips(followers, {});
    txn.commit();
    finish(main);
    return true;
}

namespace {

// An item's times as a trim starts from them.
TrimInput trimInputOf(const TImageVideo* item) {
    const TVideoItem& v = item->VideoItemInfo();
    TrimInput in;
    in.start = v.nStartTimeLine;
    in.end = v.nEndTimeLine;
    in.startCut = v.nStartCutTime;
    in.endCut = v.nEndCutTime;
    in.total = v.nTotalTime;
    in.speed = item->VideoEditInfo()->fSpeed;
    return in;
}

} // namespace

bool TimelineEditor::TrimItem(TImageVideo* item, bool bLeftEdge, int64_t nEdgeTime) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item) ||
        item->TimeLineItem()->bLock)
        return false;
    PTimeLineItem row = item->TimeLineItem();
    const bool onMain = row->nType == Material_TYPE_VIDEO;
    const TVideoItem& v = item->VideoItemInfo();
    TrimInput in = trimInputOf(item);
    in.leftEdge = bLeftEdge;
    // A clip over the video shows its source from the cut's start like any other, so a left trim
    // moves that start; the source's length does not bound a trim on those rows.
    in.hasSource = item->HasSourceLength();
    in.uncapped = row->nType == Material_TYPE_PICTUREINVIDEO || row->nType == Material_TYPE_ANIMATION;
    in.keepStart = onMain;
    in.newEdge = nEdgeTime;
    in.fps = g_fProjectFps;
    if (!onMain)
        for (const TImageVideo* o : *row->lstItem) {
            if (o == item)
                continue;
            if (endOf(o) <= in.start)
                in.minStart = std::max(in.minStart, endOf(o));
            if (startOf(o) >= in.end)
                in.maxEnd = std::min(in.maxEnd, startOf(o));
        }
    const TrimResult r = trimTimes(in);
    if (r.start == in.start && r.end == in.end && r.startCut == in.startCut && r.endCut == in.endCut)
        return false;
    Transaction txn(*this, ACTION_TYPE_MOVE);
    txn.touch(item); // first: its settings change as well
    Followers followers;
    if (onMain) {
        const int from = int(row->lstItem->indexOf(item)) + 1;
        txn.touchMainRow(from);
        followers = collectMainFollowers(txn, from);
    }
    TVideoItem nv = v;
    nv.nStartTimeLine = r.start;
    nv.nEndTimeLine = r.end;
    nv.nStartCutTime = r.startCut;
    nv.nEndCutTime = r.endCut;
    item->RefreshVideoInfo(nv);
    item->VideoEditInfo()->nCutStartTime = r.startCut;
    item->VideoEditInfo()->nCutEndTime = r.endCut;
    item->CheckFrameKey();
    item->ReDraw();
    if (onMain) {
        repackMain();
        followMainClips(followers, {});
    }
    // The play head waits at the moved edge, on the frame grid even where the edge could not be.
    g_nSeekTime = SnapToProjectFrame(bLeftEdge ? r.start : r.end, -1);
    txn.commit();
    finish(row);
    return true;
}

int TimelineEditor::SetAllPictureLength(int64_t nLength) {
    PTimeLineItem main = mainRow();
    if (!main || !main->lstItem || main->bLock || nLength <= 0)
        return 0;
    QList<TImageVideo*> pictures;
    for (TImageVideo* c : *main->lstItem)
        if (c->MaterialType() == Material_TYPE_VIDEO && c->VideoItemInfo().bImage && c->Duration() != nLength)
            pictures << c;
    if (pictures.isEmpty())
        return 0;
    Transaction txn(*this, ACTION_TYPE_MOVE);
    for (TImageVideo* c : *main->lstItem)
        if (pictures.contains(c) || c->imgTrans())
            txn.touch(c); // full cells: their settings and transitions may change as well
    txn.touchMainRow();
    // The items over the main-row clips move with their clips.
    const Followers followers = collectMainFollowers(txn, 0);
    for (TImageVideo* c : pictures) {
        const TVideoItem& v = c->VideoItemInfo();
        TrimInput in = trimInputOf(c);
        in.keepStart = true;
        in.newEdge = v.nStartTimeLine + nLength;
        const TrimResult r = trimTimes(in);
        TVideoItem nv = v;
        nv.nEndTimeLine = r.end;
        nv.nEndCutTime = r.endCut;
        c->RefreshVideoInfo(nv);
        c->VideoEditInfo()->nCutStartTime = r.startCut;
        c->VideoEditInfo()->nCutEndTime = r.endCut;
        c->CheckFrameKey();
        c->ReDraw();
    }
    repackMain();
    followMainClips(followers, {});
    txn.commit();
    finish(main); // transitions longer than their clips now allow are shortened there
    return int(pictures.size());
}

bool TimelineEditor::MoveSelectMaterial(const QList<TImageVideo*>& items, int64_t nOffset) {
    if (nOffset == 0)
        return false;
    QSet<const TImageVideo*> moving;
    for (TImageVideo* i : items)
        if (i && i->TimeLineItem() && onRowList(i->TimeLineItem(), i)) {
            if (i->TimeLineItem()->nType == Material_TYPE_VIDEO || i->TimeLineItem()->bLock)
                return false; // the main row and locked rows do not move this way
            moving.insert(i);
        }
    if (moving.isEmpty())
        return false;
    // All or none: every item must land at 0 or later on a free place of its row.
    for (const TImageVideo* i : moving) {
        const int64_t s = startOf(i) + nOffset;
        if (s < 0 || !isFree(spansOf(i->TimeLineItem(), moving), s, i->Duration()))
            return false;
    }
    Transaction txn(*this, ACTION_TYPE_MOVE);
    for (const TImageVideo* i : moving)
        txn.touch(const_cast<TImageVideo*>(i));
    for (const TImageVideo* c : moving) {
        auto* i = const_cast<TImageVideo*>(c);
        setTimes(i, startOf(i) + nOffset, endOf(i) + nOffset);
    }
    txn.commit();
    finish(nullptr);
    return true;
}

int64_t TimelineEditor::GetSelectMaterialCanMoveTime(bool bMax) const {
    int64_t out = -1;
    for (const TImageVideo* i : SelectedItems()) {
        const int64_t v = bMax ? startOf(i) : endOf(i);
        out = out < 0 ? v : (bMax ? std::min(out, v) : std::max(out, v));
    }
    return out;
}

bool TimelineEditor::MoveSelectMaterialBy(bool bMovePre, int64_t nTypedMs) {
    QList<TImageVideo*> items = SelectedItems();
    items.removeIf([](TImageVideo* i) { return i->TimeLineItem()->nType == Material_TYPE_VIDEO; });
    if (items.isEmpty() || nTypedMs <= 0)
        return false;
    int64_t earliest = INT64_MAX, latest = 0;
    for (const TImageVideo* i : items) {
        earliest = std::min(earliest, startOf(i));
        latest = std::max(latest, endOf(i));
    }
    const int64_t room = bMovePre ? earliest : std::max<int64_t>(0, g_nTotalTime - latest);
    const int64_t d = std::min(nTypedMs * 1000, room);
    if (d <= 0 || !MoveSelectMaterial(items, bMovePre ? -d : d))
        return false;
    g_nSeekTime =
        std::clamp<int64_t>(g_nSeekTime + (bMovePre ? -d : d), 0, std::max<int64_t>(g_nTotalTime, 0));
    return true;
}

} // namespace tl
