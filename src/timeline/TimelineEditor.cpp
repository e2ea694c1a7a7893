// The editor's model primitives: items taken off and put on rows (with the engine's
// refusal handled in one place), the main row's packing and the items that follow its
// clips, and the end of every request.
#include "timeline/TimelineEditor.h"

#include "core/Log.h"
#include "timeline/EditMath.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TransitionRules.h"
#include "timeline/UndoCellPool.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace tl {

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

TimelineEditor::TimelineEditor(TimelineRows& rows)
    : m_rows(rows), m_pTimeRatio(&rows.timeRatio), m_settleTimer(std::make_unique<QTimer>()) {
    m_settleTimer->setSingleShot(true);
    m_settleTimer->setInterval(0); // after the events waiting, the repaint of the request among them
    QObject::connect(m_settleTimer.get(), &QTimer::timeout, [this] { settleUndoCells(); });
    settleUndoCellsWhenIdle();
}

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
    // One walk of the row's list at most; none with a right hint (a step over a whole file).
    int32_t index = -1;
    if (row && row->lstItem && m_rows.IsTimeLineExists(row))
        index = indexHint >= 0 && indexHint < row->lstItem->size() && row->lstItem->at(indexHint) == item
                    ? indexHint
                    : int32_t(row->lstItem->indexOf(item));
    c.bOnTimeLine = index >= 0;
    if (c.bOnTimeLine) {
        c.nIndex = index;
        c.nLineType = row->nType;
        c.nLineIndex = m_rows.FindTimeLineIndex(row);
    }
    c.VideoItem = item->VideoItemInfo();
    c.bUse = item->bUse() ? -1 : 0;
    if (full) {
        c.settings.reset(new TActionCellSettings{item->rcMediaPos(), *item->VideoEditInfo(),
                                                 item->ArrTextInfo, transStateOf(item), scaleStatesOf(item),
                                                 item->KeyFramesCopy(), item->AudioEq(),
                                                 item->strDisplayText(), item->DefaultSubtitleText()});
    }
    return c;
}

std::unique_ptr<TImageVideo> TimelineEditor::takeOff(TImageVideo* item) {
    PTimeLineItem row = item->TimeLineItem();
    std::unique_ptr<TImageVideo> owned = row && row->lstItem ? row->lstItem->take(item) : nullptr;
    if (owned)
        detach(item);
    return owned;
}

void TimelineEditor::detach(TImageVideo* item, bool retimeOthers) {
    if (item->Selected())
        item->SetSelected(false);
    if (g_SelectVideoTimeLineItem == item)
        g_SelectVideoTimeLineItem = nullptr;
    if (tl::CompositionPort* e = tl::composition())
        e->RemoveScene(item, retimeOthers);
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
    return addToEngine(item, row->nType);
}

void TimelineEditor::placeOnRow(TImageVideo* item, int rowType) {
    const int kind = item->MaterialType();
    if (kind == Material_TYPE_TEXT || rowType == Material_TYPE_TEXT || rowType == Material_TYPE_TEXT_AUDIO)
        return;
    const bool pictureRow = rowType == Material_TYPE_VIDEO || rowType == Material_TYPE_PICTUREINVIDEO ||
                            rowType == Material_TYPE_ANIMATION;
    if (pictureRow) {
        if (IsSlideRectEmpty(item->rcMediaPos()))
            if (tl::CompositionPort* e = tl::composition())
                item->SetrcMediaPos(e->GetAutoMaterialPos(item));
    } else if (kind != Material_TYPE_VIDEO && kind != Material_TYPE_ANIMATION) {
        item->SetrcMediaPos(SLIDE_RECT{0, 0, 1, 1}); // a clip off the picture rows shows nothing
    }
}

