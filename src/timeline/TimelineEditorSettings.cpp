// An item's settings: mute, a new edit record (a new speed re-times the item, and on the main row
// the clips after it; a mirrored cut moves the item's cut),
// and an edit made on the player recorded after the fact.
#include "core/Log.h"
#include "timeline/EditorItems.h"
#include "timeline/EditorTransaction.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TrackSwitches.h"

#include <QScopeGuard>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace tl {

bool TimelineEditor::SetItemMute(TImageVideo* item, bool bMute) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item) ||
        item->TimeLineItem()->bLock || (item->VideoEditInfo()->bMute != 0) == bMute)
        return false;
    Transaction txn(*this, ACTION_TYPE_EDIT);
    txn.touch(item);
    item->VideoEditInfo()->bMute = bMute ? -1 : 0;
    noteChange(item, ChangedSound); // the item's own volume comes back on unmute
    item->RefreshWaveBmp();
    item->ReDraw();
    txn.commit();
    finish(item->TimeLineItem());
    return true;
}

QString TimelineEditor::SwitchRowShown(PTimeLineItem row) {
    const QString toast = ToggleRowUse(row);
    announce(row, false);
    return toast;
}

QString TimelineEditor::SwitchRowMute(PTimeLineItem row) {
    const QString toast = ToggleRowMute(row);
    announce(row, false);
    return toast;
}

bool TimelineEditor::EditItem(TImageVideo* item, const TVideoEditInfo& info,
                              const std::vector<KEYFRAME_DATA>* keyFrames) {
    if (!item || !item->TimeLineItem() || !onRowList(item->TimeLineItem(), item))
        return false;
    PTimeLineItem row = item->TimeLineItem();
    const double newSpeed = info.fSpeed > 0 ? info.fSpeed : 1.0;
    TVideoItem v = item->VideoItemInfo();
    // Reverse play turned on or off mirrors the cut in the source: the record's cut moves the
    // item's with it; the cut's length, and so the item's, stays.
    const bool newCut = (info.bReversePlay != 0) != (item->VideoEditInfo()->bReversePlay != 0) &&
                        info.nCutEndTime > info.nCutStartTime &&
                        (info.nCutStartTime != v.nStartCutTime || info.nCutEndTime != v.nEndCutTime) &&
                        info.nCutEndTime - info.nCutStartTime == v.nEndCutTime - v.nStartCutTime;
    const bool main = row->nType == Material_TYPE_VIDEO;
    const bool retime = newSpeed != speedOf(item) && v.nEndCutTime > v.nStartCutTime;
    if (retime && row->bLock)
        return false;
    Transaction txn(*this, ACTION_TYPE_EDIT); // recorded for items with keyframes too
    txn.touch(item);
    const bool reverseTurned = (info.bReversePlay != 0) != (item->VideoEditInfo()->bReversePlay != 0);
    Followers followers;
    if (retime && main) {
        const int index = int(row->lstItem->indexOf(item));
        txn.touchMainRow(index);
        followers = collectMainFollowers(txn, index);
    }
    item->SetVideoEditInfo(&info);
    if (keyFrames)
        item->SetKeyFrames(*keyFrames);
    if (newCut) {
        v.nStartCutTime = info.nCutStartTime;
        v.nEndCutTime = info.nCutEndTime;
        item->RefreshVideoInfo(v);
    }
    if (retime && !main) {
        const int64_t len =
            std::max<int64_t>(1, std::llround(double(v.nEndCutTime - v.nStartCutTime) / newSpeed));
        setTimes(item, v.nStartTimeLine, v.nStartTimeLine + len);
    } else if (retime) {
        const int64_t len =
            std::max<int64_t>(1, std::llround(double(v.nEndCutTime - v.nStartCutTime) / newSpeed));
        setTimes(item, v.nStartTimeLine, v.nStartTimeLine + len);
        repackMain();
        followMainClips(followers, {});
    }
    noteChange(item, ChangedSettings | (reverseTurned ? ChangedMedia : 0u));
    item->ReDraw();
    txn.commit();
    finish(retime && main ? nullptr : row);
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

std::unique_ptr<TActionStep> TimelineEditor::EditStepOf(TImageVideo* item) const {
    auto step = std::make_unique<TActionStep>();
    step->nAction = ACTION_TYPE_EDIT;
    step->nSeekTime = g_nSeekTime;
    if (item && item->TimeLineItem() && onRowList(item->TimeLineItem(), item))
        step->arrImgVideo.push_back(snapshot(item, true));
    return step;
}

void TimelineEditor::AppendSteps(TActionList& steps) {
    CloseLiveStep();
    bool any = false;
    for (std::unique_ptr<TActionStep>& step : steps)
        if (step && !step->arrImgVideo.empty()) {
            g_ListAction.push_back(std::move(step));
            any = true;
        }
    steps.clear();
    if (any)
        g_ListRecover.clear();
    TimelineHost::instance()->SetUndoRedoState(CanUndo(), CanRedo());
}

namespace {

// The same texts as the user sees them: their captions and the files their pictures were drawn
// into (drawn anew on every save) aside.
bool sameTexts(const TArrTextInfo& a, const TArrTextInfo& b) {
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        const TTextInfo &x = a.at(i), &y = b.at(i);
        if ((x.bEdit != 0) != (y.bEdit != 0) || x.nAnimation != y.nAnimation || x.nAngle != y.nAngle ||
            std::memcmp(&x.rcPos, &y.rcPos, sizeof x.rcPos) != 0 || x.strDefaultText != y.strDefaultText ||
            x.TextParam != y.TextParam)
            return false;
    }
    return true;
}

} // namespace

