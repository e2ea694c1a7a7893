// The timeline side of a microphone recording: the item that grows while the recording runs, and
// its end as an ordinary audio item (engine objects, one undo step) or its removal.
#include "core/Log.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/PictureUtils.h"

#include <QFileInfo>

#include <cmath>

namespace tl {

// The item goes straight onto its row with no undo step; FinishRecordingItem records one once the
// file is complete.
TImageVideo* TimelineEditor::AddRecordingItem(const QString& strFile, int64_t nStart) {
    // Every recording gets a track of its own, also when an empty one exists.
    PTimeLineItem row = m_rows.AutoAddNewTimeLine(Material_TYPE_MUSIC);
    if (!row)
        return nullptr;
    MaterialTile tile;
    tile.FnType = Material_TYPE_MUSIC;
    tile.FAddVideoInfo.bAudio = -1;
    tile.FAddVideoInfo.nVolume = 1;
    tile.FAddVideoInfo.strPath = strFile;
    tile.FstrDisplayText = QFileInfo(strFile).fileName();
    tile.strMaterialPath = strFile;
    TImageVideo* item = AddTimeLineTiem(std::max<int64_t>(0, nStart), tile, row, -1);
    if (!item)
        return nullptr;
    item->SetIconImage(g_strImagesDir + QStringLiteral("imgRecordListIcon_Drag.png"));
    // One pixel until GrowRecordingItem gives the first real length.
    item->SetWidth(1);
    item->ReDraw();
    return item;
}

// nRecordMs is the whole length so far, not an increment, so a repeated or skipped call does no
// harm.
void TimelineEditor::GrowRecordingItem(TImageVideo* item, int64_t nRecordMs) {
    if (!item)
        return;
    TVideoItem v = item->VideoItemInfo();
    // Milliseconds become the timeline's microseconds: 2500 ms puts the end 2,500,000 after the
    // start. The width below uses milliseconds per pixel, so a ratio of 10 gives 250 pixels.
    v.nEndTimeLine = v.nStartTimeLine + std::max<int64_t>(0, nRecordMs) * 1000;
    item->RefreshVideoInfo(v);
    const double ratio = timeRatio();
    item->SetWidth(ratio > 0 ? int(std::nearbyint(double(nRecordMs) / ratio)) : 1);
    item->ReDraw();
}

// A false from this first check leaves the item on the timeline, while a false after an engine
// refusal means it was freed and the pointer must not be used again.
bool TimelineEditor::FinishRecordingItem(TImageVideo* item, const TAddVideoInfo& info) {
    if (!item || !item->TimeLineItem() || info.nTotalTime <= 0)
        return false;
    PTimeLineItem row = item->TimeLineItem();
    TVideoItem v = item->VideoItemInfo();
    // The finished file's length replaces the running estimate, so an item grown to 2,500,000 ends
    // at 2,480,000 from its start if the file is that long.
    v.nStartCutTime = 0;
    v.nEndCutTime = info.nTotalTime;
    v.nTotalTime = info.nTotalTime;
    v.nEndTimeLine = v.nStartTimeLine + info.nTotalTime;
    v.nFileSize = info.nFileSize;
    item->RefreshVideoInfo(v);
    item->AddVideoInfo = info;
    // The engine is asked before the transaction opens, so a refused recording leaves no undo
    // step.
    if (!addToEngine(item, row->nType)) {
        WriteLog(QStringLiteral("recording: the engine refused %1").arg(v.strPath));
        DropRecordingItem(item);
        return false;
    }
    Transaction txn(*this, ACTION_TYPE_ADD);
    txn.added(item);
    txn.commit();
    item->ReGetPreviewImg(true);
    finish(row);
    return true;
}

void TimelineEditor::DropRecordingItem(TImageVideo* item) {
    if (!item)
        return;
    // Cleared before the item is freed, or the global selection would point at freed memory.
    if (g_SelectVideoTimeLineItem == item)
        g_SelectVideoTimeLineItem = nullptr;
    if (PTimeLineItem row = item->TimeLineItem(); row && row->lstItem && row->lstItem->indexOf(item) >= 0)
        row->lstItem->take(item); // its row owns it: freed here
    else
        delete item;
    // The recording had a row of its own, which would otherwise stay behind empty; the remaining
    // rows are then placed anew.
    removeEmptyRows();
    m_rows.ReposeTimeLineItem();
}

} // namespace tl
