// Mouse editing on the rows of the timeline view: click and Ctrl+click selection, the
// rubber band, moving, trimming and snapping with guide lines. The view only tracks the
// gesture and draws its feedback; the change itself is one request to the editor on
// release, so a drag is one undo step and the model is never half changed.
#include "core/FrameSnap.h"
#include "timeline/DropRules.h"
#include "timeline/EditMath.h"
#include "timeline/ImageVideo.h"
#include "timeline/MoveTimeFrm.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineView.h"
#include "widgets/DateTime2009.h"

#include <QPainter>
#include <QScrollBar>

using namespace tl;

namespace {
// Edge zones inside each end of an item, in pixels (not scaled, as the rules give them).
constexpr int kEdgeZone = 8;
// A press becomes a move or trim only after this many pixels.
constexpr int kHandOff = 4;
const QColor kGuideColour(0xFF, 0xED, 0xD1);

// The time of a trimmed edge released at canvas x. On another item's edge (where snapping puts
// it) the edge takes that item's own time: a pixel is tens of milliseconds wide, and music
// trimmed to the video's end must end with it, not a pixel's rounding after it.
int64_t trimTimeAt(int64_t x, const TImageVideo* self, double timeRatio) {
    if (g_ListItem)
        for (PTimeLineItem row : *g_ListItem) {
            if (!row || !row->lstItem)
                continue;
            for (const TImageVideo* i : *row->lstItem) {
                if (i == self)
                    continue;
                if (i->Left() == x)
                    return i->VideoItemInfo().nStartTimeLine;
                if (int64_t(i->Left()) + i->Width() == x)
                    return i->VideoItemInfo().nEndTimeLine;
            }
        }
    return xToTime(x, timeRatio);
}
} // namespace

TImageVideo* TTimelineView::itemAt(const QPoint& canvas, PTimeLineItem* rowOut) const {
    if (!g_ListItem)
        return nullptr;
    for (PTimeLineItem row : *g_ListItem) {
        if (canvas.y() < row->nTop || canvas.y() >= row->nTop + row->nHeight || !row->lstItem)
            continue;
        if (rowOut)
            *rowOut = row;
        // Transitions and zoom items are painted above the row's items, the latest raised on top.
        TImageVideo* child = nullptr;
        for (TImageVideo* item : *row->lstItem) {
            auto consider = [&](TImageVideo* c) {
                if (c && c->HitTest(canvas) && (!child || c->ZOrder() > child->ZOrder()))
                    child = c;
            };
            consider(item->imgTrans());
            for (TImageVideo* s : item->ListScale)
                consider(s);
        }
        if (child)
            return child;
        // The topmost (last painted) item under the point.
        for (int i = row->lstItem->size() - 1; i >= 0; --i)
            if (row->lstItem->at(i)->HitTest(canvas))
                return row->lstItem->at(i);
        return nullptr;
    }
    return nullptr;
}

