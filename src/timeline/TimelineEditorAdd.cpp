// Adding materials: items built from library tiles or saved values, put on the row the
// placement rules choose; the in-place preview item.
#include "core/Log.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/ItemLimit.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"
#include "timeline/UsageEvents.h"
#include "widgets/PictureUtils.h"

#include <QFile>
#include <QScopeGuard>
#include <algorithm>

namespace tl {

// Goes by the type of the row, not of the tile. A cover is used only if its file exists on disk,
// otherwise the stock picture stands in; text, music and recording rows never look at the cover.
// An empty result tells buildItem to set no icon, as for a plain clip on the main row.
QString iconFor(int rowType, const TAddVideoInfo& add, bool textOnMain) {
    auto cover = [&](const QString& name) {
        return QFile::exists(add.strCover) ? add.strCover : g_strImagesDir + name;
    };
    switch (rowType) {
    case Material_TYPE_VIDEO:
        return textOnMain ? cover(QStringLiteral("imgTextListIcon_Drag.png")) : QString();
    case Material_TYPE_TEXT:
    case Material_TYPE_TEXT_AUDIO:
        return g_strImagesDir + QStringLiteral("imgTextListIcon_Drag.png");
    case Material_TYPE_FILTER:
        return cover(QStringLiteral("imgFilterListIcon_Drag.png"));
    case Material_TYPE_OVERLAY:
        return cover(QStringLiteral("imgOverlayListIcon_Drag.png"));
    case Material_TYPE_MUSIC:
        return g_strImagesDir + QStringLiteral("imgMusicListIcon_Drag.png");
    case Material_TYPE_RECORDAUDIO:
        return g_strImagesDir + QStringLiteral("imgRecordListIcon_Drag.png");
    case Material_TYPE_ANIMATION:
        return cover(QStringLiteral("imgAnimationListIcon_Drag.png"));
    case Material_TYPE_VIDEOEFFECT:
        return cover(QStringLiteral("imgVideoEffectIcon_Drag.png"));
    default:
        return QString();
    }
}

// Makes an item that knows its row but is not yet in the row's list; the caller owns it until it
// hands it to putOn, putOnOrDrop or m_preview. The row must not be null, since its type, flags and
// geometry are read here.
std::unique_ptr<TImageVideo> TimelineEditor::buildItem(const MaterialTile& img, PTimeLineItem row,
                                                       int64_t start) {
    const TAddVideoInfo& a = img.FAddVideoInfo;
    auto item = std::make_unique<TImageVideo>();
    TVideoItem v;
    v.nFileType = img.FnType;
    v.nVolume = a.nVolume;
    // Clamped before the end is worked out, so the length survives: a start of -300 with a total
    // of 4000 gives 0 to 4000, not 0 to 3700.
    v.nStartTimeLine = std::max<int64_t>(0, start);
    v.nEndTimeLine = v.nStartTimeLine + a.nTotalTime;
    // A new item shows its whole source; AddTimeLineTiem_ByInfo puts saved cut times over these
    // afterwards.
    v.nStartCutTime = 0;
    v.nEndCutTime = a.nTotalTime;
    v.nTotalTime = a.nTotalTime;
    v.bImage = a.bImage;
    v.bAudio = a.bAudio;
    v.nFileSize = a.nFileSize;
    v.nWidth = a.nWidth;
    v.nHeight = a.nHeight;
    v.strPath = a.strPath;
    v.strCover = a.strCover;
    item->RefreshVideoInfo(v);
    const int t = row->nType;
    const bool textOnMain = t == Material_TYPE_VIDEO && img.FnType == Material_TYPE_TEXT;
    // The row outranks the tile here. On the main row whatever is not text becomes video, and
    // music, recording and effect rows impose their own type; other rows keep the tile's. Callers
    // that need the tile's own type back set it again after this.
    if (t == Material_TYPE_VIDEO)
        item->SetMaterialType(textOnMain ? Material_TYPE_TEXT : Material_TYPE_VIDEO);
    else if (t == Material_TYPE_MUSIC || t == Material_TYPE_RECORDAUDIO || t == Material_TYPE_VIDEOEFFECT)
        item->SetMaterialType(t);
    else
        item->SetMaterialType(img.FnType);
    item->SetbUse(row->bUse != 0);
    item->VideoEditInfo()->bMute = row->bMute ? -1 : 0;
    item->AddVideoInfo = a;
    item->SetstrMaterialPath(img.strMaterialPath);
    item->SetstrMaterialType(img.strMaterialType);
    item->SetstrDisplayText(img.FstrDisplayText);
    item->SetTimeLineItem(row);
    item->SetTimeRatio(m_pTimeRatio);
    // Uses the clamped start, so an item asked for before zero is drawn at zero. It is one pixel
    // lower than its row, and the height cannot go negative.
    item->SetBounds(int(timeToX(v.nStartTimeLine, *m_pTimeRatio)), row->nTop,
                    int(lengthToWidth(a.nTotalTime, *m_pTimeRatio)), std::max(0, row->nHeight - 1));
    if (const QString icon = iconFor(t, a, textOnMain); !icon.isEmpty())
        item->SetIconImage(icon);
    // Decided by the row type, so a text on the main row gets no text info here;
    // AddPreviewMaterialToTimeLine therefore calls InitTextInfo itself.
    if (t == Material_TYPE_TEXT || t == Material_TYPE_TEXT_AUDIO)
        item->InitTextInfo();
    return item;
}

// Builds the item, settles its scale and position, draws it and only then moves it onto the row. A
// null row gives null, and nInsertIndex goes to putOn unchanged.
TImageVideo* TimelineEditor::AddTimeLineTiem(int64_t nStartTime, const MaterialTile& img, PTimeLineItem pItem,
                                             int nInsertIndex) {
    if (!pItem)
        return nullptr;
    std::unique_ptr<TImageVideo> item = buildItem(img, pItem, nStartTime);
    if (pItem->nType == Material_TYPE_PICTUREINVIDEO ||
        (pItem->nType == Material_TYPE_ANIMATION && item->MaterialType() == Material_TYPE_ANIMATION)) {
        // A picture over the video (a sticker too) is placed by its own size, fitted without
        // enlarging into half the frame, not at a set part of its full fit: a small picture is
        // drawn below 50 %. 0 has the clip panel read its scale from the rectangle, as it does
        // for a reopened project, so that the box says the scale it is drawn at.
        item->InitScalePercent(0);
    }
    if (pItem->nType == Material_TYPE_PICTUREINVIDEO) {
        // A file already on this row lends its picture rectangle to the new item, so both are
        // drawn in the same place. The first match wins, and paths are compared without regard to
        // case.
        if (pItem->lstItem)
            for (TImageVideo* other : *pItem->lstItem)
                if (other->strMaterialPath().compare(item->strMaterialPath(), Qt::CaseInsensitive) == 0) {
                    item->SetrcMediaPos(other->rcMediaPos());
                    break;
                }
    }
    item->ReDraw();
    item->ReGetPreviewImg(false);
    // Taken before the move, because item is empty once putOn has it.
    TImageVideo* p = item.get();
    putOn(std::move(item), pItem, nInsertIndex, false);
    return p;
}

// Builds the item as if it were new, then lays the saved times, cuts and cover over it. Unlike in
// buildItem, the saved start is not clamped. Returns null for a null row or when putOnOrDrop gives
// nothing back.
TImageVideo* TimelineEditor::AddTimeLineTiem_ByInfo(int nMaterialType, PTimeLineItem pItem,
                                                    const TAddVideoInfo& AddVideoInfo,
                                                    const TVideoItem& VideoItemInfo,
                                                    const QString& strDisplayText,
                                                    const QString& strMaterialType,
                                                    const QString& strMaterialPath) {
    if (!pItem)
        return nullptr;
    // The whole row changes type, and it must do so before buildItem, which picks the item's icon
    // by the row type.
    if (nMaterialType == Material_TYPE_VIDEOEFFECT && pItem->nType == Material_TYPE_FILTER)
        pItem->nType = Material_TYPE_VIDEOEFFECT;
    MaterialTile tile;
    tile.FnType = nMaterialType;
    tile.FAddVideoInfo = AddVideoInfo;
    tile.FstrDisplayText = strDisplayText;
    tile.strMaterialType = strMaterialType;
    tile.strMaterialPath = strMaterialPath;
    std::unique_ptr<TImageVideo> item = buildItem(tile, pItem, VideoItemInfo.nStartTimeLine);
    // Starts from what buildItem filled in, so that values not overwritten below, such as volume,
    // size and path, stay as AddVideoInfo gave them.
    TVideoItem v = item->VideoItemInfo();
    v.nFileType = nMaterialType;
    v.nStartTimeLine = VideoItemInfo.nStartTimeLine;
    v.nEndTimeLine = VideoItemInfo.nEndTimeLine;
    v.nStartCutTime = VideoItemInfo.nStartCutTime;
    v.nEndCutTime = VideoItemInfo.nEndCutTime;
    v.strCover = VideoItemInfo.strCover;
    item->RefreshVideoInfo(v);
    item->SetMaterialType(nMaterialType);
    // A file that went missing keeps its item: shown offline, saved again as it was.
    item->m_bOffline = !QFile::exists(strMaterialPath);
    if (item->m_bOffline)
        WriteLog(QStringLiteral("AddTimeLineTiem_ByInfo: media missing, item kept offline: ") +
                 strMaterialPath);
    // While a project loads, preview pictures are fetched here only for picture-in-video rows.
    if (!g_bIsLoadingProject || pItem->nType == Material_TYPE_PICTUREINVIDEO)
        item->ReGetPreviewImg(false);
    int at = -1;
    // Main-row clips are inserted in order of start time, searching from the back. With starts 0,
    // 4000 and 9000, a saved start of 5000 stops at 4000 and gives index 2. An equal start goes
    // after the existing clip; an empty row or an earlier start gives 0. Other rows pass -1.
    if (pItem->nType == Material_TYPE_VIDEO && pItem->lstItem) {
        at = 0;
        for (int k = pItem->lstItem->size() - 1; k >= 0; --k)
            if (startOf(pItem->lstItem->at(k)) <= v.nStartTimeLine) {
                at = k + 1;
                break;
            }
    }
    // Transitions and texts go on through putOn and count as placed; for other types the result of
    // putOnOrDrop decides, and null ends the call.
    const bool needsScene = nMaterialType != Material_TYPE_TRANS && nMaterialType != Material_TYPE_TEXT;
    TImageVideo* placed = item.get();
    if (needsScene)
        placed = putOnOrDrop(std::move(item), pItem, at);
    else
        putOn(std::move(item), pItem, at, false);
    if (!placed)
        return nullptr;
    WriteLog(QStringLiteral("AddTimeLineTiem out"));
    return placed;
}

// Chooses row, start and index by the kind of material, resolves overlaps, then inserts inside one
// transaction. nDestLineType -1 sends clips to the main row, and a negative nAddTime leaves the
// time to the rules below. pDestItem and nAddTime count only for clips and audio. Null means
// nothing was added.
TImageVideo* TimelineEditor::AddMaterialToTimeLine(const MaterialTile* img, int nDestLineType,
                                                   bool bRefreshPreview, bool bSeekToEnd,
                                                   PTimeLineItem pDestItem, int64_t nAddTime) {
    if (!img || m_bAdding || !m_rows.list())
        return nullptr;
    // Blocks a second add or a preview from starting inside this one; the guard clears the flag on
    // every return below.
    m_bAdding = true;
    auto guard = qScopeGuard([this] { m_bAdding = false; });
    SendUsageTask(AddMaterialUsageTask(img->MaterialNetInfo));
    tl::TransportPort* tp = tl::transport();
    tl::OverlayPort* ov = tl::overlay();
    if (tp) {
        ov->ClosePictureInVideoUpLayer();
        tp->SwithcMainPlay(false);
    }
    const TAddVideoInfo& a = img->FAddVideoInfo;
    if (a.bSubtitle) // subtitle files are imported as subtitle items by their own window
        return nullptr;
    const int kind = img->FnType;
    const bool audio = a.bAudio || kind == Material_TYPE_MUSIC || kind == Material_TYPE_RECORDAUDIO;
    const int64_t len = a.nTotalTime;
    // Handled before the length and item-limit checks, since a transition goes onto an existing
    // clip and becomes no item of its own.
    if (kind == Material_TYPE_TRANS) {
        if (tp && tp->IsPreviewPlaying())
            tp->PauseMaterial(true, true);
        return AutoAddTrans(img); // transitions go between clips by their own rules
    }
    if (len <= 0)
        return nullptr; // nothing of no length goes on the timeline
    // Asked before a row is made, so a refusal here leaves no new empty row behind.
    if (!RoomForItems(m_rows, 1))
        return nullptr;
    auto usable = [](PTimeLineItem r, int type) { return r && !r->bLock && r->nType == type; };
    auto newRow = [&](int type) { return m_rows.AutoAddNewTimeLine(type); };

    PTimeLineItem row = nullptr;
    int64_t start = 0;
    int index = -1;
    bool clip = false;
    if ((kind == Material_TYPE_VIDEO && !audio) || img->IsTextHeadOrEnd()) {
        clip = true;
        const bool title = img->IsTextHeadOrEnd();
        // With -1 the given row is ignored. A picture-in-video target must be unlocked and of that
        // type; for other types the given row is taken as it is, and a locked one is caught by the
        // replaced test below.
        if (nDestLineType == -1)
            row = mainRow();
        else if (nDestLineType == Material_TYPE_PICTUREINVIDEO)
            row = usable(pDestItem, Material_TYPE_PICTUREINVIDEO) ? pDestItem : nullptr;
        else
            row = pDestItem ? pDestItem : m_rows.FindTimeLineByType(nDestLineType);
        if (!row && nDestLineType == Material_TYPE_PICTUREINVIDEO)
            row = GetAutoAddToTimeLine(g_nSeekTime, len, Material_TYPE_PICTUREINVIDEO);
        if (!row && nDestLineType != -1)
            row = newRow(nDestLineType);
        // A missing or locked row sends a title to a text row and a clip to a picture-in-video
        // row. The start then comes from GetAutoAddPos, and nAddTime is not used.
        const bool replaced = !row || row->bLock;
        if (replaced) {
            const int t = title ? Material_TYPE_TEXT : Material_TYPE_PICTUREINVIDEO;
            row = m_rows.FindTimeLineByType(t);
            if (!row)
                row = newRow(t);
        }
        if (!row)
            return nullptr;
        if (replaced) {
            start = GetAutoAddPos(row);
        } else if (row->nType != Material_TYPE_PICTUREINVIDEO) {
            // When the preview is refreshed, the transport's own time is the reference; otherwise
            // it is g_nSeekTime, which each earlier add of a batch has moved to the end of its
            // item.
            const int64_t ref =
                bRefreshPreview && tp && tp->HasVirtualVideo() ? tp->CurrentPlaybackTime() : g_nSeekTime;
            TImageVideo* found = nDestLineType != Material_TYPE_PICTUREINVIDEO
                                     ? m_rows.FindVideoItemByTime(row->nType, ref)
                                     : nullptr;
            // Goes right behind the clip found: if that is index 2 and ends at 9000, the new one
            // gets index 3 and start 9000. If none is found, index stays -1, which on the main row
            // counts as the end.
            if (found && row->lstItem) {
                index = row->lstItem->indexOf(found) + 1;
                start = endOf(found);
            }
            // A video head overrides the place just found and goes in front of everything.
            if (img->MaterialNetInfo.nType == Material_TYPE_VIDEOHEAD) {
                index = 0;
                start = 0;
            }
        } else {
            start = nAddTime < 0 ? GetAutoAddPos(row) : nAddTime;
        }
    } else if (kind == Material_TYPE_ANIMATION) {
        row = GetAutoAddToTimeLine(g_nSeekTime, len, kind);
        if (!row)
            row = newRow(kind);
        start = GetAutoAddPos(row);
    } else if (kind == Material_TYPE_FILTER || kind == Material_TYPE_VIDEOEFFECT ||
               kind == Material_TYPE_OVERLAY || kind == Material_TYPE_TEXT) {
        // The row of the selected item comes first, provided it has the same type, is unlocked and
        // is still on the row list; then the first row of the type, then a new one.
        TImageVideo* sel = g_SelectVideoTimeLineItem;
        if (sel && usable(sel->TimeLineItem(), kind) && m_rows.IsTimeLineExists(sel->TimeLineItem()))
            row = sel->TimeLineItem();
        if (!row)
            row = m_rows.FindTimeLineByType(kind);
        if (!row)
            row = newRow(kind);
        start = GetAutoAddPos(row);
    } else if (audio) {
        const int type =
            nDestLineType == Material_TYPE_RECORDAUDIO ? Material_TYPE_RECORDAUDIO : Material_TYPE_MUSIC;
        // Audio keeps its time and looks for a row that has room there. A given row is used only
        // if the whole span is free: 3000 long at 5000 needs 5000 to 8000.
        start = nAddTime < 0 ? g_nSeekTime : nAddTime;
        row = usable(pDestItem, type) && isFree(spansOf(pDestItem, {}), start, len) ? pDestItem : nullptr;
        if (!row)
            row = GetAutoAddToTimeLine(start, len, type);
        if (!row)
            row = newRow(type);
    } else {
        return nullptr;
    }
    if (!row)
        return nullptr;
    // Never over another item (the main row is packed and takes any place): a material
    // placed at a time (clips off the main row, audio) keeps its time and goes to a free
    // row of its type, made if need be; one placed after the play head's item takes the
    // next free place on its row.
    if (row->nType != Material_TYPE_VIDEO && !isFree(spansOf(row, {}), start, len)) {
        // Say the wanted span is 2000 to 6000 and the row holds 5000 to 7000: a clip or audio
        // keeps 2000 and changes rows, while a filter or text stays on the row and changes its
        // start.
        if (clip || audio) {
            const int type = row->nType;
            row = GetAutoAddToTimeLine(start, len, type);
            if (!row)
                row = newRow(type);
        } else {
            start = *fitIntoGap(spansOf(row, {}), start, len, true);
        }
        // The index was counted for the place just given up.
        index = -1;
    }
    if (!row)
        return nullptr;

    Transaction txn(*this, ACTION_TYPE_ADD);
    const bool onMain = row->nType == Material_TYPE_VIDEO;
    Followers followers;
    if (onMain) {
        // First main-row position whose clips will shift. With five clips, index 2 moves clips 2
        // to 4; an index of -1 gives 5, an append that moves none. The row is recorded and the
        // followers are collected before the insert, while the clips still have their old times.
        const int from = index < 0 || !row->lstItem ? int(row->lstItem ? row->lstItem->size() : 0) : index;
        txn.touchMainRow(from);
        followers = collectMainFollowers(txn, from);
    }
    TImageVideo* item = addTileOnRow(*img, row, start, index);
    if (!item)
        return nullptr;
    txn.added(item);
    if (onMain) {
        // Clips must have their new starts before the followers can be moved along with them.
        repackMain();
        followMainClips(followers, {}); // items that started on a clip keep their place on it
    }
    if (bRefreshPreview) {
        UnSelectedVideoTimeLineItem(item);
        g_SelectVideoTimeLineItem = item;
        item->SetSelected(true);
    }
    // Read after the repack, which may have given the item another start than the one chosen
    // above.
    g_nSeekTime = bSeekToEnd ? endOf(item) : startOf(item);
    txn.commit();
    finish(row);
    if (bRefreshPreview && tp) {
        if (tp->HasVirtualVideo())
            tp->PreviewSeek(g_nSeekTime);
        tp->SetbtnPlaySlipPos(g_nSeekTime);
    }
    return item;
}

// Shows a material without adding it: the hidden item is put in no row's list and belongs to
// m_preview. The returned pointer is good until RemovePreviewMaterial runs, which the next preview
// also calls.
TImageVideo* TimelineEditor::AddPreviewMaterialToTimeLine(const MaterialTile* img, int64_t nStartTime) {
    if (!img || m_bAdding || img->FAddVideoInfo.nTotalTime <= 0)
        return nullptr;
    PTimeLineItem main = mainRow();
    if (!main)
        return nullptr;
    m_bAdding = true;
    auto guard = qScopeGuard([this] { m_bAdding = false; });
    tl::CompositionPort* comp = tl::composition();
    tl::OverlayPort* ov = tl::overlay();
    if (comp)
        ov->ClosePictureInVideoUpLayer();
    // Runs before the new item is built, so a failure further down leaves no preview at all.
    RemovePreviewMaterial();
    // A sticker or animation shows above the clips as the picture of an animation row (one of
    // the preview's own, on no row list), never as a main-track scene.
    PTimeLineItem row = main;
    if (img->FnType == Material_TYPE_ANIMATION) {
        // Created once and kept as a member, because the preview item refers to it. Its use flag
        // and geometry are copied again each time, as the main row may have changed.
        if (!m_previewRow)
            m_previewRow = std::make_unique<TTimeLineItem>();
        m_previewRow->nType = Material_TYPE_ANIMATION;
        m_previewRow->bUse = main->bUse;
        m_previewRow->nTop = main->nTop;
        m_previewRow->nHeight = main->nHeight;
        row = m_previewRow.get();
    }
    std::unique_ptr<TImageVideo> item = buildItem(*img, row, nStartTime);
    // On the main row buildItem turned everything but text into video. The real type is needed
    // again, as RemovePreviewMaterial tells a transition from a scene by it.
    item->SetMaterialType(img->FnType);
    item->SetVisible(false);
    if (img->FnType == Material_TYPE_TEXT) {
        item->InitTextInfo();
        // Its texts with their pictures before the engine takes it: its captions are made of them.
        if (drawPreviewTexts)
            item->ArrTextInfo = drawPreviewTexts(*item);
    }
    if (img->FnType == Material_TYPE_TRANS) {
        // Previewed on the clip under the play head when another clip follows it.
        TImageVideo* clip = m_rows.FindVideoItemByTime(Material_TYPE_VIDEO, g_nSeekTime);
        // A transition needs a clip on both sides, so no clip at the play head, or the last one,
        // gives no preview.
        if (!clip || !main->lstItem || main->lstItem->last() == clip)
            return nullptr;
        item->SetimgTransParent(clip);
        if (comp)
            comp->PreviewTransition(clip, item.get());
    } else if (comp && !addToEngine(item.get(), img->FnType)) {
        return nullptr;
    }
    m_preview = std::move(item);
    return m_preview.get();
}

void TimelineEditor::RemovePreviewMaterial() {
    if (!m_preview)
        return;
    // The engine was given a plain pointer to the item, so its scene goes before the item is
    // destroyed. A transition was never added as a scene and has none to remove.
    if (tl::CompositionPort* e = tl::composition(); e && m_preview->MaterialType() != Material_TYPE_TRANS)
        e->RemoveScene(m_preview.get(), true);
    m_preview.reset();
}

// Adds the other tiles first and the audio after them, each through its own AddMaterialToTimeLine
// call and transaction, and returns how many gave an item.
int TimelineEditor::AddSelectLocalMaterialToTimeLine(const QList<MaterialTile>& tiles,
                                                     PTimeLineItem pDragOnItem, bool bAddToPictureLine,
                                                     int64_t nAddTime) {
    // Fixed now, because every successful add below moves g_nSeekTime.
    const int64_t T = nAddTime < 0 ? g_nSeekTime : nAddTime;
    QList<const MaterialTile*> others, audio;
    int making = 0; // the tiles that become items (a transition goes onto a clip)
    for (const MaterialTile& t : tiles) {
        (t.FAddVideoInfo.bAudio ? audio : others) << &t;
        // Three videos, a transition and a subtitle file count as 3; tiles without length are left
        // out too, since AddMaterialToTimeLine refuses them.
        making +=
            t.FnType != Material_TYPE_TRANS && !t.FAddVideoInfo.bSubtitle && t.FAddVideoInfo.nTotalTime > 0;
    }
    // All of them or none: a drop of many files never stops part way at the item limit.
    if (!RoomForItems(m_rows, making))
        return 0;
    int added = 0;
    PTimeLineItem target = pDragOnItem;
    int64_t at = nAddTime;
    for (int i = 0; i < others.size(); ++i) {
        const bool last = i == others.size() - 1;
        // Only the final tile of the whole batch selects its item and refreshes the preview; if
        // audio follows, that is left to the last audio tile.
        const bool refresh = last && audio.isEmpty();
        TImageVideo* item = nullptr;
        if (!bAddToPictureLine) {
            item = AddMaterialToTimeLine(others[i], -1, refresh, !last, target, at);
        } else {
            if (target && target->nType == Material_TYPE_VIDEO) {
                target = m_rows.FindTimeLineByType(Material_TYPE_VIDEO);
                item = AddMaterialToTimeLine(others[i], Material_TYPE_VIDEO, refresh, !last, target, at);
            } else {
                // Made for the first tile only: target then has the right type, and the tiles
                // after it share the row.
                if (!target || target->nType != Material_TYPE_PICTUREINVIDEO)
                    target = m_rows.AutoAddNewTimeLine(Material_TYPE_PICTUREINVIDEO);
                item = AddMaterialToTimeLine(others[i], Material_TYPE_PICTUREINVIDEO, refresh, !last, target,
                                             at);
            }
        }
        if (item) {
            ++added;
            // Dropped at 1000, items of 2000 and 3000 take 1000 to 3000 and 3000 to 6000. A
            // negative time stays negative, so each add finds its own place.
            if (at >= 0)
                at = endOf(item); // the next one lands after it
        }
    }
    // The clips moved the play head; audio belongs at the time the batch began.
    if (!audio.isEmpty())
        g_nSeekTime = T;
    for (int i = 0; i < audio.size(); ++i) {
        const bool last = i == audio.size() - 1;
        // Each audio tile gets the same T, so they play together; one that finds its span taken
        // goes to another music row.
        if (AddMaterialToTimeLine(audio[i], -1, last, !last, nullptr, T))
            ++added;
    }
    // Brings the preview and slider to the final play head even if the last add failed and
    // refreshed nothing.
    if (tl::TransportPort* e = tl::transport()) {
        if (e->HasVirtualVideo())
            e->PreviewSeek(g_nSeekTime);
        e->SetbtnPlaySlipPos(g_nSeekTime);
    }
    return added;
}

} // namespace tl
