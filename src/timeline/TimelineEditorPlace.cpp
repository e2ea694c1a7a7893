// Placement: which row a material goes to and where on it, never over another item.
#include "timeline/EditorItems.h"
#include "timeline/ImageVideo.h"

#include <algorithm>

namespace tl {

// Takes the first row in list order that is of this type, unlocked and free over the whole
// requested span. A null answer means no such row, and SplitItemAudio then adds a new music row.
PTimeLineItem TimelineEditor::GetAutoAddToTimeLine(int64_t nStartTime, int64_t nTotalTime,
                                                   int nLineType) const {
    if (!m_rows.list())
        return nullptr;
    for (PTimeLineItem r : *m_rows.list())
        if (r->nType == nLineType && !r->bLock && isFree(spansOf(r, {}), nStartTime, nTotalTime))
            return r;
    return nullptr;
}

// Gives the play head's time, or the end of the item it stands on, so the new item does not cut
// into that one. The new item's length is not known here, so room after that point is not checked.
int64_t TimelineEditor::GetAutoAddPos(PTimeLineItem pItem) const {
    int64_t start = g_nSeekTime;
    if (!pItem || !pItem->lstItem || pItem->lstItem->isEmpty())
        return start;
    const TOwnedImageVideoList& l = *pItem->lstItem;
    // The end is exclusive: with an item from 0 to 4 s and the play head at 4 s, nothing is hit
    // and 4 s itself is returned.
    auto under = [&](const TImageVideo* i) { return startOf(i) <= g_nSeekTime && g_nSeekTime < endOf(i); };
    const TImageVideo* hit = nullptr;
    // The search starts from the end of the list nearer the play head, which shortens it when the
    // items are listed by time.
    if (g_nSeekTime < g_nTotalTime / 2) {
        for (const TImageVideo* i : l)
            if (under(i)) {
                hit = i;
                break;
            }
    } else {
        for (int k = l.size() - 1; k >= 0 && !hit; --k)
            if (under(l[k]))
                hit = l[k];
    }
    return hit ? endOf(hit) : start;
}

// The result comes back through nStartTime, which stays as it was when no item touches it.
bool TimelineEditor::CheckCopyItemTimePos(int64_t nTotalTime, PTimeLineItem pItem,
                                          int64_t& nStartTime) const {
    if (!pItem || !pItem->lstItem)
        return false;
    const TImageVideo* match = nullptr;
    // Both ends count and the last match wins: with items 0-2 s and 2-5 s, a start of 2 s picks
    // the second when it is listed later.
    for (const TImageVideo* i : *pItem->lstItem)
        if (startOf(i) <= nStartTime && nStartTime <= endOf(i))
            match = i;
    if (!match)
        return false;
    // A sorted copy, since the walk below needs time order and the row's own list must keep its
    // order.
    QVector<const TImageVideo*> byStart(pItem->lstItem->begin(), pItem->lstItem->end());
    std::sort(byStart.begin(), byStart.end(),
              [](const TImageVideo* a, const TImageVideo* b) { return startOf(a) < startOf(b); });
    const TImageVideo* cur = match;
    // Steps over each gap too short for the new item. For length 3, with the match ending at 5 and
    // the next item spanning 6-9, 6 is below 5 + 3, so the walk moves on; an item starting at 12
    // stops it and the start becomes 9.
    for (int k = int(byStart.indexOf(match)) + 1; k < byStart.size(); ++k) {
        if (startOf(byStart[k]) >= endOf(cur) + nTotalTime)
            break;
        cur = byStart[k];
    }
    nStartTime = endOf(cur);
    return false;
}

std::optional<int64_t> TimelineEditor::FreeStartOnRow(PTimeLineItem row, int64_t wanted, int64_t len,
                                                      const QSet<const TImageVideo*>& ignore) const {
    return fitIntoGap(spansOf(row, ignore), wanted, len);
}

// Chooses by type and lock alone, not by free time, and may add a row to the timeline.
PTimeLineItem TimelineEditor::GetDefaultTimeLine(const MaterialTile* img) {
    if (!img || !m_rows.list() || m_rows.list()->isEmpty())
        return nullptr;
    const int kind = img->FnType;
    const TAddVideoInfo& a = img->FAddVideoInfo;
    int wanted = kind;
    // The subtitle flag is tested before the audio flag, so a tile carrying both goes to a
    // subtitle row.
    if (kind == Material_TYPE_VIDEO || kind == Material_TYPE_TRANS)
        wanted = a.bSubtitle ? Material_TYPE_TEXT_AUDIO
                 : a.bAudio  ? Material_TYPE_MUSIC
                             : Material_TYPE_VIDEO;
    else if (img->IsTextHeadOrEnd())
        wanted = Material_TYPE_VIDEO;
    const bool clipTile = kind == Material_TYPE_VIDEO && !a.bAudio && !a.bSubtitle;
    for (PTimeLineItem r : *m_rows.list()) {
        if (r->bLock)
            continue;
        // A plain clip takes whichever unlocked main or picture-in-video row comes first in the
        // list.
        if (r->nType == wanted || (wanted == Material_TYPE_MUSIC && r->nType == Material_TYPE_RECORDAUDIO) ||
            (clipTile && r->nType == Material_TYPE_PICTUREINVIDEO))
            return r;
    }
    // Reached when no unlocked row fits: a plain clip now asks for a picture-in-video row instead
    // of the main one.
    int second = -1;
    if (kind == Material_TYPE_VIDEO)
        second = a.bSubtitle ? Material_TYPE_TEXT_AUDIO
                 : a.bAudio  ? Material_TYPE_MUSIC
                             : Material_TYPE_PICTUREINVIDEO;
    else if (img->IsTextHeadOrEnd())
        second = Material_TYPE_TEXT;
    else if (kind == Material_TYPE_VIDEOEFFECT)
        second = Material_TYPE_VIDEOEFFECT;
    else
        return m_rows.AutoAddNewTimeLine(kind);
    if (PTimeLineItem r = m_rows.FindTimeLineByType(second))
        return r;
    return m_rows.AutoAddNewTimeLine(second);
}

bool TimelineEditor::GetIsCanAddMaterial(const MaterialTile* img) const {
    if (!img)
        return false;
    const int kind = img->FnType;
    if (kind == Material_TYPE_VIDEO && !img->FAddVideoInfo.bAudio) {
        PTimeLineItem main = mainRow();
        if (!main)
            return false;
        // With the main row locked the clip goes to a picture-in-video row, made if need be.
        return true;
    }
    // Sound is accepted whatever the tile's kind, and needs no main row.
    if (img->FAddVideoInfo.bAudio)
        return true;
    switch (kind) {
    case Material_TYPE_TEXT:
    case Material_TYPE_FILTER:
    case Material_TYPE_OVERLAY:
    case Material_TYPE_ANIMATION:
    case Material_TYPE_VIDEOEFFECT:
    case Material_TYPE_MUSIC:
        return true;
    // A transition belongs to a main-row clip, so a locked main row refuses it, unlike a video
    // tile.
    case Material_TYPE_TRANS: {
        PTimeLineItem main = mainRow();
        return main && !main->bLock;
    }
    default:
        return false;
    }
}

} // namespace tl