void TTimelineView::itemPress(const QPoint& canvas, Qt::KeyboardModifiers mods) {
    m_drag = ItemDrag();
    PTimeLineItem row = nullptr;
    TImageVideo* item = itemAt(canvas, &row);
    TimelineHost* host = TimelineHost::instance();
    if (tl::TransportPort* e = tl::transport())
        e->SwithcMainPlay(false);
    if (!item) {
        // The empty timeline: a rubber band starts; everything is deselected.
        m_editor.UnSelectedVideoTimeLineItem(nullptr);
        host->SetOptionBtnStatus();
        m_drag.mode = ItemDrag::Band;
        m_drag.press = m_drag.now = canvas;
        viewport()->update();
        return;
    }
    if (row->bLock)
        return; // a locked row takes no clicks
    if (mods & Qt::ControlModifier && !host->IsInEditStatus()) {
        item->SetSelected(!item->Selected());
        if (item->Selected() && !g_SelectVideoTimeLineItem)
            g_SelectVideoTimeLineItem = item;
        // Taken out of the selection, it is no longer the item the edit commands open.
        if (!item->Selected() && g_SelectVideoTimeLineItem == item)
            g_SelectVideoTimeLineItem = m_editor.SelectedItems().value(0);
        host->SetOptionBtnStatus();
        viewport()->update();
        return;
    }
    // A transition or zoom item never moves with others: a plain click on it makes it the whole
    // selection, so that a delete after it takes it alone, not the clip selected beside it.
    if (!item->Selected() || item->HangsOn()) {
        m_editor.UnSelectedVideoTimeLineItem(item);
        g_SelectVideoTimeLineItem = item;
        item->SetSelected(true);
    } else {
        g_SelectVideoTimeLineItem = item;
    }
    host->SetOptionBtnStatus();
    if (item->IsKeyFrameExist()) {
        // A press on a keyframe mark selects and presses that keyframe and moves the play
        // head to it; a press beside the marks clears the item's keyframe selection.
        const int k = item->KeyFrameAt(canvas - item->BoundsRect().topLeft());
        if (k < 0) {
            item->UnSelectedFrameKey();
        } else {
            item->SelectedFrameKey(k);
            const int64_t at = item->m_KeyMainDataList[k]->FrameParam.TDateTime;
            // The play head on the frame the keyframe's time belongs to (a speed can leave it a
            // fraction of a microsecond short of it).
            g_nSeekTime = SnapToProjectFrame(item->VideoItemInfo().nStartTimeLine + at, g_nTotalTime);
            host->SetKeyFrameBtnState(g_nSeekTime - item->VideoItemInfo().nStartTimeLine);
        }
    }
    const int x = canvas.x() - item->Left();
    if (x < kEdgeZone && item->Width() > 6)
        m_drag.mode = ItemDrag::TrimLeft;
    else if (x > item->Width() - kEdgeZone || x < kEdgeZone)
        m_drag.mode = ItemDrag::TrimRight;
    else
        m_drag.mode = ItemDrag::Move;
    m_drag.item = item;
    m_drag.press = m_drag.now = canvas;
    m_drag.ghost = m_drag.pressRect = item->BoundsRect();
    viewport()->update();
}

int64_t TTimelineView::snapX(int64_t left, int64_t width, const TImageVideo* self, bool* snapped) const {
    QVector<SnapItem> own;
    QVector<QVector<SnapItem>> others;
    for (PTimeLineItem row : *g_ListItem) {
        if (!row->lstItem)
            continue;
        const bool isOwn = self && self->TimeLineItem() == row;
        if (!isOwn)
            others.append(QVector<SnapItem>());
        QVector<SnapItem>& into = isOwn ? own : others.last();
        for (const TImageVideo* i : *row->lstItem)
            if (i != self) {
                SnapItem it{i->Left(), int64_t(i->Left()) + i->Width(), {}};
                for (const KEYFRAME_DATA* k : i->m_KeyMainDataList) // keyframe marks snap too
                    it.keyMarks << k->KeyFrameToLeft;
                into.append(it);
            }
    }
    const int64_t playHead = m_nImgSlipLeft + scrollPos();
    const SnapResult r = snapPosition(left, width, kItemSnapDistance, playHead, own, others);
    if (snapped)
        *snapped = r.snapped;
    return r.pos;
}

Qt::CursorShape TTimelineView::itemHover(const QPoint& canvas) {
    TImageVideo* item = itemAt(canvas, nullptr);
    // The item left last is found by its serial: it may have been deleted meanwhile.
    if (m_hoveredSerial && (!item || item->Serial() != m_hoveredSerial))
        if (TImageVideo* left = TImageVideo::FindBySerial(m_hoveredSerial))
            left->SetHoveredKeyFrame(-1);
    m_hoveredSerial = item ? item->Serial() : 0;
    if (!item)
        return Qt::ArrowCursor;
    const int k = item->KeyFrameAt(canvas - item->BoundsRect().topLeft());
    if (item->SetHoveredKeyFrame(k))
        viewport()->update();
    const int x = canvas.x() - item->Left();
    if (x < kEdgeZone || x > item->Width() - kEdgeZone)
        return Qt::SplitHCursor;
    return k >= 0 ? Qt::PointingHandCursor : Qt::SizeAllCursor;
}

