#include "timeline/TimelineEditor.h"

#include "core/Log.h"
#include "timeline/EditMath.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TrackSwitches.h"
#include "timeline/TransitionRules.h"
#include "timeline/UsageEvents.h"
#include "widgets/PictureUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <map>

namespace tl {

namespace {

bool onRowList(PTimeLineItem row, const TImageVideo* item) {
    return row && row->lstItem && row->lstItem->contains(item);
}

int64_t startOf(const TImageVideo* i) {
    return i->VideoItemInfo().nStartTimeLine;
}
int64_t endOf(const TImageVideo* i) {
    return i->VideoItemInfo().nEndTimeLine;
}
double speedOf(const TImageVideo* i) {
    const double s = i->VideoEditInfo()->fSpeed;
    return s > 0 ? s : 1.0;
}

void setTimes(TImageVideo* item, int64_t start, int64_t end) {
    TVideoItem v = item->VideoItemInfo();
    v.nStartTimeLine = start;
    v.nEndTimeLine = end;
    item->RefreshVideoInfo(v);
    item->ReDraw();
}

QVector<Span> spansOf(PTimeLineItem row, const QSet<const TImageVideo*>& ignore) {
    QVector<Span> spans;
    if (row && row->lstItem)
        for (const TImageVideo* i : *row->lstItem)
            if (!ignore.contains(i))
                spans.append({startOf(i), endOf(i)});
    return spans;
}

// Rows whose items follow the main-row clip they start on.
bool followsMainClips(int rowType) {
    return rowType == Material_TYPE_TEXT || rowType == Material_TYPE_FILTER ||
           rowType == Material_TYPE_OVERLAY || rowType == Material_TYPE_TEXT_AUDIO;
}

// Icon of a new item by row type; the cover when it exists.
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

} // namespace

TimelineEditor::TimelineEditor(TimelineRows& rows) : m_rows(rows), m_pTimeRatio(&rows.timeRatio) {}

TimelineEditor::~TimelineEditor() {
    RemovePreviewMaterial();
}

PTimeLineItem TimelineEditor::mainRow() const {
    const int i = m_rows.FindVideoTimeLineNum();
    return i >= 0 ? m_rows.list()->at(i) : nullptr;
}

// ---------------------------------------------------------------- model primitives

TActionCell TimelineEditor::snapshot(TImageVideo* item, bool full, int indexHint) const {
    TActionCell c;
    c.serial = item->Serial();
    PTimeLineItem row = item->TimeLineItem();
    c.bOnTimeLine = row && m_rows.IsTimeLineExists(row) && onRowList(row, item);
    if (c.bOnTimeLine) {
        c.nIndex = indexHint >= 0 && indexHint < row->lstItem->size() && row->lstItem->at(indexHint) == item
                       ? indexHint
                       : int32_t(row->lstItem->indexOf(item));
        c.nLineType = row->nType;
        c.nLineIndex = m_rows.FindTimeLineIndex(row);
    }
    c.VideoItem = item->VideoItemInfo();
    c.bUse = item->bUse() ? -1 : 0;
    if (full)
        c.settings.reset(new TActionCellSettings{item->rcMediaPos(), *item->VideoEditInfo(),
                                                 item->ArrTextInfo, transStateOf(item), scaleStatesOf(item)});
    return c;
}

std::unique_ptr<TImageVideo> TimelineEditor::takeOff(TImageVideo* item) {
    PTimeLineItem row = item->TimeLineItem();
    std::unique_ptr<TImageVideo> owned = row && row->lstItem ? row->lstItem->take(item) : nullptr;
    if (owned)
        detach(item);
    return owned;
}

void TimelineEditor::detach(TImageVideo* item) {
    if (item->Selected())
        item->SetSelected(false);
    if (g_SelectVideoTimeLineItem == item)
        g_SelectVideoTimeLineItem = nullptr;
    if (TimelineEngine* e = TimelineEngine::instance())
        e->RemoveScene(item, true);
    // The row may go when it is left empty; an item off the timeline names none.
    item->SetTimeLineItem(nullptr);
}

bool TimelineEditor::putOn(std::unique_ptr<TImageVideo> owned, PTimeLineItem row, int index,
                           bool withEngine) {
    TOwnedImageVideoList& list = row->items();
    TImageVideo* item = list.insert(index < 0 ? list.size() : index, std::move(owned));
    item->SetTimeLineItem(row);
    item->SetTimeRatio(m_pTimeRatio);
    item->ReDraw();
    if (!withEngine)
        return true;
    // An offline item is put on too: on the main row the engine keeps its place as a black span.
    TimelineEngine* e = TimelineEngine::instance();
    return !e || e->AddScene(item, row->nType);
}

TImageVideo* TimelineEditor::putOnOrDrop(std::unique_ptr<TImageVideo> owned, PTimeLineItem row, int index) {
    TImageVideo* item = owned.get();
    if (putOn(std::move(owned), row, index, true))
        return item;
    dropRefused(item);
    return nullptr;
}

void TimelineEditor::dropRefused(TImageVideo* item) {
    WriteLog(QStringLiteral("the engine refused %1; the item is dropped").arg(item->strMaterialPath()));
    if (PTimeLineItem row = item->TimeLineItem(); row && row->lstItem)
        row->lstItem->take(item); // freed here
}

TImageVideo* TimelineEditor::addTileOnRow(const MaterialTile& img, PTimeLineItem row, int64_t start,
                                          int index) {
    TImageVideo* item = AddTimeLineTiem(start, img, row, index);
    if (!item)
        return nullptr;
    TimelineEngine* e = TimelineEngine::instance();
    if (e && !e->AddScene(item, row->nType)) { // an offline item gets its black span
        dropRefused(item);
        removeEmptyRows();
        m_rows.ReposeTimeLineItem();
        return nullptr;
    }
    return item;
}

bool TimelineEditor::PackLoadedMainRow() {
    PTimeLineItem main = mainRow();
    if (!main || !main->lstItem)
        return false;
    QVector<int64_t> before;
    for (TImageVideo* clip : *main->lstItem)
        before << startOf(clip);
    repackMain();
    for (int i = 0; i < before.size(); ++i)
        if (startOf(main->lstItem->at(i)) != before[i])
            return true;
    return false;
}

void TimelineEditor::repackMain() {
    PTimeLineItem main = mainRow();
    if (!main || !main->lstItem)
        return;
    int64_t at = 0;
    for (TImageVideo* clip : *main->lstItem) {
        const int64_t d = clip->Duration();
        if (startOf(clip) != at)
            setTimes(clip, at, at + d);
        at += d;
    }
}

TimelineEditor::Followers TimelineEditor::collectMainFollowers(Transaction& txn, int fromIndex) const {
    Followers out;
    PTimeLineItem main = mainRow();
    if (!main || !main->lstItem || !m_rows.list())
        return out;
    // The main row is packed, so its clips are in time order: one binary search per item.
    QVector<int64_t> starts;
    QVector<TImageVideo*> clips;
    for (TImageVideo* c : *main->lstItem) {
        starts << startOf(c);
        clips << c;
        out[c->Serial()].oldStart = startOf(c);
        out[c->Serial()].oldSpeed = speedOf(c);
    }
    for (PTimeLineItem r : *m_rows.list())
        if (followsMainClips(r->nType) && r->lstItem)
            for (TImageVideo* i : *r->lstItem) {
                const auto it = std::upper_bound(starts.begin(), starts.end(), startOf(i));
                if (it == starts.begin())
                    continue;
                const int k = int(it - starts.begin()) - 1;
                TImageVideo* clip = clips[k];
                if (k >= fromIndex && startOf(i) < endOf(clip)) {
                    out[clip->Serial()].items << i;
                    txn.touch(i, false);
                }
            }
    return out;
}

void TimelineEditor::followMainClips(const Followers& followers, const QSet<const TImageVideo*>& gone) {
    // Each follower moves by its clip's shift. Per row, one sweep finds the few that would
    // land on another item; those take the nearest free place instead.
    struct Move {
        TImageVideo* item;
        int64_t start;
        int64_t len;
    };
    std::map<PTimeLineItem, QVector<Move>> byRow;
    for (const auto& [serial, f] : followers) {
        TImageVideo* clip = TImageVideo::FindBySerial(serial);
        if (!clip || gone.contains(clip) || f.items.isEmpty())
            continue;
        // Distances from the clip's start and lengths scale with old speed / new speed.
        const double stretch = f.oldSpeed / speedOf(clip);
        if (startOf(clip) == f.oldStart && stretch == 1.0)
            continue;
        for (TImageVideo* i : f.items)
            if (!gone.contains(i)) {
                const int64_t at = startOf(clip) + std::llround(double(startOf(i) - f.oldStart) * stretch);
                const int64_t len = std::max<int64_t>(1, std::llround(double(i->Duration()) * stretch));
                byRow[i->TimeLineItem()].append({i, std::max<int64_t>(0, at), len});
            }
    }
    for (auto& [row, moves] : byRow) {
        QSet<const TImageVideo*> moving;
        for (const Move& m : moves)
            moving.insert(m.item);
        struct Span2 {
            int64_t s, e;
            TImageVideo* mover;
        };
        QVector<Span2> all;
        for (const Move& m : moves)
            all.append({m.start, m.start + m.len, m.item});
        for (TImageVideo* i : *row->lstItem)
            if (!moving.contains(i))
                all.append({startOf(i), endOf(i), nullptr});
        std::sort(all.begin(), all.end(), [](const Span2& x, const Span2& y) { return x.s < y.s; });
        QSet<TImageVideo*> clash;
        int64_t reach = INT64_MIN;
        TImageVideo* reachOwner = nullptr;
        for (const Span2& sp : all) {
            if (sp.s < reach) {
                if (sp.mover)
                    clash.insert(sp.mover);
                if (reachOwner)
                    clash.insert(reachOwner);
            }
            if (sp.e > reach) {
                reach = sp.e;
                reachOwner = sp.mover;
            }
        }
        for (const Move& m : moves)
            if (!clash.contains(m.item))
                setTimes(m.item, m.start, m.start + m.len);
        for (const Move& m : moves)
            if (clash.contains(m.item)) {
                const int64_t d = m.len;
                if (const auto at = FreeStartOnRow(row, m.start, d, {m.item}))
                    setTimes(m.item, *at, *at + d);
            }
    }
}

void TimelineEditor::removeEmptyRows() {
    for (int t :
         {Material_TYPE_PICTUREINVIDEO, Material_TYPE_TEXT, Material_TYPE_MUSIC, Material_TYPE_RECORDAUDIO})
        m_rows.DeleteEmptyPictureInVideoTimeLine(t);
    for (int t :
         {Material_TYPE_FILTER, Material_TYPE_VIDEOEFFECT, Material_TYPE_ANIMATION, Material_TYPE_OVERLAY})
        m_rows.AutoDeleteEmptyTimeLine(t);
}

void TimelineEditor::finish(PTimeLineItem row) {
    m_rows.ReposeTimeLineItem();
    RefreshMainVideoTransWhenChange();
    RefreshPIPVideoTransWhenChange();
    int64_t total = 0;
    if (m_rows.list())
        for (PTimeLineItem r : *m_rows.list())
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem)
                    total = std::max(total, endOf(i));
    g_nTotalTime = total;
    if (TimelineEngine* e = TimelineEngine::instance())
        e->UpdateAllSceneTimeline(nullptr, row, false, true);
    TimelineHost* host = TimelineHost::instance();
    host->SetProjectChanged();
    host->SetUndoRedoState(CanUndo(), CanRedo());
    host->SetOptionBtnStatus();
    host->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
    if (afterEdit)
        afterEdit();
}