bool TimelineEditor::LiveEditTexts(TImageVideo* item, const TArrTextInfo& texts) {
    if (!onItsRow(item))
        return false;
    if (!m_liveItems.contains(item->Serial()) && sameTexts(item->ArrTextInfo, texts)) {
        item->ArrTextInfo = texts; // new pictures of the same texts: no step of their own
        return false;
    }
    liveTouch(item, true);
    item->ArrTextInfo = texts;
    noteChange(item, ChangedTexts);
    TimelineHost* host = TimelineHost::instance();
    host->SetProjectChanged();
    host->SetUndoRedoState(CanUndo(), CanRedo());
    announce(item->TimeLineItem(), false, true); // a text's times may move the project's end
    return true;
}

void TimelineEditor::liveTouch(TImageVideo* item, bool textsOnly) {
    if (!m_liveStep) {
        m_liveStep = std::make_unique<TActionStep>();
        m_liveStep->nAction = ACTION_TYPE_EDIT;
        m_liveStep->nSeekTime = g_nSeekTime;
        m_liveTextsOnly = true;
    }
    m_liveTextsOnly = m_liveTextsOnly && textsOnly;
    // The state before the item's first change in this step is what undo brings back.
    if (!m_liveItems.contains(item->Serial())) {
        m_liveItems.insert(item->Serial());
        m_liveStep->arrImgVideo.push_back(snapshot(item, true));
    }
}

void TimelineEditor::CloseLiveStep() {
    m_live = {}; // the places a live re-timing counted from are the step's
    if (!m_liveStep)
        return;
    std::unique_ptr<TActionStep> step = std::move(m_liveStep);
    m_liveItems.clear();
    // Texts edited and brought back as they were (words typed, then taken out again in the
    // words' own undo) make no step: an undo of it would change nothing.
    const bool unchanged =
        m_liveTextsOnly &&
        std::all_of(step->arrImgVideo.begin(), step->arrImgVideo.end(), [](const TActionCell& c) {
            const TImageVideo* item = TImageVideo::FindBySerial(c.serial);
            return item && c.settings && sameTexts(c.settings->arrTextInfo, item->ArrTextInfo) &&
                   c.settings->strDisplayText == item->strDisplayText() &&
                   c.settings->strDefaultSubtitleText == item->DefaultSubtitleText();
        });
    if (unchanged)
        return;
    g_ListAction.push_back(std::move(step));
    g_ListRecover.clear();
}

bool TimelineEditor::CancelLiveStep() {
    m_live = {};
    if (!m_liveStep || m_bApplying)
        return false;
    std::unique_ptr<TActionStep> step = std::move(m_liveStep);
    m_liveItems.clear();
    m_bApplying = true;
    auto guard = qScopeGuard([this] { m_bApplying = false; });
    TActionList dropped; // the inverse of a step never recorded goes nowhere
    restore(*step, dropped);
    finish(nullptr);
    if (tl::TransportPort* e = tl::transport())
        e->SeekToTime(true, g_nSeekTime); // the player shows the restored items
    return true;
}

} // namespace tl
