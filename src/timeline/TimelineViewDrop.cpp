// Library materials dragged onto the timeline view. While the drag runs the view shows where
// the material would land (the drag picture, snapped and kept off other items; on the main
// row an insertion gap; the line where a new row would go) and scrolls near its edges. The
// drop is one request to the editor. Leaving or cancelling lays every clip out again from the
// model, so clips moved aside for the gap always go back.
#include "core/DpiScale.h"
#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/StripMath.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

using namespace tl;

namespace {

int64_t dragLength(const QList<MaterialTile>& tiles, bool audioOnly) {
    int64_t len = 0;
    for (const MaterialTile& t : tiles)
        if ((t.FAddVideoInfo.bAudio != 0) == audioOnly || tiles.size() == 1)
            len += t.FAddVideoInfo.nTotalTime;
    return len;
}

PTimeLineItem mainRowOf(const TimelineRows& rows) {
    const int i = rows.FindVideoTimeLineNum();
    return i >= 0 ? rows.list()->at(i) : nullptr;
}

} // namespace

void TTimelineView::dragEnterEvent(QDragEnterEvent* e) {
    const QList<MaterialTile> tiles = materialsFromMime(e->mimeData());
    if (tiles.isEmpty() || !g_ListItem) {
        e->ignore();
        return;
    }
    m_tileDrag = TileDrag();
    m_tileDrag.active = true;
    m_tileDrag.tiles = tiles;
    m_tileDrag.info = dropTileOf(tiles);
    // The row the tile goes to unless the pointer picks another one: for a sound file the music
    // row, made for the drag when there is none (an unused one goes again when the drag ends).
    m_tileDrag.target = m_editor.GetDefaultTimeLine(&tiles.first());
    if (!m_tileDrag.target) {
        m_tileDrag = TileDrag();
        e->ignore();
        return;
    }
    m_rows.ReposeTimeLineItem();
    TimerAutoScroll.start();
    e->acceptProposedAction();
    tileDragOver(e->position().toPoint());
}