void TimelineEditor::push(std::unique_ptr<TActionStep> step) {
    // A step that names no item would sit on the stack and do nothing: not recorded.
    if (!step || step->arrImgVideo.empty())
        return;
    g_ListAction.push_back(std::move(step));
    g_ListRecover.clear();
}

void TimelineEditor::FreeActionSteps() {
    g_ListAction.clear();
    g_ListRecover.clear();
    TimelineHost::instance()->SetUndoRedoState(false, false);
}

// ---------------------------------------------------------------- undo and redo

void TimelineEditor::restore(TActionStep& step, TActionList& inverseList) {
    auto inv = std::make_unique<TActionStep>();
    inv->nAction = InverseActionCode(step.nAction);
    inv->nSeekTime = g_nSeekTime;
    auto& cells = step.arrImgVideo;
    std::vector<TImageVideo*> items(cells.size(), nullptr);
    std::vector<bool> wasOn(cells.size(), false);
    std::vector<int> wasType(cells.size(), -1);
    std::vector<int> invIndex(cells.size(), -1); // the inverse cell of each item
    for (size_t i = 0; i < cells.size(); ++i) {
        TImageVideo* it = cells[i].owned ? cells[i].owned.get() : TImageVideo::FindBySerial(cells[i].serial);
        items[i] = it;
        if (!it)
            continue;
        TActionCell now = snapshot(it, cells[i].isFull());
        wasOn[i] = now.bOnTimeLine;
        wasType[i] = now.nLineType;
        invIndex[i] = int(inv->arrImgVideo.size());
        inv->arrImgVideo.push_back(std::move(now));
    }
    // Take every touched item off its row (the engine only hears of real changes), put
    // the records back, then put the items back in row order and list order.
    TimelineEngine* e = TimelineEngine::instance();
    std::vector<std::unique_ptr<TImageVideo>> held(cells.size());
    // One sweep per row takes the touched items out of its list (a step may touch thousands).
    std::map<PTimeLineItem, QSet<const TImageVideo*>> leaving;
    for (size_t i = 0; i < cells.size(); ++i)
        if (items[i] && !cells[i].owned && wasOn[i])
            leaving[items[i]->TimeLineItem()].insert(items[i]);
    std::map<const TImageVideo*, std::unique_ptr<TImageVideo>> taken;
    for (auto& [row, gone] : leaving)
        for (std::unique_ptr<TImageVideo>& p :
             row->lstItem->takeIf([&gone](TImageVideo* it) { return gone.contains(it); })) {
            const TImageVideo* key = p.get();
            taken[key] = std::move(p);
        }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!items[i])
            continue;
        if (cells[i].owned) {
            held[i] = std::move(cells[i].owned);
            continue;
        }
        if (!wasOn[i]) // neither on the timeline nor ours: another step owns it
            continue;
        TImageVideo* it = items[i];
        const bool engineChange = !cells[i].bOnTimeLine || cells[i].nLineType != wasType[i];
        held[i] = std::move(taken[it]);
        if (engineChange)
            detach(it);
        else
            it->SetTimeLineItem(nullptr);
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        TImageVideo* it = held[i].get();
        if (!it)
            continue;
        const TActionCell& c = cells[i];
        it->RefreshVideoInfo(c.VideoItem);
        it->SetbUse(c.bUse != 0);
        if (c.settings) {
            it->SetVideoEditInfo(&c.settings->EditInfo);
            it->SetrcMediaPos(c.settings->rcMediaPos);
            it->ArrTextInfo = c.settings->arrTextInfo;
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
    for (size_t i : order) {
        const TActionCell& c = cells[i];
        PTimeLineItem row = m_rows.FindTimeLineByIndex(c.nLineType, c.nLineIndex, kTimeLineDefaultColor);
        // Rows left empty were removed since; a row of that index may now hold others
        // where this item goes. Then it goes to a free row of its type.
        if (c.nLineType != Material_TYPE_VIDEO &&
            !isFree(spansOf(row, {}), c.VideoItem.nStartTimeLine,
                    c.VideoItem.nEndTimeLine - c.VideoItem.nStartTimeLine)) {
            PTimeLineItem other = nullptr;
            for (PTimeLineItem r : *m_rows.list())
                if (r->nType == c.nLineType &&
                    isFree(spansOf(r, {}), c.VideoItem.nStartTimeLine,
                           c.VideoItem.nEndTimeLine - c.VideoItem.nStartTimeLine)) {
                    other = r;
                    break;
                }
            row = other ? other : m_rows.AutoAddNewTimeLine(c.nLineType);
        }
        const bool engineChange = !wasOn[i] || wasType[i] != c.nLineType;
        if (!putOn(std::move(held[i]), row, c.nIndex, engineChange))
            WriteLog(QStringLiteral("undo: the engine did not take item %1 back").arg(c.serial));
    }
    // Restored edit settings reach the engine: mute, volume and split-off sound; the
    // clip's transition and zoom items come back as they were.
    for (const TActionCell& c : cells)
        if (c.isFull() && c.bOnTimeLine)
            if (TImageVideo* it = TImageVideo::FindBySerial(c.serial); it && it->TimeLineItem()) {
                ApplyItemVolume(it->TimeLineItem(), it);
                applyTransState(it, c.settings->Trans);
                applyScaleStates(it, c.settings->Scales);
                if (onItemRestored)
                    onItemRestored(it);
            }
    // Items the step takes off are now owned by the inverse cells that put them back.
    for (size_t i = 0; i < cells.size(); ++i)
        if (held[i])
            inv->arrImgVideo[invIndex[i]].owned = std::move(held[i]);
    (void)e;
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
    g_nSeekTime = step->nSeekTime;
    finish(nullptr);
    if (TimelineEngine* e = TimelineEngine::instance())
        e->SeekToTime(true, g_nSeekTime);
    return true;
}

