// Transitions and zoom items: built on their clip, never on a row of their own. Adding
// transitions (one, several or random ones) is one undo step; the clips' full undo cells
// keep what hung on them.
#include "core/DpiScale.h"
#include "core/Log.h"
#include "timeline/EditMath.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/StripMath.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TransitionRules.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>

namespace tl {

namespace {

int scaled(int n) {
    return int(RoundHalfToEven(n * g_fDPI));
}

bool isTextClip(const TImageVideo* c) {
    return c->MaterialType() == Material_TYPE_TEXT;
}

// The transition takes a length centred on its cut, and its clip's scene follows.
void setTransLength(TImageVideo* clip, TImageVideo* trans, int64_t d) {
    // The record is read only after SetTransDuration, so what that call left in it is written back
    // and not lost to an older copy. Cut end and total must both equal d.
    trans->SetTransDuration(d);
    TVideoItem v = trans->VideoItemInfo();
    v.nEndCutTime = v.nTotalTime = d;
    trans->RefreshVideoInfo(v);
    clip->RefreshTransTimeLine();
}

} // namespace

// Builds the transition and hangs it on the clip, with no undo step and no null or lock checks;
// callers do those. An undoable caller must touch the clip first, because SetimgTrans frees the
// old transition. The clip owns the result, so the returned pointer lasts only as long as the clip
// keeps this transition.
TImageVideo* TimelineEditor::buildTrans(const MaterialTile& img, TImageVideo* clip) {
    const TAddVideoInfo& a = img.FAddVideoInfo;
    const TVideoItem& cv = clip->VideoItemInfo();
    // The length comes from the old transition if the clip has one, else from the tile, else it is
    // 1000000 when the tile has no positive length.
    int64_t d = a.nTotalTime > 0 ? a.nTotalTime : 1000000;
    if (const TImageVideo* old = clip->imgTrans())
        d = old->Duration(); // a replaced transition keeps its duration
    auto t = std::make_unique<TImageVideo>();
    TVideoItem v;
    v.nFileType = img.FnType;
    v.nVolume = a.nVolume;
    // The record covers the last d of the clip. A clip starting at 4000000 with a duration of
    // 3000000 and d of 1000000 gives 6000000 to 7000000.
    v.nEndTimeLine = cv.nStartTimeLine + clip->Duration();
    v.nStartTimeLine = v.nEndTimeLine - d;
    v.nStartCutTime = 0;
    v.nEndCutTime = d;
    v.nTotalTime = d;
    v.bImage = a.bImage;
    v.bAudio = a.bAudio;
    v.nFileSize = a.nFileSize;
    v.nWidth = a.nWidth;
    v.nHeight = a.nHeight;
    v.strPath = a.strPath;
    v.strCover = a.strCover;
    t->RefreshVideoInfo(v);
    t->SetMaterialType(img.FnType);
    t->SetTimeRatio(m_pTimeRatio);
    t->SetstrDisplayText(img.FstrDisplayText);
    t->SetstrMaterialPath(img.strMaterialPath);
    t->SetstrMaterialType(img.strMaterialType.isEmpty() ? transMaterialType(img.strMaterialPath)
                                                        : img.strMaterialType);
    // At least 2 pixels wide, however short the transition or small the time scale. The right edge
    // meets the clip's: a clip at 100 with width 300 and w of 40 puts the left edge at 360.
    const int w = std::max<int>(2, int(lengthToWidth(d, timeRatio())));
    t->SetBounds(clip->Left() + clip->Width() - w, -100, w, std::max(2, clip->Height() - scaled(30)));
    t->SetTimeLineItem(clip->TimeLineItem());
    t->SetimgTransParent(clip);
    // Taken before the move, which leaves t empty.
    TImageVideo* made = t.get();
    clip->SetimgTrans(std::move(t)); // frees a previous transition and lays the new one out
    return made;
}

bool TimelineEditor::SetTransDuration(TImageVideo* trans, int64_t nDuration) {
    TImageVideo* clip = trans ? trans->imgTransParent() : nullptr;
    // Both links must agree: the transition names the clip and the clip still holds this
    // transition. Otherwise the undo cell would record a clip whose transition is not the one
    // being changed.
    if (!clip || clip->imgTrans() != trans || !clip->TimeLineItem() || clip->TimeLineItem()->bLock)
        return false;
    // The clamp needs a maximum of at least 1. Asking for 5000000 where the maximum is 2000000
    // gives 2000000; if it already has that length, the call ends before a transaction opens and
    // leaves no undo step.
    const int64_t d = std::clamp<int64_t>(nDuration, 1, trans->GetMaxTransDuration());
    if (d == trans->Duration())
        return false;
    Transaction txn(*this, ACTION_TYPE_EDIT);
    txn.touch(clip); // its full cell keeps the transition as it was
    setTransLength(clip, trans, d);
    txn.commit();
    finish(clip->TimeLineItem());
    return true;
}

// The same change as SetTransDuration for a slider being dragged. The earlier state goes through
// liveTouch instead of a transaction of its own, and undo and redo close the live step before they
// act.
bool TimelineEditor::LiveTransDuration(TImageVideo* trans, int64_t nDuration) {
    TImageVideo* clip = trans ? trans->imgTransParent() : nullptr;
    if (!clip || clip->imgTrans() != trans || !onItsRow(clip) || clip->TimeLineItem()->bLock)
        return false;
    const int64_t d = std::clamp<int64_t>(nDuration, 1, trans->GetMaxTransDuration());
    if (d == trans->Duration())
        return false;
    liveTouch(clip); // its full cell keeps the transition as it was before the slider moved
    setTransLength(clip, trans, d);
    // Not finish(): that would tell the open panel of a new length from the timeline.
    TimelineHost* host = TimelineHost::instance();
    // With finish() left out, the changed mark, the undo and redo state and the announcement are
    // given here one by one.
    host->SetProjectChanged();
    host->SetUndoRedoState(CanUndo(), CanRedo());
    announce(clip->TimeLineItem(), false);
    return true;
}

// Sets every transition of the main row in one undo step and returns how many changed. 0 means
// either that the call was refused or that nothing differed.
int TimelineEditor::SetAllTransDuration(int64_t nDuration) {
    PTimeLineItem main = mainRow();
    if (!main || !main->lstItem || main->bLock || nDuration <= 0)
        return 0;
    Transaction txn(*this, ACTION_TYPE_EDIT);
    int changed = 0;
    for (TImageVideo* clip : *main->lstItem) {
        TImageVideo* trans = clip->imgTrans();
        if (!trans)
            continue;
        // Each transition is held to its own maximum, so the results may differ: asking for
        // 2000000 with maxima of 3000000 and 1500000 gives 2000000 and 1500000.
        const int64_t d = std::clamp<int64_t>(nDuration, 1, trans->GetMaxTransDuration());
        if (d == trans->Duration())
            continue;
        txn.touch(clip); // its full cell keeps the transition as it was
        setTransLength(clip, trans, d);
        ++changed;
    }
    // No clip was touched in this case, so the transaction is left without a commit.
    if (!changed)
        return 0;
    txn.commit();
    finish(main);
    return changed;
}

// The bare form: no undo step, no finish and no announcement. AddTransToDestVideo is the undoable
// one.
TImageVideo* TimelineEditor::AddTransToLineTime(const MaterialTile* img, TImageVideo* DestVideo) {
    if (!img || !DestVideo || !DestVideo->TimeLineItem())
        return nullptr;
    return buildTrans(*img, DestVideo);
}

TImageVideo* TimelineEditor::AddTransToLineTime_ByInfo(const QString& strTransFile,
                                                       const QString& strTransCover,
                                                       const QString& strDisplayText,
                                                       const QString& strMaterialType, int64_t nStart,
                                                       int64_t nEnd, TImageVideo* DestVideo) {
    // Refused before the clip is changed, so a missing file or an empty span leaves its present
    // transition in place. It also makes the length passed to buildTrans positive, so the fallback
    // length is not used.
    if (!DestVideo || !QFile::exists(strTransFile) || nEnd <= nStart)
        return nullptr;
    MaterialTile tile;
    tile.FnType = Material_TYPE_TRANS;
    tile.FAddVideoInfo.nTotalTime = nEnd - nStart;
    tile.FAddVideoInfo.bImage = -1;
    tile.FAddVideoInfo.strPath = strTransCover;
    tile.FAddVideoInfo.strCover = strTransCover;
    tile.FstrDisplayText = strDisplayText;
    tile.strMaterialPath = strTransFile;
    tile.strMaterialType = strMaterialType;
    // The old transition must go first: buildTrans would otherwise keep its duration in place of
    // nEnd - nStart.
    DestVideo->SetimgTrans(nullptr);
    TImageVideo* t = buildTrans(tile, DestVideo);
    TVideoItem v = t->VideoItemInfo();
    // buildTrans placed the transition at the clip's end; the caller's times replace that, and
    // RefreshTransPos then lays it out from the new record.
    v.nStartTimeLine = nStart;
    v.nEndTimeLine = nEnd;
    v.nEndCutTime = 1000000;
    t->RefreshVideoInfo(v);
    DestVideo->RefreshTransPos();
    return t;
}

TImageVideo* TimelineEditor::CopyTransToLineTime(TImageVideo* imgTrans, TImageVideo* DestVideo) {
    if (!imgTrans || !DestVideo || !DestVideo->TimeLineItem())
        return nullptr;
    TTransState s = transStateOf(imgTrans->imgTransParent());
    // When the parent clip yields no transition state, the state is filled in from the transition
    // itself.
    if (!s.bHas) {
        s.bHas = true;
        s.VideoItem = imgTrans->VideoItemInfo();
        s.nKind = imgTrans->MaterialType();
        s.strPath = imgTrans->strMaterialPath();
        s.strType = imgTrans->strMaterialType();
        s.strDisplay = imgTrans->strDisplayText();
    }
    s.VideoItem.nStartCutTime = 0;
    // The copy keeps its source's duration and ends where the target clip ends: an end of 9000000
    // and a duration of 800000 give a start of 8200000.
    const int64_t d = imgTrans->Duration();
    s.VideoItem.nEndTimeLine = DestVideo->VideoItemInfo().nEndTimeLine;
    s.VideoItem.nStartTimeLine = s.VideoItem.nEndTimeLine - d;
    // Everything needed from imgTrans has been copied by now. It may be the target's own
    // transition, which this call frees, so it must not be read below.
    DestVideo->SetimgTrans(nullptr);
    applyTransState(DestVideo, s);
    return DestVideo->imgTrans();
}

// Puts all pairs into one undo step and returns how many transitions were made. Pairs with a null
// tile or clip, or with a clip off the main row, are skipped without failing the rest.
int TimelineEditor::addTransitions(const QList<std::pair<const MaterialTile*, TImageVideo*>>& pairs,
                                   bool bSelectLast) {
    PTimeLineItem main = mainRow();
    if (!main || main->bLock)
        return 0;
    Transaction txn(*this, ACTION_TYPE_EDIT);
    TImageVideo* last = nullptr;
    int made = 0;
    for (const auto& [tile, clip] : pairs) {
        if (!tile || !clip || clip->TimeLineItem() != main)
            continue;
        txn.touch(clip); // its full cell keeps the transition it had (or none)
        if (TImageVideo* t = buildTrans(*tile, clip)) {
            clip->RefreshTransTimeLine(); // the clip's scene takes it (AddTrans)
            last = t;
            ++made;
        }
    }
    if (!made)
        return 0;
    if (bSelectLast && last) {
        // The old selection is cleared first so that only the last new transition ends up
        // selected; the seek time moves to its start.
        UnSelectedVideoTimeLineItem(nullptr);
        last->SetSelected(true);
        g_SelectVideoTimeLineItem = last;
        g_nSeekTime = last->VideoItemInfo().nStartTimeLine;
    }
    txn.commit();
    finish(main);
    if (bSelectLast && last)
        if (tl::TransportPort* e = tl::transport(); e && e->HasVirtualVideo())
            e->SeekToTime(true, g_nSeekTime);
    return made;
}

// bRefreshTimeLine only decides whether the new transition is selected and sought to; finish runs
// either way. A clip off the main row gives null, since addTransitions skips it.
TImageVideo* TimelineEditor::AddTransToDestVideo(const MaterialTile* img, TImageVideo* DestVideo,
                                                 bool bRefreshTimeLine) {
    if (!img || !DestVideo || !DestVideo->TimeLineItem() || DestVideo->TimeLineItem()->bLock)
        return nullptr;
    if (!addTransitions({{img, DestVideo}}, bRefreshTimeLine))
        return nullptr;
    return DestVideo->imgTrans();
}

TImageVideo* TimelineEditor::AutoAddTrans(const MaterialTile* img) {
    PTimeLineItem main = mainRow();
    if (!img || !main)
        return nullptr;
    TimelineHost* host = TimelineHost::instance();
    // Kept in the order of the main row's list, because the chosen indices are used directly on
    // that list below.
    QVector<MainClipInfo> clips;
    if (main->lstItem)
        for (TImageVideo* c : *main->lstItem)
            clips.append({c->Selected(), isTextClip(c)});
    std::optional<int> atPlay;
    if (tl::TransportPort* e = tl::transport()) {
        // The player's time counts only when it has a virtual video; otherwise the last seek time
        // stands in for the playhead.
        const int64_t t = e->HasVirtualVideo() ? e->CurrentPlaybackTime() : g_nSeekTime;
        if (TImageVideo* c = m_rows.FindVideoItemByTime(Material_TYPE_VIDEO, t))
            atPlay = main->lstItem->indexOf(c);
    }
    const TransTargets targets = chooseTransTargets(clips, atPlay);
    if (targets.fail == TransTargets::Need2Video) {
        host->ShowToast(host->ReadText(QStringLiteral("strTransNeed2Video")), 36);
        return nullptr;
    }
    if (targets.fail == TransTargets::NeedSelected) {
        host->ShowToast(host->ReadText(QStringLiteral("strTransNeedSelectedVideo")), 36);
        return nullptr;
    }
    QList<std::pair<const MaterialTile*, TImageVideo*>> pairs;
    for (int i : targets.indices)
        pairs.append({img, main->lstItem->at(i)});
    if (!addTransitions(pairs, true))
        return nullptr;
    // A non-zero result means there was at least one pair, so last() has an index to return.
    return main->lstItem->at(targets.indices.last())->imgTrans();
}

// Adds a zoom item whose times count from the clip's start, not the timeline's. With bRePos it is
// an undoable edit that sorts and lays out the zoom list; without it the item is only added, and
// the rest is left to the caller.
TImageVideo* TimelineEditor::AddScaleToLineTime(TImageVideo* DestVideo, int64_t nStartTime, int64_t nLength,
                                                const SLIDE_RECT& rcMediaPos, bool bRePos,
                                                const TVideoEditInfo* edit) {
    if (!DestVideo || !DestVideo->TimeLineItem())
        return nullptr;
    QVector<ScaleSpan> existing;
    for (const TImageVideo* s : DestVideo->ListScale)
        existing.append({s->VideoItemInfo().nStartTimeLine, s->VideoItemInfo().nEndTimeLine});
    const std::optional<ScaleSpan> span = placeScale(existing, nStartTime, nLength, DestVideo->Duration(),
                                                     DestVideo->VideoItemInfo().nEndTimeLine, bRePos);
    if (!span)
        return nullptr; // no length left: never a zoom of negative length
    const int64_t len = span->end - span->start;
    auto z = std::make_unique<TImageVideo>();
    TVideoItem v;
    v.nFileType = Material_TYPE_SCALE;
    v.nStartTimeLine = span->start;
    v.nEndTimeLine = span->end;
    v.nEndCutTime = len;
    v.nTotalTime = len;
    v.bImage = -1;
    z->RefreshVideoInfo(v);
    z->SetMaterialType(Material_TYPE_SCALE);
    z->AddVideoInfo.bImage = -1;
    z->SetTimeRatio(m_pTimeRatio);
    const int h = scaled(30);
    const int w = std::max<int>(2, int(lengthToWidth(len, timeRatio())));
    // Centred in the part of the clip above its sound wave. Top 10, height 100, wave 40 and h 30
    // give 25; without a wave the same clip gives 45.
    const int top = DestVideo->IsHasWave()
                        ? DestVideo->Top() + (DestVideo->Height() - DestVideo->GetWaveMaxHeight() - h) / 2
                        : DestVideo->Top() + (DestVideo->Height() - h) / 2;
    z->SetBounds(DestVideo->Left() + int(timeToX(span->start, timeRatio())), top, w, h);
    SLIDE_RECT rc = rcMediaPos;
    if (rc.Right == 0 || rc.Bottom == 0) // never set: the middle of the frame
        rc = {0.25f, 0.25f, 0.75f, 0.75f};
    z->SetrcMediaPos(rc);
    if (edit)
        z->SetVideoEditInfo(edit);
    z->SetTimeLineItem(DestVideo->TimeLineItem());
    z->SetimgScaleParent(DestVideo);
    if (!bRePos) // loading and paste: no undo step
        return DestVideo->AddScale(std::move(z));
    Transaction txn(*this, ACTION_TYPE_EDIT);
    // Touched before AddScale, so the cell holds the zoom list without the new item and undo
    // removes it.
    txn.touch(DestVideo);
    TImageVideo* made = DestVideo->AddScale(std::move(z));
    SortScaleListByTime(DestVideo->ListScale);
    DestVideo->RefreshScalePos();
    txn.commit();
    finish(DestVideo->TimeLineItem());
    return made;
}

bool TimelineEditor::SetScaleTime(TImageVideo* scale, int64_t nStart, int64_t nLength) {
    TImageVideo* clip = scale ? scale->HangsOn() : nullptr;
    if (!clip || scale->MaterialType() != Material_TYPE_SCALE || !clip->TimeLineItem() ||
        clip->TimeLineItem()->bLock)
        return false;
    const int64_t room = clip->Duration();
    // A clip shorter than kShortestItem lowers the minimum to its own length, which keeps the
    // clamp's bounds in order and makes the zoom fill the clip.
    const int64_t len = std::clamp<int64_t>(nLength, std::min(kShortestItem, room), room);
    // Length wins over start: in a clip of 5000000, a zoom of 2000000 asked to start at 4000000
    // starts at 3000000.
    const int64_t start = std::clamp<int64_t>(nStart, 0, room - len);
    TVideoItem v = scale->VideoItemInfo();
    if (start == v.nStartTimeLine && start + len == v.nEndTimeLine)
        return false;
    Transaction txn(*this, ACTION_TYPE_EDIT);
    txn.touch(clip); // its full cell keeps its zoom items as they were
    v.nStartTimeLine = start;
    v.nEndTimeLine = start + len;
    v.nStartCutTime = 0;
    v.nEndCutTime = v.nTotalTime = len;
    scale->RefreshVideoInfo(v);
    // The sort goes by time, so it must follow the new record.
    SortScaleListByTime(clip->ListScale);
    clip->UpdateScale(scale);
    clip->RefreshScalePos();
    txn.commit();
    finish(clip->TimeLineItem());
    return true;
}

void TimelineEditor::RefreshMainVideoTransWhenChange() {
    PTimeLineItem main = mainRow();
    if (!main || !main->lstItem)
        return;
    for (int i = 0; i < main->lstItem->size(); ++i) {
        TImageVideo* c = main->lstItem->at(i);
        TImageVideo* t = c->imgTrans();
        if (!t)
            continue;
        // Hidden, not removed: once another clip follows and this runs again, the transition is
        // placed and shown.
        if (i == main->lstItem->size() - 1) {
            t->SetVisible(false); // nothing follows the last clip
        } else {
            c->RefreshTransPos();
            t->SetVisible(true);
        }
    }
}

// Transitions on picture-in-picture rows are kept on their clips but not shown.
void TimelineEditor::RefreshPIPVideoTransWhenChange() {
    if (!m_rows.list())
        return;
    for (PTimeLineItem r : *m_rows.list())
        if (r->nType == Material_TYPE_PICTUREINVIDEO && r->lstItem)
            for (TImageVideo* c : *r->lstItem)
                if (TImageVideo* t = c->imgTrans())
                    t->SetVisible(false);
}

// Gives main-row clips randomly picked transitions, fetching missing files first, and adds them
// all in one undo step at the end. Preview playback is paused even when the call then returns 0.
int TimelineEditor::btnRandomTransClick(const QList<MaterialTile>& tiles,
                                        const std::function<void(const MaterialTile&)>& startDownload,
                                        int waitLimitMs) {
    PTimeLineItem main = mainRow();
    if (tl::TransportPort* e = tl::transport(); e && e->IsPreviewPlaying())
        e->PauseMaterial(true, true);
    // waitForFile runs an event loop, so a second click can arrive during the first;
    // m_bRandomRunning turns it away, and the guard clears the flag on every return.
    if (!main || !main->lstItem || main->lstItem->size() < 2 || tiles.isEmpty() || m_bRandomRunning)
        return 0;
    m_bRandomRunning = true;
    auto guard = qScopeGuard([this] { m_bRandomRunning = false; });
    QVector<MainClipInfo> clips;
    QList<uint64_t> serials;
    for (TImageVideo* c : *main->lstItem) {
        clips.append({false, isTextClip(c)});
        // Serials are kept because a clip pointer may be stale after the wait; entry i belongs to
        // the clip that picks[i] is for.
        serials << c->Serial();
    }
    const QVector<int> picks = pickRandomTrans(clips, int(tiles.size()), m_random);
    QList<std::pair<const MaterialTile*, TImageVideo*>> pairs;
    for (int i = 0; i < picks.size(); ++i) {
        if (picks[i] < 0)
            continue;
        // The pairs point into tiles, so the caller's list must stay unchanged until
        // addTransitions has returned.
        const MaterialTile& tile = tiles.at(picks[i]);
        if (!QFile::exists(tile.strMaterialPath) && startDownload) {
            startDownload(tile);
            // The limit holds for each missing file, not for the whole run: three files at 10000
            // ms may take 30000 ms.
            waitForFile(tile.strMaterialPath, waitLimitMs);
        }
        if (!QFile::exists(tile.strMaterialPath)) {
            WriteLog(QStringLiteral("random transition: %1 did not arrive").arg(tile.strMaterialPath));
            continue;
        }
        // The wait kept the window alive: the clip may have gone meanwhile.
        if (TImageVideo* clip = TImageVideo::FindBySerial(serials.at(i));
            clip && clip->TimeLineItem() == main)
            pairs.append({&tile, clip});
    }
    return addTransitions(pairs, false);
}

// Waits until the file exists or the limit passes. The file is tested before the deadline, so a
// limit of 0 still returns true for a file already there.
bool waitForFile(const QString& file, int limitMs) {
    // A negative limit becomes 0, since Qt takes -1 as a deadline that never expires.
    QDeadlineTimer deadline(std::max(0, limitMs));
    while (!QFile::exists(file)) {
        if (deadline.hasExpired())
            return false;
        // The nested loop keeps events running, which a download may need, but it also lets other
        // editor code run before this returns.
        QEventLoop loop;
        // Checks at most 500 ms apart and does not sleep past the deadline by more than the 1 ms
        // minimum asks: a limit of 1200 waits about 500, 500 and 200.
        QTimer::singleShot(int(std::min<qint64>(500, std::max<qint64>(1, deadline.remainingTime()))), &loop,
                           &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace tl