void TTimelineView::itemMove(const QPoint& canvas) {
    m_drag.now = canvas;
    if (m_drag.mode == ItemDrag::Band) {
        m_editor.SelectInRect(QRect(m_drag.press, canvas).normalized());
        viewport()->update();
        return;
    }
    TImageVideo* item = m_drag.item;
    if (!item || !m_rows.IsVideoInTimeLine(item))
        return;
    const int dx = canvas.x() - m_drag.press.x();
    if (!m_drag.moved && std::abs(dx) < kHandOff)
        return;
    if (item->HangsOn()) {
        childMove(item, dx);
        viewport()->update();
        return;
    }
    m_drag.moved = true;
    if (tl::TransportPort* e = tl::transport(); e && e->IsPreviewPlaying())
        e->PauseMaterial(true, true);
    const QRect b = item->BoundsRect();
    bool snapped = false;
    m_drag.guide.reset();
    switch (m_drag.mode) {
    case ItemDrag::Move: {
        PTimeLineItem own = item->TimeLineItem();
        int64_t left = b.left() + dx;
        if (own->nType != Material_TYPE_VIDEO) {
            left = std::max<int64_t>(0, snapX(left, b.width(), item, &snapped));
            if (snapped)
                m_drag.guide = left;
        }
        // A single item (the item drag): it may change to a row of its type, and clips pass
        // between the main row and picture-in-video rows; the line between rows makes a new
        // row on release.
        if (!m_drag.target)
            m_drag.target = own;
        const bool single = m_editor.SelectedItems().size() <= 1;
        PTimeLineItem under = m_rows.GetTimeLineItemByPt(canvas.y());
        if (single && under && under != m_drag.target && !under->bLock &&
            (under->nType == own->nType || (isClipKind(under->nType) && isClipKind(own->nType))))
            m_drag.target = under;
        if (single) {
            const BetweenLine line = m_rows.GetTimeLineItemIndexByPtAndType(
                own->nType == Material_TYPE_VIDEO ? Material_TYPE_PICTUREINVIDEO : own->nType, canvas.y(),
                DragInfo{});
            if (line.action == BetweenLine::Show)
                m_rows.betweenLineTop = line.top;
            else if (line.action == BetweenLine::Hide)
                m_rows.betweenLineTop.reset();
        }
        const int top = m_drag.target->nTop;
        m_drag.ghost = QRect(int(std::max<int64_t>(0, left)), top, b.width(), b.height());
        if (!TimerAutoScroll.isActive())
            TimerAutoScroll.start();
        break;
    }
    case ItemDrag::TrimLeft: {
        const int64_t left = std::min<int64_t>(snapX(b.left() + dx, 0, item, &snapped), b.right() - 1);
        m_drag.ghost = QRect(QPoint(int(std::max<int64_t>(0, left)), b.top()), b.bottomRight());
        if (snapped)
            m_drag.guide = left;
        break;
    }
    case ItemDrag::TrimRight: {
        const int64_t right = std::max<int64_t>(snapX(b.right() + 1 + dx, 0, item, &snapped), b.left() + 2);
        m_drag.ghost = QRect(b.left(), b.top(), int(right - b.left()), b.height());
        if (snapped)
            m_drag.guide = right;
        break;
    }
    default:
        break;
    }
    viewport()->update();
}

