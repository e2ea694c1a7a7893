// Undo and redo: a step puts back the records it holds, taking the touched items off
// their rows and putting them back in row and list order; its inverse goes on the other stack.
#include "core/Log.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TrackSwitches.h"
#include "timeline/TransitionRules.h"
#include "timeline/UndoCellPool.h"
#include "timeline/UndoPlaces.h"

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <map>
#include <tuple>

namespace tl {

namespace {

// Items whose pictures are the engine's captions of their texts.
bool textItem(const TImageVideo* item, int rowType) {
    return item->MaterialType() == Material_TYPE_TEXT || rowType == Material_TYPE_TEXT ||
           rowType == Material_TYPE_TEXT_AUDIO;
}

// A step put an item's records back while it stayed on its kind of row: its engine objects take
// them again through the one settings step (the picture's place and angle included).
void reapplyEditRecord(TImageVideo* item, const TActionCellSettings& before) {
    // Texts have their captions' own path.
    if (item->MaterialType() == Material_TYPE_TEXT || item->TimeLineItem()->nType == Material_TYPE_TEXT ||
        item->TimeLineItem()->nType == Material_TYPE_TEXT_AUDIO)
        return;
    // The media is made again only when the step turns reverse play on or off.
    const bool reverseTurned =
        (before.EditInfo.bReversePlay != 0) != (item->VideoEditInfo()->bReversePlay != 0);
    noteChange(item, ChangedSettings | (reverseTurned ? ChangedMedia : 0u));
}

} // namespace

void TimelineEditor::restore(TActionStep& step, TActionList& inverseList) {
    auto inv = std::make_unique<TActionStep>();
    inv->arrImgVideo = spareCells();
    inv->nAction = InverseActionCode(step.nAction);
    inv->nSeekTime = g_nSeekTime;
    auto& cells = step.arrImgVideo;
    std::vector<TImageVideo*> items(cells.size(), nullptr);
    std::vector<bool> wasOn(cells.size(), false);
    std::vector<int> wasType(cells.size(), -1);
    std::vector<bool> rebuild(cells.size(), false); // engine objects made anew though it stays
    std::vector<int> invIndex(cells.size(), -1);    // the inverse cell of each item
    // Items that only shift in time on the row they are on stay in its list: their times change in
    // place (a main-row edit shifts thousands of them). The rest leave their rows and come back.
    std::vector<char> inPlace(cells.size(), 0);
    RowPlaces places;
    for (size_t i = 0; i < cells.size(); ++i) {
        TImageVideo* it = cells[i].owned ? cells[i].owned.get() : TImageVideo::FindBySerial(cells[i].serial);
        items[i] = it;
        if (!it)
            continue;
        TActionCell now =
            snapshot(it, cells[i].isFull(), cells[i].owned ? -1 : places.find(it, cells[i].nIndex));
        inPlace[i] = !cells[i].isFull() && !cells[i].owned && cells[i].bOnTimeLine && now.bOnTimeLine &&
                     now.nLineType == cells[i].nLineType && now.nLineIndex == cells[i].nLineIndex;
        wasOn[i] = now.bOnTimeLine;
        // A text item whose texts come back gets new captions: the engine lets its own go first.
        if (cells[i].isFull() && textItem(it, cells[i].nLineType))
            rebuild[i] = true;
        wasType[i] = now.nLineType;
        invIndex[i] = int(inv->arrImgVideo.size());
        inv->arrImgVideo.push_back(std::move(now));
    }
    // Take every touched item off its row (the engine only hears of real changes), put
    // the records back, then put the items back in row order and list order.
    std::vector<std::unique_ptr<TImageVideo>> held(cells.size());
    // One sweep per row takes the touched items out of its list (a step may touch thousands).
    std::map<PTimeLineItem, QSet<const TImageVideo*>> leaving;
    for (size_t i = 0; i < cells.size(); ++i)
        if (items[i] && !cells[i].owned && wasOn[i] && !inPlace[i])
            leaving[items[i]->TimeLineItem()].insert(items[i]);
    std::map<const TImageVideo*, std::unique_ptr<TImageVideo>> taken;
    for (auto& [row, gone] : leaving)
        for (std::unique_ptr<TImageVideo>& p :
             row->lstItem->takeIf([&gone](TImageVideo* it) { return gone.contains(it); })) {
            const TImageVideo* key = p.get();
            taken[key] = std::move(p);
        }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!items[i] || inPlace[i])
            continue;
        if (cells[i].owned) {
            held[i] = std::move(cells[i].owned);
            continue;
        }
        if (!wasOn[i]) // neither on the timeline nor ours: another step owns it
            continue;
        TImageVideo* it = items[i];
        const bool engineChange = !cells[i].bOnTimeLine || cells[i].nLineType != wasType[i] || rebuild[i];
        held[i] = std::move(taken[it]);
        if (engineChange)
            detach(it, false); // applyStep's finish retimes every row once
        else
            it->SetTimeLineItem(nullptr);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        TImageVideo* it = inPlace[i] ? items[i] : held[i].get();
        if (!it)
            continue;
        const TActionCell& c = cells[i];
        it->RefreshVideoInfo(c.VideoItem);
        it->SetbUse(c.bUse != 0);
        if (c.settings) {
            it->SetVideoEditInfo(&c.settings->EditInfo);
            it->SetrcMediaPos(c.settings->rcMediaPos);
            it->ArrTextInfo = c.settings->arrTextInfo;
            if (it->MaterialType() == Material_TYPE_TEXT) {
                it->SetstrDisplayText(c.settings->strDisplayText);
                it->SetDefaultSubtitleText(c.settings->strDefaultSubtitleText);
            }
            it->SetAudioEq(c.settings->Eq);
            if (!c.settings->KeyFrames.empty() || it->KeyFrameItemNum() > 0)
                it->SetKeyFrames(c.settings->KeyFrames);
        }
        it->ReDraw();
    }
    std::vector<size_t> order;
    for (size_t i = 0; i < cells.size(); ++i)
        if (held[i] && cells[i].bOnTimeLine)
            order.push_back(i);
    const int* seq = g_arrTimeLineSequence;
    auto rank = [&](int t) { return int(std::find(seq, seq + std::size(g_arrTimeLineSequence), t) - seq); };
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const TActionCell &x = cells[a], &y = cells[b];
        return std::tuple(rank(x.nLineType), x.nLineIndex, x.nIndex) <
               std::tuple(rank(y.nLineType), y.nLineIndex, y.nIndex);
    });
    // The spans of each row items go back to, kept as they are put on (a step may put back a whole
    // file of subtitles on one row).
    std::map<PTimeLineItem, RowSpanIndex> spans;
    auto spansAt = [&](PTimeLineItem row) -> RowSpanIndex& {
        return spans.try_emplace(row, row).first->second;
    };
    for (size_t i : order) {
        const TActionCell& c = cells[i];
        const int64_t s0 = c.VideoItem.nStartTimeLine, s1 = c.VideoItem.nEndTimeLine;
        PTimeLineItem row = m_rows.FindTimeLineByIndex(c.nLineType, c.nLineIndex, kTimeLineDefaultColor);
        // Rows left empty were removed since; a row of that index may now hold others
        // where this item goes. Then it goes to a free row of its type.
        if (c.nLineType != Material_TYPE_VIDEO && !spansAt(row).isFree(s0, s1)) {
            PTimeLineItem other = nullptr;
            for (PTimeLineItem r : *m_rows.list())
                if (r->nType == c.nLineType && spansAt(r).isFree(s0, s1)) {
                    other = r;
                    break;
                }
            row = other ? other : m_rows.AutoAddNewTimeLine(c.nLineType);
        }
        if (c.nLineType != Material_TYPE_VIDEO)
            spansAt(row).add(s0, s1);
        const bool engineChange = !wasOn[i] || wasType[i] != c.nLineType || rebuild[i];
        if (!putOn(std::move(held[i]), row, c.nIndex, engineChange))
            WriteLog(QStringLiteral("undo: the engine did not take item %1 back").arg(c.serial));
    }
    putInRecordedOrder(m_rows, cells, items, inPlace);
    // Restored edit settings reach the engine: mute, volume and split-off sound; the
    // clip's transition and zoom items come back as they were.
    for (size_t i = 0; i < cells.size(); ++i) {
        const TActionCell& c = cells[i];
        if (!c.isFull() || !c.bOnTimeLine)
            continue;
        TImageVideo* it = TImageVideo::FindBySerial(c.serial);
        if (!it || !it->TimeLineItem())
            continue;
        // An item that stayed on its kind of row kept its engine objects: its restored record goes
        // to them again (one put back on the timeline was built with it).
        if (wasOn[i] && wasType[i] == c.nLineType && !rebuild[i])
            reapplyEditRecord(it, *inv->arrImgVideo[invIndex[i]].settings);
        noteChange(it, ChangedSound);
        applyTransState(it, c.settings->Trans);
        applyScaleStates(it, c.settings->Scales);
        if (onItemRestored)
            onItemRestored(it);
    }
    // Items the step takes off are now owned by the inverse cells that put them back.
    for (size_t i = 0; i < cells.size(); ++i)
        if (held[i])
            inv->arrImgVideo[invIndex[i]].owned = std::move(held[i]);
    removeEmptyRows();
    if (!inv->arrImgVideo.empty())
        inverseList.push_back(std::move(inv));
}