bool TimelineEditor::btnRebackClick() {
    if (TimelineEngine* e = TimelineEngine::instance(); e && e->IsPreviewPlaying())
        e->PauseMaterial(true, true);
    return applyStep(g_ListAction, g_ListRecover);
}

bool TimelineEditor::btnRecoverClick() {
    if (TimelineEngine* e = TimelineEngine::instance(); e && e->IsPreviewPlaying())
        e->PauseMaterial(true, true);
    return applyStep(g_ListRecover, g_ListAction);
}

// ---------------------------------------------------------------- placement helpers

PTimeLineItem TimelineEditor::GetAutoAddToTimeLine(int64_t nStartTime, int64_t nTotalTime,
                                                   int nLineType) const {
    if (!m_rows.list())
        return nullptr;
    for (PTimeLineItem r : *m_rows.list())
        if (r->nType == nLineType && !r->bLock && isFree(spansOf(r, {}), nStartTime, nTotalTime))
            return r;
    return nullptr;
}

int64_t TimelineEditor::GetAutoAddPos(PTimeLineItem pItem) const {
    int64_t start = g_nSeekTime;
    if (!pItem || !pItem->lstItem || pItem->lstItem->isEmpty())
        return start;
    const TOwnedImageVideoList& l = *pItem->lstItem;
    auto under = [&](const TImageVideo* i) { return startOf(i) <= g_nSeekTime && g_nSeekTime < endOf(i); };
    const TImageVideo* hit = nullptr;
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

bool TimelineEditor::CheckCopyItemTimePos(int64_t nTotalTime, PTimeLineItem pItem,
                                          int64_t& nStartTime) const {
    if (!pItem || !pItem->lstItem)
        return false;
    const TImageVideo* match = nullptr;
    for (const TImageVideo* i : *pItem->lstItem)
        if (startOf(i) <= nStartTime && nStartTime <= endOf(i))
            match = i;
    if (!match)
        return false;
    QVector<const TImageVideo*> byStart(pItem->lstItem->begin(), pItem->lstItem->end());
    std::sort(byStart.begin(), byStart.end(),
              [](const TImageVideo* a, const TImageVideo* b) { return startOf(a) < startOf(b); });
    const TImageVideo* cur = match;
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

PTimeLineItem TimelineEditor::GetDefaultTimeLine(const MaterialTile* img) {
    if (!img || !m_rows.list() || m_rows.list()->isEmpty())
        return nullptr;
    const int kind = img->FnType;
    const TAddVideoInfo& a = img->FAddVideoInfo;
    int wanted = kind;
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
        if (r->nType == wanted || (wanted == Material_TYPE_MUSIC && r->nType == Material_TYPE_RECORDAUDIO) ||
            (clipTile && r->nType == Material_TYPE_PICTUREINVIDEO))
            return r;
    }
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
    case Material_TYPE_TRANS: {
        PTimeLineItem main = mainRow();
        return main && !main->bLock;
    }
    default:
        return false;
    }
}