void TTimelineView::itemRelease(const QPoint& canvas) {
    const ItemDrag d = m_drag;
    m_drag = ItemDrag();
    TimerAutoScroll.stop();
    if (!d.moved || d.mode != ItemDrag::Move)
        m_rows.betweenLineTop.reset();
    viewport()->update();
    TimelineHost* host = TimelineHost::instance();
    if (d.mode == ItemDrag::Band) {
        const QRect band = QRect(d.press, canvas).normalized();
        if (g_SelectVideoTimeLineItem) {
            host->SetOptionBtnStatus();
        } else if (band.width() < 2 && band.height() < 2) {
            // A click on the empty timeline moves the play head there.
            const int64_t t = xToTime(canvas.x(), m_fTimeRatio);
            if (t <= g_nTotalTime) {
                g_nSeekTime = SnapToProjectFrame(t, g_nTotalTime);
                SetBtnSlipPos(g_nSeekTime, false, true);
                if (tl::TransportPort* e = tl::transport())
                    e->SeekToTime(true, g_nSeekTime);
            }
        }
        return;
    }
    TImageVideo* item = d.item;
    if (!item || !m_rows.IsVideoInTimeLine(item))
        return;
    if (!d.moved) {
        // A click: a pressed keyframe brings the preview there; the item's edit panel opens
        // when it is the only selection.
        if (m_editor.SelectedItems(true).size() == 1) {
            const int k = item->m_DownKeyFrameNum;
            if (k >= 0 && k < item->m_KeyMainDataList.size())
                if (tl::TransportPort* e = tl::transport())
                    e->SeekToTime(true,
                                  SnapToProjectFrame(item->VideoItemInfo().nStartTimeLine +
                                                         item->m_KeyMainDataList[k]->FrameParam.TDateTime,
                                                     g_nTotalTime));
            // A subtitle opens again in its open panel: the press gave the keyboard to the
            // timeline, and a second click (a double-click) must not leave it there.
            if (!host->IsInEditStatus() || item->IsSubtitle())
                host->OpenEditPanel(item);
        }
        return;
    }
    if (item->HangsOn()) {
        childRelease(d);
        return;
    }
    PTimeLineItem row = item->TimeLineItem();
    switch (d.mode) {
    case ItemDrag::Move: {
        const int64_t dx = int64_t(d.ghost.left()) - item->Left();
        QList<TImageVideo*> selected = m_editor.SelectedItems();
        const bool line = m_rows.betweenLineTop.has_value();
        if (selected.size() <= 1 && (line || (d.target && d.target != row))) {
            // On another row the item may be another kind of clip for its panel (a picture in
            // video has blend and mask tabs): an open panel keeps its changes before the move,
            // and the moved item comes back selected with its own panel.
            host->CloseEdit(true);
            if (itemDragToRow(item, line ? nullptr : d.target, std::max(0, d.ghost.left())) &&
                m_rows.IsVideoInTimeLine(item)) {
                m_editor.UnSelectedVideoTimeLineItem(item);
                item->SetSelected(true);
                g_SelectVideoTimeLineItem = item;
                host->SetOptionBtnStatus();
                host->OpenEditPanel(item);
            }
            break;
        }
        if (row->nType == Material_TYPE_VIDEO) {
            QVector<int> lefts, widths;
            for (TImageVideo* c : *row->lstItem) {
                lefts << c->Left();
                widths << c->Width();
            }
            const int self = int(row->lstItem->indexOf(item));
            // A reorder that keeps the index records nothing.
            m_editor.MoveMainClip(
                item, mainReorderIndex(lefts, widths, self, d.ghost.left(), d.ghost.width(), self));
            break;
        }
        if (selected.size() > 1) {
            // Several items move together off the main row, all or none.
            selected.removeIf([](TImageVideo* i) { return i->TimeLineItem()->nType == Material_TYPE_VIDEO; });
            m_editor.MoveSelectMaterial(selected, xToTime(dx, m_fTimeRatio));
        } else {
            PTimeLineItem under = m_rows.GetTimeLineItemByPt(canvas.y());
            if (!under || under->nType != row->nType || under->bLock)
                under = row;
            m_editor.MoveItem(item, under, xToTime(d.ghost.left(), m_fTimeRatio));
        }
        break;
    }
    case ItemDrag::TrimLeft:
        m_editor.TrimItem(item, true, trimTimeAt(d.ghost.left(), item, m_fTimeRatio));
        break;
    case ItemDrag::TrimRight:
        m_editor.TrimItem(item, false,
                          trimTimeAt(int64_t(d.ghost.left()) + d.ghost.width(), item, m_fTimeRatio));
        break;
    default:
        break;
    }
    m_rows.betweenLineTop.reset();
    SetBtnSlipPos(g_nSeekTime, false, true);
}