bool TimelineEditor::applyStep(TActionList& from, TActionList& to) {
    if (m_bApplying || from.empty())
        return false;
    m_bApplying = true;
    auto guard = qScopeGuard([this] { m_bApplying = false; });
    std::unique_ptr<TActionStep> step = std::move(from.back());
    from.pop_back();
    restore(*step, to);
    recycleCells(step->arrImgVideo);
    settleUndoCellsWhenIdle();
    g_nSeekTime = step->nSeekTime;
    finish(nullptr);
    if (tl::TransportPort* e = tl::transport())
        e->SeekToTime(true, g_nSeekTime);
    return true;
}

bool TimelineEditor::btnRebackClick() {
    CloseLiveStep(); // a live edit still open is the step undone
    if (tl::TransportPort* e = tl::transport(); e && e->IsPreviewPlaying())
        e->PauseMaterial(true, true);
    return applyStep(g_ListAction, g_ListRecover);
}

bool TimelineEditor::btnRecoverClick() {
    CloseLiveStep(); // a live edit is a new step: there is nothing left to redo
    if (tl::TransportPort* e = tl::transport(); e && e->IsPreviewPlaying())
        e->PauseMaterial(true, true);
    return applyStep(g_ListRecover, g_ListAction);
}

} // namespace tl