// ---------------------------------------------------------------- building items

std::unique_ptr<TImageVideo> TimelineEditor::buildItem(const MaterialTile& img, PTimeLineItem row,
                                                       int64_t start) {
    const TAddVideoInfo& a = img.FAddVideoInfo;
    auto item = std::make_unique<TImageVideo>();
    TVideoItem v;
    v.nFileType = img.FnType;
    v.nVolume = a.nVolume;
    v.nStartTimeLine = std::max<int64_t>(0, start);
    v.nEndTimeLine = v.nStartTimeLine + a.nTotalTime;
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
    item->SetBounds(int(timeToX(v.nStartTimeLine, *m_pTimeRatio)), row->nTop,
                    int(lengthToWidth(a.nTotalTime, *m_pTimeRatio)), std::max(0, row->nHeight - 1));
    if (const QString icon = iconFor(t, a, textOnMain); !icon.isEmpty())
        item->SetIconImage(icon);
    if (t == Material_TYPE_TEXT || t == Material_TYPE_TEXT_AUDIO)
        item->InitTextInfo();
    return item;
}

TImageVideo* TimelineEditor::AddTimeLineTiem(int64_t nStartTime, const MaterialTile& img, PTimeLineItem pItem,
                                             int nInsertIndex) {
    if (!pItem)
        return nullptr;
    std::unique_ptr<TImageVideo> item = buildItem(img, pItem, nStartTime);
    if (pItem->nType == Material_TYPE_PICTUREINVIDEO) {
        item->InitScalePercent(5000);
        if (pItem->lstItem)
            for (TImageVideo* other : *pItem->lstItem)
                if (other->strMaterialPath().compare(item->strMaterialPath(), Qt::CaseInsensitive) == 0) {
                    item->SetrcMediaPos(other->rcMediaPos());
                    break;
                }
    }
    item->ReDraw();
    item->ReGetPreviewImg(false);
    TImageVideo* p = item.get();
    putOn(std::move(item), pItem, nInsertIndex, false);
    return p;
}