void TTimelineView::childMove(TImageVideo* item, int dx) {
    TImageVideo* clip = item->HangsOn();
    const QRect b = item->BoundsRect();
    const int64_t clipLeft = clip->Left(), clipRight = int64_t(clip->Left()) + clip->Width();
    bool snapped = false;
    m_drag.guide.reset();
    if (item->MaterialType() == Material_TYPE_TRANS) {
        // A transition is only trimmed, by either edge, and stays centred on its cut.
        if (m_drag.mode == ItemDrag::Move)
            return;
        const int64_t most = lengthToWidth(item->GetMaxTransDuration(), m_fTimeRatio);
        const int64_t w =
            transTrimWidth(m_drag.pressRect.width(), dx, m_drag.mode == ItemDrag::TrimLeft, most);
        m_drag.moved = true;
        m_drag.ghost = QRect(int(transLeft(clipRight, w)), b.top(), int(w), b.height());
        return;
    }
    // A zoom item stays inside its clip.
    m_drag.moved = true;
    const QRect p = m_drag.pressRect;
    int64_t left = p.left(), right = int64_t(p.left()) + p.width();
    switch (m_drag.mode) {
    case ItemDrag::Move:
        left = std::clamp<int64_t>(snapX(left + dx, p.width(), item, &snapped), clipLeft,
                                   std::max(clipLeft, clipRight - p.width()));
        right = left + p.width();
        break;
    case ItemDrag::TrimLeft:
        left = std::clamp<int64_t>(snapX(left + dx, 0, item, &snapped), clipLeft, right - 2);
        break;
    case ItemDrag::TrimRight:
        right = std::clamp<int64_t>(snapX(right + dx, 0, item, &snapped), left + 2, clipRight);
        break;
    default:
        return;
    }
    if (snapped)
        m_drag.guide = m_drag.mode == ItemDrag::TrimRight ? right : left;
    m_drag.ghost = QRect(int(left), b.top(), int(right - left), b.height());
}

void TTimelineView::childRelease(const ItemDrag& d) {
    TImageVideo* item = d.item;
    TImageVideo* clip = item->HangsOn();
    if (item->MaterialType() == Material_TYPE_TRANS) {
        // The editor keeps it within what both clips allow; the open panel's slider follows.
        m_editor.SetTransDuration(item, std::max(kShortestItem, xToTime(d.ghost.width(), m_fTimeRatio)));
        return;
    }
    const TVideoItem& v = item->VideoItemInfo();
    const int64_t x = int64_t(d.ghost.left()) - clip->Left();
    int64_t start = v.nStartTimeLine, end = v.nEndTimeLine;
    if (d.mode == ItemDrag::Move) {
        start = xToTime(x, m_fTimeRatio);
        end = start + (v.nEndTimeLine - v.nStartTimeLine);
    } else if (d.mode == ItemDrag::TrimLeft) {
        start = xToTime(x, m_fTimeRatio);
    } else {
        end = xToTime(x + d.ghost.width(), m_fTimeRatio);
    }
    // The moved edges land on the project's frame grid (the item's times count from its clip).
    const int64_t base = clip->VideoItemInfo().nStartTimeLine;
    if (d.mode == ItemDrag::TrimRight) {
        end = SnapToProjectFrame(base + end, -1) - base;
    } else {
        const int64_t len = end - start;
        start = std::max<int64_t>(0, SnapToProjectFrame(base + start, -1) - base);
        if (d.mode == ItemDrag::Move)
            end = start + len;
    }
    if (m_editor.SetScaleTime(item, start, std::max(kShortestItem, end - start))) {
        // The preview shows the zoom item's start, or the trimmed edge.
        g_nSeekTime =
            SnapToProjectFrame(clip->VideoItemInfo().nStartTimeLine +
                                   (d.mode == ItemDrag::TrimRight ? item->VideoItemInfo().nEndTimeLine
                                                                  : item->VideoItemInfo().nStartTimeLine),
                               -1);
        SetBtnSlipPos(g_nSeekTime, true, true);
    }
}