void TTimelineView::dragMoveEvent(QDragMoveEvent* e) {
    if (!m_tileDrag.active) {
        e->ignore();
        return;
    }
    if (tileDragOver(e->position().toPoint()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void TTimelineView::dragLeaveEvent(QDragLeaveEvent* e) {
    EndDrop();
    e->accept();
}

void TTimelineView::dropEvent(QDropEvent* e) {
    if (!m_tileDrag.active) {
        e->ignore();
        return;
    }
    tileDragOver(e->position().toPoint());
    const bool made = tileDrop();
    EndDrop();
    if (made) {
        // The play head goes to the new item with the player, so that split and freeze frame
        // work where the user sees the line.
        RefreshImgTimeLine(g_nTotalTime, true);
        SetBtnSlipPos(g_nSeekTime, true, true);
        e->acceptProposedAction();
    } else {
        e->ignore();
    }
}

void TTimelineView::layOutInsertionGap(int index, int width) {
    // Always from the model: the gap of the last move is never added to.
    m_rows.ReposeTimeLineItem();
    PTimeLineItem main = mainRowOf(m_rows);
    if (index < 0 || !main || !main->lstItem)
        return;
    for (int i = index; i < main->lstItem->size(); ++i) {
        TImageVideo* c = main->lstItem->at(i);
        c->SetLeft(c->Left() + width);
        c->RefreshTransPos();
        c->RefreshScalePos();
    }
}

bool TTimelineView::tileDragOver(const QPoint& pos) {
    TileDrag& d = m_tileDrag;
    d.lastPos = pos;
    const QPoint canvas(int(pos.x() + scrollPos()), pos.y() + verticalScrollBar()->value());
    PTimeLineItem main = mainRowOf(m_rows);
    const DropTile& info = d.info;
    viewport()->update();
    if (info.kind == Material_TYPE_TRANS) {
        d.transClip = -1;
        d.picture = QRect();
        if (!main || !main->lstItem || main->lstItem->isEmpty())
            return false;
        QVector<int> lefts, widths;
        QVector<bool> texts;
        for (TImageVideo* c : *main->lstItem) {
            lefts << c->Left();
            widths << c->Width();
            texts << (c->MaterialType() == Material_TYPE_TEXT);
        }
        d.transClip = transTargetIndex(lefts, widths, texts, canvas.x());
        if (d.transClip >= 0) {
            TImageVideo* c = main->lstItem->at(d.transClip);
            const int w = std::max<int>(2, int(lengthToWidth(1000000, m_fTimeRatio)));
            const int h = std::max(2, g_nMainLineHeight - int(RoundHalfToEven(30 * g_fDPI)));
            d.picture = QRect(c->Left() + c->Width() - w / 2, c->Top() + (c->Height() - h) / 2, w, h);
        }
        return true;
    }
    PTimeLineItem under = m_rows.GetTimeLineItemByPt(canvas.y());
    // The line between rows where a new row would go (one tile at a time).
    if (info.count <= 1) {
        const BetweenLine line = m_rows.GetTimeLineItemIndexByPtAndType(
            info.kind, canvas.y(), DragInfo{true, info.audio, info.subtitle});
        if (line.action == BetweenLine::Show)
            m_rows.betweenLineTop = line.top;
        else if (line.action == BetweenLine::Hide)
            m_rows.betweenLineTop.reset();
    }
    if (under && !under->bLock && rowAcceptsTile(under->nType, info) &&
        under->nType != Material_TYPE_BLANK_TOP && under->nType != Material_TYPE_BLANK_BOTTOM)
        d.target = under;
    // A clip-like tile over the main row (or aimed at it) opens a gap where it would go.
    const bool mainTarget =
        main && d.target == main && !main->bLock && isClipLike(info) && !m_rows.betweenLineTop;
    const int64_t len = std::max<int64_t>(1, dragLength(d.tiles, info.audio && !info.multiWithVideo));
    const int width = std::max<int>(2, int(lengthToWidth(len, m_fTimeRatio)));
    if (mainTarget) {
        QVector<int> lefts, widths;
        if (main->lstItem) {
            m_rows.ReposeTimeLineItem();
            for (TImageVideo* c : *main->lstItem) {
                lefts << c->Left();
                widths << c->Width();
            }
        }
        d.gapIndex = mainInsertIndex(lefts, widths, canvas.x());
        layOutInsertionGap(d.gapIndex, width);
        const int left = d.gapIndex < lefts.size() ? lefts.value(d.gapIndex)
                         : lefts.isEmpty()         ? 0
                                                   : lefts.last() + widths.last();
        d.picture = QRect(left, main->nTop, width, std::max(2, main->nHeight - 2));
        return true;
    }
    if (d.gapIndex >= 0) { // off the main row: the clips close the gap again
        d.gapIndex = -1;
        m_rows.ReposeTimeLineItem();
    }
    if (!d.target)
        return false;
    bool snapped = false;
    int64_t x = std::max<int64_t>(0, snapX(canvas.x(), width, nullptr, &snapped));
    if (!info.subtitle && d.target->nType != Material_TYPE_VIDEO)
        if (const auto at = m_editor.FreeStartOnRow(d.target, xToTime(x, m_fTimeRatio), len))
            x = timeToX(*at, m_fTimeRatio);
    const int top = m_rows.betweenLineTop ? *m_rows.betweenLineTop - g_nOtherLineHeight / 2 : d.target->nTop;
    d.picture = QRect(int(x), top, width, std::max(2, std::min(d.target->nHeight, g_nOtherLineHeight) - 2));
    return true;
}

bool TTimelineView::tileDrop() {
    TileDrag& d = m_tileDrag;
    const DropTile& info = d.info;
    TimelineHost* host = TimelineHost::instance();
    tl::TransportPort* tp = tl::transport();
    tl::OverlayPort* ov = tl::overlay();
    if (tp) {
        ov->ClosePictureInVideoUpLayer();
        tp->SwithcMainPlay(false);
    }
    setFocus();
    PTimeLineItem main = mainRowOf(m_rows);
    const MaterialTile& tile = d.tiles.first();
    if (info.kind == Material_TYPE_TRANS) {
        if (!main || main->bLock || !main->lstItem || d.transClip < 0)
            return false;
        if (d.transClip == main->lstItem->size() - 1) {
            host->ShowToast(host->ReadText(QStringLiteral("strTransNeed2Video")), 36);
            return false;
        }
        if (tp && tp->IsPreviewPlaying())
            tp->PauseMaterial(true, true);
        // The clip's old transition may be the one a panel is open on: the panel keeps its edit and
        // closes before the new one takes its place.
        host->CloseEdit(true);
        return m_editor.AddTransToDestVideo(&tile, main->lstItem->at(d.transClip), true) != nullptr;
    }
    if (!d.target)
        return false;
    const bool line = m_rows.betweenLineTop.has_value();
    const int64_t at = xToTime(d.picture.left(), m_fTimeRatio);
    // A main-row target without the line: the clip(s) go in at the gap.
    if (d.target == main && !line && isClipLike(info)) {
        if (main->bLock)
            return false;
        if (info.count > 1) {
            const int64_t t = d.gapIndex >= 0 && main->lstItem && d.gapIndex < main->lstItem->size()
                                  ? main->lstItem->at(d.gapIndex)->VideoItemInfo().nStartTimeLine
                                  : at;
            return m_editor.AddSelectLocalMaterialToTimeLine(d.tiles, main, false, t) > 0;
        }
        return m_editor.DropMaterialOnRow(tile, main, 0, d.gapIndex) != nullptr;
    }
    const int rowType =
        d.target->nType == Material_TYPE_VIDEO ? Material_TYPE_PICTUREINVIDEO : d.target->nType;
    auto newRowOf = [&](int type) {
        return m_rows.AddNewTimeLineItem(isClipKind(type) ? Material_TYPE_PICTUREINVIDEO : type, 986378);
    };
    switch (dropRule(line, info, rowType)) {
    case DropAction::ItemOnRow:
        return m_editor.DropMaterialOnRow(tile, d.target, at, -1) != nullptr;
    case DropAction::AddSeveral:
        g_nSeekTime = at;
        return m_editor.AddSelectLocalMaterialToTimeLine(d.tiles, d.target, true, at) > 0;
    case DropAction::ItemOnNewRowOfRow:
        return m_editor.DropMaterialOnRow(tile, newRowOf(rowType), at, -1) != nullptr;
    case DropAction::ItemOnNewRowOfKind:
        return m_editor.DropMaterialOnRow(tile, newRowOf(tile.FnType), at, -1) != nullptr;
    case DropAction::SeveralOnNewRow:
        g_nSeekTime = at;
        return m_editor.AddSelectLocalMaterialToTimeLine(d.tiles, newRowOf(rowType), true, at) > 0;
    case DropAction::SubtitleOnNewRow:
    case DropAction::SubtitleImport:
        emit subtitleFileDropped(tile.strMaterialPath, at);
        return true;
    default:
        return false;
    }
}

void TTimelineView::EndDrop() {
    TimerAutoScroll.stop();
    m_tileDrag = TileDrag();
    m_rows.betweenLineTop.reset();
    // Every clip back at its place from the model, and no row left empty by the drag.
    if (g_ListItem) {
        m_rows.DeleteAllEmptyTimeLine();
        ReposeTimeLineItem();
    }
    viewport()->update();
}

void TTimelineView::AutoScroll(const QPoint& pos) {
    const QPoint step = autoScrollStep(viewport()->size(), pos);
    if (step.y())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + step.y());
    if (step.x()) {
        setScrollPos(scrollPos() + step.x());
        RefreshImgTime(m_nZoom, m_nTotalEditTime, true, false);
    }
}

void TTimelineView::paintDropFeedback(QPainter& p) {
    if (!m_tileDrag.active || m_tileDrag.picture.isEmpty())
        return;
    const QRect r = m_tileDrag.picture;
    if (m_tileDrag.info.kind == Material_TYPE_TRANS) {
        const MaterialTile& t = m_tileDrag.tiles.first();
        p.drawImage(r.topLeft(), MakeTransitionDragBitmap(t.FAddVideoInfo.strCover, r.width(), r.height()));
        return;
    }
    p.setPen(QColor(0x26, 0x2A, 0x36));
    p.setBrush(QColor(0x24, 0x27, 0x31));
    p.drawRect(r.adjusted(0, 0, -1, -1));
    QFont f = p.font();
    f.setPixelSize(std::max(1, int(RoundHalfToEven(12 * g_fDPI))));
    p.setFont(f);
    const QString name = m_tileDrag.tiles.first().FstrDisplayText;
    const QRect text = r.adjusted(4, int(RoundHalfToEven(3 * g_fDPI)), -2, 0);
    p.setPen(Qt::black);
    p.drawText(text.translated(1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
    p.setPen(QColor(0xDA, 0xDA, 0xDA));
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, name);
}