TImageVideo* TimelineEditor::AddTimeLineTiem_ByInfo(int nMaterialType, PTimeLineItem pItem,
                                                    const TAddVideoInfo& AddVideoInfo,
                                                    const TVideoItem& VideoItemInfo,
                                                    const QString& strDisplayText,
                                                    const QString& strMaterialType,
                                                    const QString& strMaterialPath) {
    if (!pItem)
        return nullptr;
    if (nMaterialType == Material_TYPE_VIDEOEFFECT && pItem->nType == Material_TYPE_FILTER)
        pItem->nType = Material_TYPE_VIDEOEFFECT;
    MaterialTile tile;
    tile.FnType = nMaterialType;
    tile.FAddVideoInfo = AddVideoInfo;
    tile.FstrDisplayText = strDisplayText;
    tile.strMaterialType = strMaterialType;
    tile.strMaterialPath = strMaterialPath;
    std::unique_ptr<TImageVideo> item = buildItem(tile, pItem, VideoItemInfo.nStartTimeLine);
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
    if (!g_bIsLoadingProject || pItem->nType == Material_TYPE_PICTUREINVIDEO)
        item->ReGetPreviewImg(false);
    int at = -1;
    if (pItem->nType == Material_TYPE_VIDEO && pItem->lstItem) {
        at = 0;
        for (int k = pItem->lstItem->size() - 1; k >= 0; --k)
            if (startOf(pItem->lstItem->at(k)) <= v.nStartTimeLine) {
                at = k + 1;
                break;
            }
    }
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

// ---------------------------------------------------------------- adding materials

TImageVideo* TimelineEditor::AddMaterialToTimeLine(const MaterialTile* img, int nDestLineType,
                                                   bool bRefreshPreview, bool bSeekToEnd,
                                                   PTimeLineItem pDestItem, int64_t nAddTime) {
    if (!img || m_bAdding || !m_rows.list())
        return nullptr;
    m_bAdding = true;
    auto guard = qScopeGuard([this] { m_bAdding = false; });
    SendUsageTask(AddMaterialUsageTask(img->MaterialNetInfo));
    TimelineEngine* e = TimelineEngine::instance();
    TimelineHost* host = TimelineHost::instance();
    if (e) {
        e->ClosePictureInVideoUpLayer();
        e->SwithcMainPlay(false);
    }
    const TAddVideoInfo& a = img->FAddVideoInfo;
    if (a.bSubtitle) // subtitle files are imported as subtitle items by their own window
        return nullptr;
    const int kind = img->FnType;
    const bool audio = a.bAudio || kind == Material_TYPE_MUSIC || kind == Material_TYPE_RECORDAUDIO;
    const int64_t len = a.nTotalTime;
    if (kind == Material_TYPE_TRANS) {
        if (e && e->IsPreviewPlaying())
            e->PauseMaterial(true, true);
        return AutoAddTrans(img); // transitions go between clips by their own rules
    }
    if (len <= 0)
        return nullptr; // nothing of no length goes on the timeline
    auto usable = [](PTimeLineItem r, int type) { return r && !r->bLock && r->nType == type; };
    auto newRow = [&](int type) { return m_rows.AutoAddNewTimeLine(type); };

    PTimeLineItem row = nullptr;
    int64_t start = 0;
    int index = -1;
    bool clip = false;
    if ((kind == Material_TYPE_VIDEO && !audio) || img->IsTextHeadOrEnd()) {
        clip = true;
        const bool title = img->IsTextHeadOrEnd();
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
            const int64_t ref =
                bRefreshPreview && e && e->HasVirtualVideo() ? e->rdVEGetCurrentPlaybackTime() : g_nSeekTime;
            TImageVideo* found = nDestLineType != Material_TYPE_PICTUREINVIDEO
                                     ? m_rows.FindVideoItemByTime(row->nType, ref)
                                     : nullptr;
            if (found && row->lstItem) {
                index = row->lstItem->indexOf(found) + 1;
                start = endOf(found);
            }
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
        if (clip || audio) {
            const int type = row->nType;
            row = GetAutoAddToTimeLine(start, len, type);
            if (!row)
                row = newRow(type);
        } else {
            start = *fitIntoGap(spansOf(row, {}), start, len, true);
        }
        index = -1;
    }
    if (!row)
        return nullptr;

    Transaction txn(*this, ACTION_TYPE_ADD);
    const bool onMain = row->nType == Material_TYPE_VIDEO;
    Followers followers;
    if (onMain) {
        const int from = index < 0 || !row->lstItem ? int(row->lstItem ? row->lstItem->size() : 0) : index;
        txn.touchMainRow(from);
        followers = collectMainFollowers(txn, from);
    }
    TImageVideo* item = addTileOnRow(*img, row, start, index);
    if (!item)
        return nullptr;
    txn.added(item);
    if (onMain) {
        repackMain();
        followMainClips(followers, {}); // items that started on a clip keep their place on it
    }
    if (bRefreshPreview) {
        UnSelectedVideoTimeLineItem(item);
        g_SelectVideoTimeLineItem = item;
        item->SetSelected(true);
    }
    g_nSeekTime = bSeekToEnd ? endOf(item) : startOf(item);
    txn.commit();
    finish(row);
    if (bRefreshPreview && e) {
        if (e->HasVirtualVideo())
            e->rdVEPreviewSeek(g_nSeekTime + 100000);
        e->SetbtnPlaySlipPos(g_nSeekTime);
    }
    if (!item->bUse() && (row->nType == Material_TYPE_TEXT || row->nType == Material_TYPE_TEXT_AUDIO))
        host->SetTextStatus(item, false);
    return item;
}

TImageVideo* TimelineEditor::AddPreviewMaterialToTimeLine(const MaterialTile* img, int64_t nStartTime) {
    if (!img || m_bAdding || img->FAddVideoInfo.nTotalTime <= 0)
        return nullptr;
    PTimeLineItem main = mainRow();
    if (!main)
        return nullptr;
    m_bAdding = true;
    auto guard = qScopeGuard([this] { m_bAdding = false; });
    TimelineEngine* e = TimelineEngine::instance();
    if (e)
        e->ClosePictureInVideoUpLayer();
    RemovePreviewMaterial();
    // A sticker or animation shows above the clips as the picture of an animation row (one of
    // the preview's own, on no row list), never as a main-track scene.
    PTimeLineItem row = main;
    if (img->FnType == Material_TYPE_ANIMATION) {
        if (!m_previewRow)
            m_previewRow = std::make_unique<TTimeLineItem>();
        m_previewRow->nType = Material_TYPE_ANIMATION;
        m_previewRow->bUse = main->bUse;
        m_previewRow->nTop = main->nTop;
        m_previewRow->nHeight = main->nHeight;
        row = m_previewRow.get();
    }
    std::unique_ptr<TImageVideo> item = buildItem(*img, row, nStartTime);
    item->SetMaterialType(img->FnType);
    item->SetVisible(false);
    if (img->FnType == Material_TYPE_TEXT)
        item->InitTextInfo();
    if (img->FnType == Material_TYPE_TRANS) {
        // Previewed on the clip under the play head when another clip follows it.
        TImageVideo* clip = m_rows.FindVideoItemByTime(Material_TYPE_VIDEO, g_nSeekTime);
        if (!clip || !main->lstItem || main->lstItem->last() == clip)
            return nullptr;
        item->SetimgTransParent(clip);
        if (e && clip->hScenes()) {
            const QByteArray file = img->strMaterialPath.toUtf8();
            if (img->strMaterialType == QLatin1String("shader"))
                e->rdVESetSceneTransitionWithShader(clip->hScenes(), file, item->Duration());
            else if (img->strMaterialType == QLatin1String("image"))
                e->rdVESetSceneTransitionWithGrayImage(clip->hScenes(), file, item->Duration());
        }
    } else if (e && !e->AddScene(item.get(), img->FnType)) {
        return nullptr;
    }
    m_preview = std::move(item);
    return m_preview.get();
}

void TimelineEditor::RemovePreviewMaterial() {
    if (!m_preview)
        return;
    if (TimelineEngine* e = TimelineEngine::instance(); e && m_preview->MaterialType() != Material_TYPE_TRANS)
        e->RemoveScene(m_preview.get(), true);
    m_preview.reset();
}

int TimelineEditor::AddSelectLocalMaterialToTimeLine(const QList<MaterialTile>& tiles,
                                                     PTimeLineItem pDragOnItem, bool bAddToPictureLine,
                                                     int64_t nAddTime) {
    const int64_t T = nAddTime < 0 ? g_nSeekTime : nAddTime;
    QList<const MaterialTile*> others, audio;
    for (const MaterialTile& t : tiles)
        (t.FAddVideoInfo.bAudio ? audio : others) << &t;
    int added = 0;
    PTimeLineItem target = pDragOnItem;
    int64_t at = nAddTime;
    for (int i = 0; i < others.size(); ++i) {
        const bool last = i == others.size() - 1;
        const bool refresh = last && audio.isEmpty();
        TImageVideo* item = nullptr;
        if (!bAddToPictureLine) {
            item = AddMaterialToTimeLine(others[i], -1, refresh, !last, target, at);
        } else {
            if (target && target->nType == Material_TYPE_VIDEO) {
                target = m_rows.FindTimeLineByType(Material_TYPE_VIDEO);
                item = AddMaterialToTimeLine(others[i], Material_TYPE_VIDEO, refresh, !last, target, at);
            } else {
                if (!target || target->nType != Material_TYPE_PICTUREINVIDEO)
                    target = m_rows.AutoAddNewTimeLine(Material_TYPE_PICTUREINVIDEO);
                item = AddMaterialToTimeLine(others[i], Material_TYPE_PICTUREINVIDEO, refresh, !last, target,
                                             at);
            }
        }
        if (item) {
            ++added;
            if (at >= 0)
                at = endOf(item); // the next one lands after it
        }
    }
    if (!audio.isEmpty())
        g_nSeekTime = T;
    for (int i = 0; i < audio.size(); ++i) {
        const bool last = i == audio.size() - 1;
        if (AddMaterialToTimeLine(audio[i], -1, last, !last, nullptr, T))
            ++added;
    }
    if (TimelineEngine* e = TimelineEngine::instance()) {
        if (e->HasVirtualVideo())
            e->rdVEPreviewSeek(g_nSeekTime + 100000);
        e->SetbtnPlaySlipPos(g_nSeekTime);
    }
    return added;
}

// ---------------------------------------------------------------- editing

bool TimelineEditor::DeleteItems(const QList<TImageVideo*>& items) {
    QList<TImageVideo*> doomed;
    bool mainTouched = false;
    for (TImageVideo* i : items) {
        if (!i || doomed.contains(i) || !i->TimeLineItem() || !m_rows.IsTimeLineExists(i->TimeLineItem()) ||
            !onRowList(i->TimeLineItem(), i) || i->TimeLineItem()->bLock)
            continue;
        doomed << i;
        mainTouched |= i->TimeLineItem()->nType == Material_TYPE_VIDEO;
    }
    if (doomed.isEmpty())
        return false;
    Transaction txn(*this, ACTION_TYPE_DELETE);
    Followers followers;
    if (mainTouched) {
        int from = INT_MAX;
        for (TImageVideo* i : doomed)
            if (i->TimeLineItem()->nType == Material_TYPE_VIDEO)
                from = std::min(from, int(i->TimeLineItem()->lstItem->indexOf(i)));
        txn.touchMainRow(from);
        followers = collectMainFollowers(txn, from);
    }
    // All engine removals first, then one re-timing of the rows.
    for (TImageVideo* i : doomed)
        txn.touch(i);
    for (TImageVideo* i : doomed)
        txn.keep(takeOff(i));
    if (mainTouched) {
        repackMain();
        QSet<const TImageVideo*> gone;
        for (TImageVideo* i : doomed)
            gone.insert(i);
        followMainClips(followers, gone);
    }
    removeEmptyRows();
    txn.commit();
    finish(nullptr);
    return true;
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
    const auto start = FreeStartOnRow(toRow, nNewStart, d, {item});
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

bool TimelineEditor::TrimItem(TImageVideo* item, bool bLeftEdge, int64_t nEdgeTime) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item) ||
        item->TimeLineItem()->bLock)
        return false;
    PTimeLineItem row = item->TimeLineItem();
    const bool onMain = row->nType == Material_TYPE_VIDEO;
    const TVideoItem& v = item->VideoItemInfo();
    TrimInput in;
    in.leftEdge = bLeftEdge;
    in.start = v.nStartTimeLine;
    in.end = v.nEndTimeLine;
    in.startCut = v.nStartCutTime;
    in.endCut = v.nEndCutTime;
    in.total = v.nTotalTime;
    in.speed = item->VideoEditInfo()->fSpeed;
    in.hasSource = item->HasSourceLength() && row->nType != Material_TYPE_PICTUREINVIDEO &&
                   row->nType != Material_TYPE_ANIMATION;
    in.keepStart = onMain;
    in.newEdge = nEdgeTime;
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
    g_nSeekTime = bLeftEdge ? r.start : r.end;
    txn.commit();
    finish(row);
    return true;
}