bool TTimelineView::itemDragToRow(TImageVideo* item, PTimeLineItem under, int64_t dropX) {
    PTimeLineItem from = item->TimeLineItem();
    const int64_t start = xToTime(dropX, m_fTimeRatio);
    const int mainIndex = m_rows.FindVideoTimeLineNum();
    PTimeLineItem main = mainIndex >= 0 ? g_ListItem->at(mainIndex) : nullptr;
    bool done = false;
    if (!under) {
        // Released on the line between rows: a new row of its kind there.
        const int type = isClipKind(from->nType) ? Material_TYPE_PICTUREINVIDEO : from->nType;
        PTimeLineItem row = m_rows.AddNewTimeLineItem(type, kTimeLineDefaultColor);
        m_rows.betweenLineTop.reset();
        if (row)
            done = isClipKind(from->nType)
                       ? m_editor.MoveVideoTimeLineItem(from, row, item, -1, start) != nullptr
                       : m_editor.MoveItem(item, row, start);
        if (!done)
            m_rows.DeleteEmptyPictureInVideoTimeLine(type);
    } else if (under == main) {
        // Onto the main row: in at the place the rule gives.
        QVector<int> lefts, widths;
        if (main->lstItem)
            for (TImageVideo* c : *main->lstItem) {
                lefts << c->Left();
                widths << c->Width();
            }
        const int count = int(lefts.size());
        const int index = mainReorderIndex(lefts, widths, -1, int(dropX), item->Width(), count);
        done = m_editor.MoveVideoTimeLineItem(from, main, item, index) != nullptr;
    } else if (isClipKind(from->nType) && isClipKind(under->nType)) {
        done = m_editor.MoveVideoTimeLineItem(from, under, item, -1, start) != nullptr;
    } else {
        done = m_editor.MoveItem(item, under, start);
    }
    ReposeTimeLineItem();
    return done;
}

void TTimelineView::paintEditFeedback(QPainter& p, const QRect& viewRect) {
    if (m_drag.mode == ItemDrag::Band) {
        p.setPen(QPen(kGuideColour, 1, Qt::DashLine));
        p.setBrush(QColor(0xFF, 0xED, 0xD1, 40));
        p.drawRect(QRect(m_drag.press, m_drag.now).normalized());
        return;
    }
    if (!m_drag.moved || !m_drag.item)
        return;
    // The item drag's ghost: the item's own picture, half transparent, inside the timeline.
    if (m_drag.mode == ItemDrag::Move && m_drag.item->HasPicture()) {
        p.setOpacity(200.0 / 255.0);
        p.drawImage(m_drag.ghost.topLeft(), m_drag.item->Picture());
        p.setOpacity(1.0);
    }
    p.setPen(QPen(kGuideColour, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(m_drag.ghost.adjusted(1, 1, -1, -1));
    if (m_drag.guide)
        p.fillRect(QRect(int(*m_drag.guide), viewRect.top(), 1, viewRect.height()), kGuideColour);
}

void TTimelineView::popOption_TimeLineMoveClick() {
    TfrmMoveTime dlg(window());
    dlg.SetTimeType(g_nTotalTime / 1000, 0);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const int64_t typed = (dlg.m_bMovePre ? dlg.m_PreLineTime : dlg.m_NextLineTime)->GetTime();
    if (m_editor.MoveSelectMaterialBy(dlg.m_bMovePre, typed))
        SetBtnSlipPos(g_nSeekTime, true, true);
}
