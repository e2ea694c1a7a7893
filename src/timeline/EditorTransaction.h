#pragma once
// The undo step one editor request builds (private to the editor's source files).
#include "timeline/TimelineEditor.h"
#include "timeline/UndoCellPool.h"

#include <QSet>

namespace tl {

// One request's undo step: the state of every item before the request touched it.
class TimelineEditor::Transaction {
public:
    Transaction(TimelineEditor& ed, int32_t code) : m_ed(ed), m_step(std::make_unique<TActionStep>()) {
        m_step->arrImgVideo = spareCells();
        m_step->nAction = code;
        m_step->nSeekTime = g_nSeekTime;
    }
    // full: the item's settings may change too (else only its time and place).
    // indexHint: the item's place in its row's list when the caller knows it.
    void touch(TImageVideo* item, bool full = true, int indexHint = -1) {
        if (!item || m_seen.contains(item->Serial()))
            return;
        m_seen.insert(item->Serial());
        m_step->arrImgVideo.push_back(m_ed.snapshot(item, full, indexHint));
    }
    // The main-row clips from an index on, which a change before them shifts in time.
    void touchMainRow(int fromIndex = 0) {
        if (PTimeLineItem main = m_ed.mainRow(); main && main->lstItem)
            for (int i = std::max(0, fromIndex); i < main->lstItem->size(); ++i)
                touch(main->lstItem->at(i), false, i);
    }
    // A new item: undoing takes it off again.
    void added(TImageVideo* item) {
        TActionCell c;
        c.serial = item->Serial();
        c.bOnTimeLine = false;
        m_seen.insert(item->Serial());
        m_step->arrImgVideo.push_back(std::move(c));
    }
    // An item taken off the timeline: the cell that puts it back owns it.
    void keep(std::unique_ptr<TImageVideo> item) {
        for (TActionCell& c : m_step->arrImgVideo)
            if (c.serial == item->Serial()) {
                c.owned = std::move(item);
                return;
            }
    }
    // The state to go back to for an item changed before the step was opened.
    void setBefore(TImageVideo* item, const SLIDE_RECT& rc, const TVideoEditInfo& info) {
        for (TActionCell& c : m_step->arrImgVideo)
            if (c.serial == item->Serial() && c.settings) {
                c.settings->rcMediaPos = rc;
                CopyVideoEditInfo(&info, &c.settings->EditInfo);
            }
    }
    void commit() { m_ed.push(std::move(m_step)); }
    // The step as built so far, not recorded (the open live step merges it into its own).
    std::unique_ptr<TActionStep> take() { return std::move(m_step); }

private:
    TimelineEditor& m_ed;
    std::unique_ptr<TActionStep> m_step;
    QSet<uint64_t> m_seen;
};

} // namespace tl