TImageVideo* TimelineEditor::SplitItemAudio(TImageVideo* item) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item) ||
        item->TimeLineItem()->bLock)
        return nullptr;
    PTimeLineItem from = item->TimeLineItem();
    if ((from->nType != Material_TYPE_VIDEO && from->nType != Material_TYPE_PICTUREINVIDEO) ||
        (item->MaterialType() != Material_TYPE_VIDEO && item->MaterialType() != Material_TYPE_ANIMATION) ||
        item->VideoEditInfo()->bSplitAudio || !item->AddVideoInfo.bHasAudioTrack ||
        item->VideoItemInfo().bImage)
        return nullptr;
    const TVideoItem v = item->VideoItemInfo();
    const int64_t len = item->Duration();
    Transaction txn(*this, ACTION_TYPE_SPLITAUDIO);
    txn.touch(item);
    // Placement never overlaps: the first music row free over the clip's time, else a new one.
    PTimeLineItem row = GetAutoAddToTimeLine(v.nStartTimeLine, len, Material_TYPE_MUSIC);
    if (!row)
        row = m_rows.AutoAddNewTimeLine(Material_TYPE_MUSIC);
    if (!row)
        return nullptr;
    auto audio = std::make_unique<TImageVideo>();
    audio->SetMaterialType(Material_TYPE_MUSIC);
    TVideoItem av = v;
    av.nEndTimeLine = av.nStartTimeLine + len;
    audio->RefreshVideoInfo(av);
    TVideoEditInfo edit = *item->VideoEditInfo();
    edit.bSplitAudio = 0;
    edit.bMute = row->bMute ? -1 : 0;
    audio->SetVideoEditInfo(&edit);
    audio->AddVideoInfo = item->AddVideoInfo;
    audio->SetstrMaterialPath(item->strMaterialPath());
    audio->SetstrMaterialType(item->strMaterialType());
    const QString text = item->strDisplayText();
    const QFileInfo fi(text);
    audio->SetstrDisplayText(
        fi.suffix().toLower() == QLatin1String("mp3")
            ? text
            : text.left(text.size() - (fi.suffix().isEmpty() ? 0 : fi.suffix().size() + 1)) +
                  QStringLiteral(".mp3"));
    audio->SetIconImage(g_strImagesDir + QStringLiteral("imgMusicListIcon_Drag.png"));
    audio->m_bOffline = item->m_bOffline;
    TImageVideo* a = putOnOrDrop(std::move(audio), row, -1);
    if (!a) {
        removeEmptyRows();
        return nullptr;
    }
    ApplyItemVolume(row, a);
    TVideoEditInfo clipEdit = *item->VideoEditInfo();
    clipEdit.bSplitAudio = -1;
    item->SetVideoEditInfo(&clipEdit);
    ApplyItemVolume(from, item);
    item->ClearPreviewImg();
    if (item->imgTrans())
        item->RefreshTransPos();
    if (!item->ListScale.isEmpty())
        item->RefreshScalePos();
    item->ReDraw();
    txn.added(a);
    txn.commit();
    finish(row);
    return a;
}