bool TimelineEditor::addToEngine(TImageVideo* item, int rowType) {
    tl::CompositionPort* e = tl::composition();
    if (!e)
        return true;
    placeOnRow(item, rowType);
    return e->AddScene(item, rowType);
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
    // Subtitles read theirs once their words are set (TfrmMain::AddSubtitleToTimeLine).
    if (readNewTexts && item->MaterialType() == Material_TYPE_TEXT &&
        item->strMaterialType() != QLatin1String("sub"))
        readNewTexts(item);
    if (!addToEngine(item, row->nType)) { // an offline item gets its black span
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
        // Only the clips that move have followers to collect.
        if (starts.size() >= fromIndex) {
            Follow& f = out[c->Serial()];
            f.oldStart = startOf(c);
            f.oldSpeed = speedOf(c);
        }
        starts << startOf(c);
        clips << c;
    }
    for (PTimeLineItem r : *m_rows.list())
        if (followsMainClips(r->nType) && r->lstItem)
            for (int place = 0; place < r->lstItem->size(); ++place) {
                TImageVideo* i = r->lstItem->at(place);
                const auto it = std::upper_bound(starts.begin(), starts.end(), startOf(i));
                if (it == starts.begin())
                    continue;
                const int k = int(it - starts.begin()) - 1;
                TImageVideo* clip = clips[k];
                if (k >= fromIndex && startOf(i) < endOf(clip)) {
                    out[clip->Serial()].items << i;
                    // Its place is known here: looking it up would walk the row once per follower.
                    txn.touch(i, false, place);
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
    m_rows.DeleteEmptyFurtherTimeLines(Material_TYPE_TEXT_AUDIO);
}

void TimelineEditor::finish(PTimeLineItem row) {
    // Only what the request moved is laid out again: an edit of a long project leaves most items
    // where they are. Items that moved on other rows than the one named (texts following the main
    // track's clips) have the engine re-time every row.
    const QSet<PTimeLineItem> moved = m_rows.ReposeChangedItems();
    // A row that came or went moved the rows below it: each header stands beside its row again.
    if (rowsLaidOut)
        rowsLaidOut();
    if (row)
        for (PTimeLineItem r : moved)
            if (r != row) {
                row = nullptr;
                break;
            }
    RefreshMainVideoTransWhenChange();
    RefreshPIPVideoTransWhenChange();
    g_nTotalTime = m_rows.ItemsEnd();
    TimelineHost* host = TimelineHost::instance();
    // Clip lengths, undo and redo may have changed a transition under its open panel.
    if (PTimeLineItem main = mainRow(); main && main->lstItem)
        for (TImageVideo* clip : *main->lstItem)
            if (TImageVideo* trans = clip->imgTrans())
                host->RefreshTransTimeWhenEdit(trans);
    host->SetProjectChanged();
    host->SetUndoRedoState(CanUndo(), CanRedo());
    host->SetOptionBtnStatus();
    host->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
    announce(row, true);
    if (afterEdit)
        afterEdit();
}

void TimelineEditor::announce(PTimeLineItem row, bool retime, bool length) {
    // One announcement for the whole request: the bridge re-applies the changed items and
    // re-lays the engine's timing once.
    EditAnnouncement change{row, retime, length, takeNotedChanges()};
    if (tl::CompositionPort* e = tl::composition())
        e->Announce(change);
}

void TimelineEditor::push(std::unique_ptr<TActionStep> step) {
    // A step that names no item would sit on the stack and do nothing: not recorded.
    if (!step || step->arrImgVideo.empty())
        return;
    CloseLiveStep(); // a live edit made before this request goes first
    g_ListAction.push_back(std::move(step));
    for (std::unique_ptr<TActionStep>& gone : g_ListRecover)
        recycleCells(gone->arrImgVideo);
    g_ListRecover.clear();
    settleUndoCellsWhenIdle();
}

void TimelineEditor::settleUndoCellsWhenIdle() {
    if (QCoreApplication::instance()) // a timer needs the event loop
        m_settleTimer->start();
}

void TimelineEditor::settleUndoCells() {
    for (const TActionList* stack : {&g_ListAction, &g_ListRecover})
        for (const std::unique_ptr<TActionStep>& step : *stack)
            fitCells(step->arrImgVideo);
    // A step names each item once: those on the timeline, and a few it adds.
    keepRoomReady(size_t(m_rows.GetTotalVideoCount()) + 64);
}

void TimelineEditor::FreeActionSteps() {
    // The steps own the items they took off the timeline. The host hears of the empty stacks
    // while those items still exist, so that what names them (a subtitle's row) lets go first.
    m_liveStep.reset();
    m_liveItems.clear();
    const TActionList actions = std::move(g_ListAction), recovers = std::move(g_ListRecover);
    g_ListAction.clear();
    g_ListRecover.clear();
    // The room kept for the next step was sized for this project (a cell per item of a long
    // project, tens of MB): it goes with the steps, and the next project's first edit makes its own.
    m_settleTimer->stop();
    releaseSpareCells();
    TimelineHost::instance()->SetUndoRedoState(false, false);
}

} // namespace tl