bool TimelineEditor::SetItemMute(TImageVideo* item, bool bMute) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item) ||
        item->TimeLineItem()->bLock || (item->VideoEditInfo()->bMute != 0) == bMute)
        return false;
    Transaction txn(*this, ACTION_TYPE_EDIT);
    txn.touch(item);
    item->VideoEditInfo()->bMute = bMute ? -1 : 0;
    ApplyItemVolume(item->TimeLineItem(), item); // the item's own volume comes back on unmute
    item->RefreshWaveBmp();
    item->ReDraw();
    txn.commit();
    finish(item->TimeLineItem());
    return true;
}

bool TimelineEditor::EditItem(TImageVideo* item, const TVideoEditInfo& info) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item))
        return false;
    PTimeLineItem row = item->TimeLineItem();
    const double newSpeed = info.fSpeed > 0 ? info.fSpeed : 1.0;
    const TVideoItem v = item->VideoItemInfo();
    const bool retime =
        row->nType == Material_TYPE_VIDEO && newSpeed != speedOf(item) && v.nEndCutTime > v.nStartCutTime;
    if (retime && row->bLock)
        return false;
    Transaction txn(*this, ACTION_TYPE_EDIT); // recorded for items with keyframes too
    txn.touch(item);
    Followers followers;
    if (retime) {
        const int index = int(row->lstItem->indexOf(item));
        txn.touchMainRow(index);
        followers = collectMainFollowers(txn, index);
    }
    item->SetVideoEditInfo(&info);
    if (retime) {
        const int64_t len =
            std::max<int64_t>(1, std::llround(double(v.nEndCutTime - v.nStartCutTime) / newSpeed));
        setTimes(item, v.nStartTimeLine, v.nStartTimeLine + len);
        repackMain();
        followMainClips(followers, {});
    }
    ApplyItemVolume(row, item);
    item->ReDraw();
    txn.commit();
    finish(retime ? nullptr : row);
    return true;
}

bool TimelineEditor::RecordItemEdit(TImageVideo* item, const SLIDE_RECT& rcBefore,
                                    const TVideoEditInfo& infoBefore) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item))
        return false;
    const SLIDE_RECT& now = item->rcMediaPos();
    const bool sameRect = now.Left == rcBefore.Left && now.Top == rcBefore.Top &&
                          now.Right == rcBefore.Right && now.Bottom == rcBefore.Bottom;
    if (sameRect && item->VideoEditInfo()->nAngle == infoBefore.nAngle &&
        item->VideoEditInfo()->nScalePercent == infoBefore.nScalePercent)
        return false;
    Transaction txn(*this, ACTION_TYPE_EDIT);
    txn.touch(item);
    txn.setBefore(item, rcBefore, infoBefore);
    txn.commit();
    finish(item->TimeLineItem());
    return true;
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

void TimelineEditor::CopyItems(const QList<TImageVideo*>& items) {
    m_copied.clear();
    for (TImageVideo* i : items) {
        if (!i || !i->TimeLineItem() || !onRowList(i->TimeLineItem(), i))
            continue;
        Copied c;
        c.rowType = i->TimeLineItem()->nType;
        c.v = i->VideoItemInfo();
        c.add = i->AddVideoInfo;
        c.edit = *i->VideoEditInfo();
        c.texts = i->ArrTextInfo;
        for (TTextInfo& t : c.texts)
            t.hCap = nullptr; // captions belong to the original
        c.rc = i->rcMediaPos();
        c.kind = i->MaterialType();
        c.path = i->strMaterialPath();
        c.type = i->strMaterialType();
        c.display = i->strDisplayText();
        m_copied << c;
    }
    std::sort(m_copied.begin(), m_copied.end(),
              [](const Copied& a, const Copied& b) { return a.v.nStartTimeLine < b.v.nStartTimeLine; });
}

bool TimelineEditor::CutItems(const QList<TImageVideo*>& items) {
    CopyItems(items);
    return DeleteItems(items);
}

int TimelineEditor::PasteItems(int64_t nTime, TImageVideo** last) {
    if (last)
        *last = nullptr;
    if (m_copied.isEmpty() || !m_rows.list())
        return 0;
    // Clips of the main row go in after the clip under the play head; the items of the other
    // rows at the clicked time (the play head without one), keeping their distances from the
    // earliest of them.
    const int64_t at = nTime < 0 ? g_nSeekTime : nTime;
    int64_t base = -1;
    for (const Copied& c : m_copied)
        if (c.rowType != Material_TYPE_VIDEO && (base < 0 || c.v.nStartTimeLine < base))
            base = c.v.nStartTimeLine;
    Transaction txn(*this, ACTION_TYPE_ADD);
    PTimeLineItem main = mainRow();
    if (main && main->lstItem)
        txn.touchMainRow();
    QList<std::pair<TImageVideo*, PTimeLineItem>> made;
    int mainIndex = -1;
    if (main && main->lstItem)
        if (TImageVideo* under = m_rows.FindVideoItemByTime(Material_TYPE_VIDEO, g_nSeekTime))
            mainIndex = main->lstItem->indexOf(under) + 1;
    for (const Copied& c : m_copied) {
        const int64_t d = c.v.nEndTimeLine - c.v.nStartTimeLine;
        int64_t start = c.rowType == Material_TYPE_VIDEO ? 0 : at + (c.v.nStartTimeLine - base);
        PTimeLineItem row = nullptr;
        int index = -1;
        if (c.rowType == Material_TYPE_VIDEO) {
            if (!main || main->bLock)
                continue;
            row = main;
            index = mainIndex < 0 ? -1 : mainIndex++;
        } else {
            // At the clicked time on a free row of the type, else after what lies there.
            row = GetAutoAddToTimeLine(start, d, c.rowType);
            if (!row)
                if (PTimeLineItem first = m_rows.FindTimeLineByType(c.rowType)) {
                    CheckCopyItemTimePos(d, first, start);
                    if (auto s = FreeStartOnRow(first, start, d); s)
                        start = *s, row = first;
                }
            if (!row)
                row = m_rows.AutoAddNewTimeLine(c.rowType);
            if (!row)
                continue;
        }
        auto item = std::make_unique<TImageVideo>();
        item->SetMaterialType(c.kind);
        TVideoItem v = c.v;
        v.nStartTimeLine = start;
        v.nEndTimeLine = start + d;
        item->RefreshVideoInfo(v);
        item->SetVideoEditInfo(&c.edit);
        item->AddVideoInfo = c.add;
        item->ArrTextInfo = c.texts;
        item->SetrcMediaPos(c.rc);
        item->SetstrMaterialPath(c.path);
        item->SetstrMaterialType(c.type);
        item->SetstrDisplayText(c.display);
        item->SetbUse(row->bUse != 0);
        TImageVideo* p = putOnOrDrop(std::move(item), row, index);
        if (!p)
            continue;
        if (const QString icon = iconFor(row->nType, c.add, c.kind == Material_TYPE_TEXT); !icon.isEmpty())
            p->SetIconImage(icon);
        txn.added(p);
        made << std::pair(p, row);
        if (c.rowType == Material_TYPE_VIDEO)
            repackMain();
    }
    if (made.isEmpty()) {
        removeEmptyRows();
        return 0;
    }
    txn.commit();
    finish(nullptr);
    if (last)
        *last = made.last().first;
    return int(made.size());
}

// ---------------------------------------------------------------- selection

QList<TImageVideo*> TimelineEditor::SelectedItems() const {
    QList<TImageVideo*> out;
    if (m_rows.list())
        for (PTimeLineItem r : *m_rows.list())
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem)
                    if (i->Selected())
                        out << i;
    return out;
}

void TimelineEditor::UnSelectedVideoTimeLineItem(TImageVideo* imgIgnore) {
    if (m_rows.list())
        for (PTimeLineItem r : *m_rows.list())
            if (r->lstItem)
                for (TImageVideo* i : *r->lstItem) {
                    if (i->imgTrans() && i->imgTrans()->Selected())
                        i->imgTrans()->SetSelected(false);
                    for (TImageVideo* s : i->ListScale)
                        if (s->Selected())
                            s->SetSelected(false);
                    if (i != imgIgnore && i->Selected())
                        i->SetSelected(false);
                }
    if (!imgIgnore)
        g_SelectVideoTimeLineItem = nullptr;
}

void TimelineEditor::SelectedAllVideoTimeLineItem() {
    if (!m_rows.list())
        return;
    for (PTimeLineItem r : *m_rows.list())
        if (!r->bLock && r->lstItem)
            for (TImageVideo* i : *r->lstItem) {
                for (TImageVideo* x : {i->imgTrans(), i})
                    if (x && !x->Selected()) {
                        x->m_bMouseDownForSelect = true; // no edit panel for a select-all
                        x->SetSelected(true);
                        x->m_bMouseDownForSelect = false;
                    }
            }
}

int TimelineEditor::SelectInRect(const QRect& band) {
    int n = 0;
    if (!m_rows.list())
        return 0;
    for (PTimeLineItem r : *m_rows.list()) {
        if (r->bLock || !r->lstItem)
            continue; // locked rows are skipped by the band
        for (TImageVideo* i : *r->lstItem) {
            const bool in = i->BoundsRect().intersects(band);
            if (in != i->Selected()) {
                i->m_bMouseDownForSelect = true;
                i->SetSelected(in);
                i->m_bMouseDownForSelect = false;
            }
            if (in) {
                ++n;
                if (!g_SelectVideoTimeLineItem)
                    g_SelectVideoTimeLineItem = i;
            }
        }
    }
    return n;
}

} // namespace tl
