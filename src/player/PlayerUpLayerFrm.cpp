/*
 * Lays a movable frame and a round turning handle over the player's picture and carries what the
 * user does with them back to the item being edited. ShowFor must come first: it takes the item's
 * rectangle and angle at a given time and sets up the frame. A drag then runs press, moves,
 * release: the press stores the keyframe's scale and offset, moves take them off before writing
 * the base rectangle, and the release closes the undo step. Turns follow the same pattern with an
 * angle. With the key-frame tab in use, drags and turns change the selected keyframe instead, and
 * while an edit panel is open the undo step belongs to the panel.
 */
#include "player/PlayerUpLayerFrm.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "core/NumberUtils.h"
#include "core/SlideRectOps.h"
#include "player/PlayerGeometry.h"
#include "player/ShapeEx.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"

#include <QMouseEvent>
#include <QPainter>

using namespace vp;

namespace {

// The round rotate handle: a ring with an arrow, 20 × 20.
class RotateHandle : public QWidget {
public:
    // The handle is a child of the overlay, so Qt deletes it no later than the overlay and m_owner
    // stays valid for its whole life.
    explicit RotateHandle(TfrmPlayerUpLayer* owner) : QWidget(owner), m_owner(owner) {
        setObjectName(QStringLiteral("imgHand"));
        resize(20, 20);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing);
        g.setPen(QPen(QColor(0x42, 0x42, 0x42), 1));
        g.setBrush(QColor(0x27, 0x87, 0xFF));
        g.drawEllipse(QRectF(1, 1, 18, 18));
        g.setPen(QPen(Qt::white, 1.6));
        g.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree: the arc starts at 60° and runs 270°
        // anticlockwise to 330°, leaving a gap at the right. The short line below sits at the 60°
        // end as the arrow.
        g.drawArc(QRectF(5, 5, 10, 10), 60 * 16, 270 * 16);
        g.drawLine(QPointF(13.5, 4.5), QPointF(15.5, 7.5));
    }
    // Positions go out in overlay coordinates. The handle moves along with the turn, so points in
    // its own coordinates could not be compared from one event to the next.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_owner->imgHandMouseDown(mapTo(m_owner, e->position().toPoint()));
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        m_owner->imgHandMouseMove(mapTo(m_owner, e->position().toPoint()));
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_owner->imgHandMouseUp(); }

private:
    TfrmPlayerUpLayer* m_owner;
};

// C++ keeps the sign of the dividend in %, so 360 is added before the second %: -30 gives 330,
// while 360 and -720 both give 0.
int normalised(int a) {
    return ((a % 360) + 360) % 360;
}

// Decides who owns the undo step: with the panel closed the overlay closes it on release, with it
// open the panel does.
bool editPanelOpen() {
    return TimelineHost::instance()->IsInEditStatus();
}

// The place of the keyframe the edit panel's key-frame tab edits, when that tab shows; -1 when
// none is edited.
int editedKeyFrame(const TImageVideo* S) {
    if (!editPanelOpen() || !TimelineHost::instance()->IsKeyFrameTabShown() || !S->m_PkeyMainData)
        return -1;
    // A keyframe that is not in the list gives -1 as well, so callers check for index >= 0 before
    // they index the copy of the frames.
    return S->m_KeyMainDataList.indexOf(S->m_PkeyMainData);
}

} // namespace

TfrmPlayerUpLayer::TfrmPlayerUpLayer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPlayerUpLayer"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    m_spImage = new TShapeEx(this);
    m_spImage->setObjectName(QStringLiteral("m_spImage"));
    m_spImage->hide();
    connect(m_spImage, &TShapeEx::shapeMouseDown, this, &TfrmPlayerUpLayer::spImageMouseDown);
    connect(m_spImage, &TShapeEx::shapeMouseMove, this, &TfrmPlayerUpLayer::spImageMouseMove);
    connect(m_spImage, &TShapeEx::shapeMouseUp, this, &TfrmPlayerUpLayer::spImageMouseUp);
    m_imgHand = new RotateHandle(this);
    m_imgHand->hide();
    const char* names[6] = {"lblVAlignment",    "lblHAlignment",     "lblTopAlignment",
                            "lblLeftAlignment", "lblRightAlignment", "lblBottomAlignment"};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QWidget(this);
        l->setObjectName(QString::fromLatin1(names[i]));
        l->setAttribute(Qt::WA_StyledBackground);
        // The lines are raised above the frame during a drag, so they must let the mouse through
        // to it.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->setStyleSheet(QStringLiteral("background:#62A8FF;"));
        l->resize(2, 2);
        l->hide();
        m_lines[i] = l;
    }
    // A child of the overlay's parent, not of the overlay, so hiding the overlay does not hide it;
    // hideEvent has to do that itself.
    m_frmRotateAngle = new QLabel(parent);
    m_frmRotateAngle->setObjectName(QStringLiteral("frmRotateAngle"));
    m_frmRotateAngle->setAlignment(Qt::AlignCenter);
    m_frmRotateAngle->setStyleSheet(
        QStringLiteral("background:#EDEDED;color:#272727;border-radius:2px;font-size:12px;"));
    m_frmRotateAngle->resize(88, 34);
    m_frmRotateAngle->hide();
    hide();
}

// Asks for the line's own hidden flag, so the answer does not depend on whether the overlay is
// showing. An index outside 0 to 5 gives false.
bool TfrmPlayerUpLayer::lineVisible(int index) const {
    return index >= 0 && index < 6 && !m_lines[index]->isHidden();
}

// ------------------------------------------------------------------ showing and closing

bool TfrmPlayerUpLayer::ShowFor(TImageVideo* S, int64_t nSeekTime, bool bTextEditing) {
    if (!S)
        return false;
    // The angle and rectangle go in as the item's base values and come back as they are at
    // nSeekTime. An empty result is refused before the frame or the window is touched.
    int a = S->VideoEditInfo()->nAngle;
    SLIDE_RECT rc = S->rcMediaPos();
    S->GetAngleAndRectBySeekTime(a, rc, nullptr, nullptr, nullptr, nSeekTime);
    if (IsSlideRectEmpty(rc))
        return false;
    // Keeps resizeEvent from laying out the frame while it is only half set up, since show() can
    // deliver a resize.
    m_bShowing = true;
    const QSize P = parentWidget() ? size() : QSize();
    m_spImage->SetAngle(a);
    m_spImage->SetEditImage(S);
    // The rectangle is in fractions of the player: from 0.25 to 0.75 on an overlay 800 wide gives
    // 400 pixels. The size is taken here, before the angle changes rc below, because the frame
    // needs the unturned size too.
    m_spImage->SetSizeWithNoAngle(int(RoundHalfAwayFromZero(P.width() * double(rc.Right - rc.Left))),
                                  int(RoundHalfAwayFromZero(P.height() * double(rc.Bottom - rc.Top))));
    WriteLog(QStringLiteral("----ShowPictureInVideoUpLayer rcMediaPos:%1 ,%2 ,%3 ,%4")
                 .arg(rc.Left)
                 .arg(rc.Top)
                 .arg(rc.Right)
                 .arg(rc.Bottom));
    if (a != 0)
        rc = GetPosWithAngle(rc, a, P.width(), P.height());
    RefreshSpPos(rc);
    show();
    raise();
    const int row = S->TimeLineItem() ? S->TimeLineItem()->nType : 0;
    SetAspect(OverlayKeepRatio(row, S->VideoEditInfo()->bKeepAspect_PictureInVideo != 0,
                               S->OriginVideoWidth(), S->OriginVideoHeight(), S->VideoEditInfo()->rcCrop, a));
    // Without a composition or media the flag is false, and spImageMouseMove and spImageMouseUp
    // then leave the item alone.
    m_spImage->SetHasMedia(tl::composition() && tl::composition()->HasMedia(S));
    m_spImage->SetCanChangSize(true);
    m_spImage->setVisible(!bTextEditing);
    m_bShowing = false;
    RefreshSpPos(rc);
    update();
    return true;
}

// Only hides the window; the clearing up is in hideEvent, so it also happens when the overlay is
// hidden in another way.
void TfrmPlayerUpLayer::ClosePictureInVideoUpLayer() {
    if (isVisible())
        hide();
}

void TfrmPlayerUpLayer::hideEvent(QHideEvent* e) {
    // FormClose: the frame lets go of its item and any drag ends.
    m_spImage->SetHasMedia(false);
    m_spImage->ClearEdge();
    ClearDraw();
    ShowAllAlignment(false);
    m_bMouseDown = false;
    m_bBackedUp = false;
    m_frmRotateAngle->hide();
    QWidget::hideEvent(e);
}

void TfrmPlayerUpLayer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The frame's place is kept in fractions, so setting the same rcPos again fits it to the new
    // pixel size. During ShowFor, or with no item or a hidden frame, there is nothing to fit.
    if (m_bShowing || !m_spImage->EditImage() || m_spImage->isHidden())
        return;
    // The frame is laid out again on the new size.
    m_spImage->SetrcPos(m_spImage->rcPos());
}

// Hidden explicitly, the frame and handle do not come back just because the overlay is shown
// again; RefreshSpPos has to show them.
void TfrmPlayerUpLayer::ClearDraw() {
    m_spImage->hide();
    m_imgHand->hide();
}

// ------------------------------------------------------------------ placing

void TfrmPlayerUpLayer::RefreshSpPos(const SLIDE_RECT& rc) {
    m_spImage->SetrcPos(rc);
    // While a text is edited on the player the frame and its handle stay out of the way.
    TimelineHost* host = TimelineHost::instance();
    const bool textEditing = host->IsInEditStatus() && host->EditType() == 4;
    m_spImage->setVisible(!textEditing);
    m_imgHand->setVisible(!textEditing);
    // Comes after SetrcPos, because the handle's place is worked out from the frame's new
    // geometry.
    ShowbtnRotate(m_spImage->Angle());
}

void TfrmPlayerUpLayer::SetAspect(float fRatio) {
    m_spImage->SetfRatio(fRatio);
}

void TfrmPlayerUpLayer::ShowbtnRotate(int nAngle) {
    const QPoint c = RotateHandleCentre(m_spImage->geometry(), m_spImage->HeightNoAngle(), nAngle);
    // Turns the centre into a top-left corner: for a handle of 20 × 20, a centre of (100, 50)
    // gives (90, 40).
    m_imgHand->move(c.x() - m_imgHand->width() / 2, c.y() - m_imgHand->height() / 2);
    m_imgHand->raise();
}

void TfrmPlayerUpLayer::CancelDragspImage() {
    if (m_spImage->bMouseDown())
        m_spImage->ClearEdge();
}

TRect TfrmPlayerUpLayer::CheckIsAlignmentEx(const TRect& rect, int nMoveType) const {
    return CheckIsAlignment(rect, nMoveType, width(), height(), 0);
}

void TfrmPlayerUpLayer::SetAlignmentLinePos() {
    const AlignmentLines a = AlignmentFor(m_spImage->geometry(), width(), height());
    const int W = width(), H = height();
    const bool show[6] = {a.v, a.h, a.top, a.left, a.right, a.bottom};
    // Each line is 2 pixels thick and lies wholly inside the overlay: at a width of 800 the centre
    // line covers x 399 and 400, the right one 798 and 799.
    const QRect where[6] = {QRect(W / 2 - 1, 0, 2, H), QRect(0, H / 2 - 1, W, 2), QRect(0, 0, W, 2),
                            QRect(0, 0, 2, H),         QRect(W - 2, 0, 2, H),     QRect(0, H - 2, W, 2)};
    for (int i = 0; i < 6; ++i) {
        m_lines[i]->setGeometry(where[i]);
        m_lines[i]->setVisible(show[i]);
        if (show[i])
            m_lines[i]->raise();
    }
}

void TfrmPlayerUpLayer::ShowAllAlignment(bool bShow) {
    for (QWidget* l : m_lines)
        l->setVisible(bShow);
}

// ------------------------------------------------------------------ dragging the frame

void TfrmPlayerUpLayer::backUp(TImageVideo*) {
    // Saves no data; it only marks that the overlay has an edit under way, and recordUndo closes a
    // step only with this mark set.
    m_bBackedUp = true;
}

void TfrmPlayerUpLayer::recordUndo(TImageVideo*) {
    // The drag's live step is recorded as it ends; an open edit panel records it at its OK.
    if (m_bBackedUp && editor && !editPanelOpen())
        editor->CloseLiveStep();
    m_bBackedUp = false;
}

void TfrmPlayerUpLayer::liveEdit(TImageVideo* S, const TVideoEditInfo& info, const SLIDE_RECT* rc) {
    const SLIDE_RECT& now = S->rcMediaPos();
    // A null rc means the rectangle stays. Besides the rectangle only the angle and nScalePercent
    // are compared, so a caller that changes just another field of info gets no edit.
    const bool sameRect = !rc || (rc->Left == now.Left && rc->Top == now.Top && rc->Right == now.Right &&
                                  rc->Bottom == now.Bottom);
    const TVideoEditInfo* e = S->VideoEditInfo();
    // A press without a move changes nothing and opens no step.
    if (!editor || (sameRect && info.nAngle == e->nAngle && info.nScalePercent == e->nScalePercent))
        return;
    tl::LiveEdit with;
    with.rc = rc;
    editor->LiveEditSettings(S, info, with);
}

void TfrmPlayerUpLayer::spImageMouseDown() {
    TImageVideo* S = m_spImage->EditImage();
    if (!S)
        return;
    if (!editPanelOpen()) // an open edit panel keeps its own undo step
        backUp(S);
    // 1 and 0 are the neutral values, with which baseRect changes nothing. What is read here at
    // the play-head serves the whole drag, so every move takes off the same scale and offset.
    m_fKeyFrameScale = 1;
    m_fKeyFrameLeft = m_fKeyFrameTop = 0;
    int a = S->VideoEditInfo()->nAngle;
    m_rcKeyFrame = S->rcMediaPos();
    S->GetAngleAndRectBySeekTime(a, m_rcKeyFrame, &m_fKeyFrameTop, &m_fKeyFrameLeft, &m_fKeyFrameScale,
                                 g_nSeekTime);
    // Written as a negated test so that NaN is caught along with zero and negative values;
    // baseRect divides by this scale.
    if (!(m_fKeyFrameScale > 0))
        m_fKeyFrameScale = 1;
}

void TfrmPlayerUpLayer::spImageMouseMove() {
    ShowbtnRotate(m_spImage->Angle());
    if (!m_spImage->bMouseDown() || !m_spImage->HasMedia() || !m_spImage->EditImage())
        return;
    WriteLog(QStringLiteral("spImageMouseMove"));
    RefreshMediaInfo(false);
    SetAlignmentLinePos();
}

void TfrmPlayerUpLayer::spImageMouseUp() {
    // Comes before the early return, so the guide lines go away even when there is nothing to
    // write.
    ShowAllAlignment(false);
    TImageVideo* S = m_spImage->EditImage();
    if (!m_spImage->bMouseDown() || !m_spImage->HasMedia() || !S)
        return;
    // The last write must precede recordUndo, so that it still falls into the step being closed.
    RefreshMediaInfo(true);
    recordUndo(S);
}

SLIDE_RECT TfrmPlayerUpLayer::baseRect(const SLIDE_RECT& f) const {
    // The keyframe's scale and offset at the play-head come off: the item keeps its base rectangle.
    SLIDE_RECT r;
    // With a keyframe scale of 2 and a left offset of 0.1, the frame is scaled by 0.5 and then
    // shifted by -0.1.
    ScaleSlideRect(f, r, 1.0 / m_fKeyFrameScale);
    OffsetSlideRect(r, r, -m_fKeyFrameLeft, -m_fKeyFrameTop);
    return r;
}

void TfrmPlayerUpLayer::writeBack(TImageVideo* S, const SLIDE_RECT& r, bool dropScale) {
    // Works on a copy because liveEdit compares it with the item's current settings; changed in
    // place, the two would be equal and the edit would be dropped.
    TVideoEditInfo info = *S->VideoEditInfo();
    if (dropScale) // placed by hand, the picture no longer has a scale of the frame
        info.nScalePercent = 0;
    liveEdit(S, info, &r);
    emit itemEdited(S);
}

void TfrmPlayerUpLayer::RefreshMediaInfo(bool bMouseUp) {
    TImageVideo* S = m_spImage->EditImage();
    if (!S)
        return;
    const SLIDE_RECT f = m_spImage->rcPos();
    WriteLog(QStringLiteral("RefreshMediaInfo %1 %2 %3 %4")
                 .arg(f.Left, 0, 'f', 4)
                 .arg(f.Right, 0, 'f', 4)
                 .arg(f.Top, 0, 'f', 4)
                 .arg(f.Bottom, 0, 'f', 4));
    // This path returns before writeBack, so the item's base rectangle stays as it is and only the
    // keyframe changes.
    if (const int index = editedKeyFrame(S); index >= 0) {
        // The key-frame tab edits the selected keyframe: its scale and offset against the base,
        // written by the editor within the panel's live step.
        std::vector<KEYFRAME_DATA> frames = S->KeyFramesCopy();
        KEYFRAME_DATA& k = frames[size_t(index)];
        ApplyFrameToKeyFrame(f, S->rcMediaPos(), k.KeyFrameScale, k.fKeyFrameLeft, k.fKeyFrameTop);
        if (editor)
            editor->LiveEditKeyFrames(S, frames, index);
        TimelineHost::instance()->KeyFrameEditedOnPlayer(S);
        emit itemEdited(S);
        return;
    }
    writeBack(S, baseRect(f));
    if (editPanelOpen())
        TimelineHost::instance()->PictureEditedOnPlayer(S, bMouseUp);
}

void TfrmPlayerUpLayer::MoveSpPosByHotKey(int nKey) {
    TImageVideo* S = m_spImage->EditImage();
    // Codes outside 0x25 to 0x28 are ignored, as is a key while the overlay is hidden or has no
    // item.
    if (!S || !isVisible() || nKey < 0x25 || nKey > 0x28)
        return;
    backUp(S);
    int a = S->VideoEditInfo()->nAngle;
    SLIDE_RECT rc = S->rcMediaPos();
    // A key has no press before it, so the keyframe values that spImageMouseDown would have stored
    // are read here.
    m_fKeyFrameScale = 1;
    m_fKeyFrameLeft = m_fKeyFrameTop = 0;
    S->GetAngleAndRectBySeekTime(a, rc, &m_fKeyFrameTop, &m_fKeyFrameLeft, &m_fKeyFrameScale, g_nSeekTime);
    if (!(m_fKeyFrameScale > 0))
        m_fKeyFrameScale = 1;
    m_spImage->setGeometry(NudgeFrame(m_spImage->geometry(), nKey, width(), height()));
    // The nudge moves the widget in pixels, while writeBack below works from rcPos; the frame has
    // to refresh itself in between.
    m_spImage->RefreshSelfPos();
    ShowbtnRotate(m_spImage->Angle());
    writeBack(S, baseRect(m_spImage->rcPos()), !editPanelOpen());
    if (editPanelOpen()) {
        m_bBackedUp = false; // the panel keeps its own undo step
        TimelineHost::instance()->PictureEditedOnPlayer(S, true);
        return;
    }
    // Each key press closes its own step, so nudges are undone one by one.
    recordUndo(S);
}

// ------------------------------------------------------------------ turning

void TfrmPlayerUpLayer::imgHandMouseDown(QPoint p) {
    m_ptMouseDown = p;
    m_bMouseDown = true;
    m_nOldAngle = m_spImage->Angle();
    m_nAngleKeyFrame = 0;
    if (TImageVideo* S = m_spImage->EditImage()) {
        if (!editPanelOpen())
            backUp(S);
        int a = S->VideoEditInfo()->nAngle;
        SLIDE_RECT rc = S->rcMediaPos();
        S->GetAngleAndRectBySeekTime(a, rc, nullptr, nullptr, nullptr, g_nSeekTime);
        // The keyframe's share of the angle: an item at 30° that shows at 75° gives 45, which
        // imgHandMouseMove takes off again before it writes the item's angle.
        m_nAngleKeyFrame = a - S->VideoEditInfo()->nAngle;
    }
    m_frmRotateAngle->setText(QStringLiteral("%1°").arg(m_nOldAngle));
    if (QWidget* owner = parentWidget())
        m_frmRotateAngle->move((owner->width() - m_frmRotateAngle->width()) / 2, 0);
    m_frmRotateAngle->show();
    m_frmRotateAngle->raise();
}

void TfrmPlayerUpLayer::imgHandMouseMove(QPoint P) {
    if (!m_bMouseDown)
        return;
    const QRect fr = m_spImage->geometry();
    const QPoint C(fr.x() + fr.width() / 2, fr.y() + fr.height() / 2);
    int a = HandleAngle(m_ptMouseDown, P, C);
    const int b = m_nOldAngle;
    if (!RotateSignPositive(b, m_ptMouseDown, P))
        a = -a;
    // Each move is measured from the previous point, because m_nOldAngle already holds the turn so
    // far. Measured from the first press, two moves of 10° from 30° would give 60° instead of 50°.
    m_ptMouseDown = P;
    WriteLog(QStringLiteral("-----------Angle:%1").arg(a));
    const int n = AddAngle(b, a);
    m_nOldAngle = n;
    if (TImageVideo* S = m_spImage->EditImage()) {
        if (const int index = editedKeyFrame(S); index >= 0) {
            // The key-frame tab turns the selected keyframe (its angle is on top of the item's).
            std::vector<KEYFRAME_DATA> frames = S->KeyFramesCopy();
            // With the frame at 20° and the item at 50°, the difference of -30 is stored as 330.
            frames[size_t(index)].FrameParam.angle = normalised(n - S->VideoEditInfo()->nAngle);
            if (editor)
                editor->LiveEditKeyFrames(S, frames, index);
            TimelineHost::instance()->KeyFrameEditedOnPlayer(S);
        } else {
            const int angle = normalised(n - m_nAngleKeyFrame);
            // An open panel turns the item through its rotation row, which keeps the angle it
            // stores at OK; otherwise the overlay turns it itself.
            if (!editPanelOpen() || !TimelineHost::instance()->RotatedOnPlayer(S, angle)) {
                TVideoEditInfo info = *S->VideoEditInfo();
                info.nAngle = angle;
                liveEdit(S, info);
                // The panel is open but its rotation row did not take the turn, so it is told of
                // the edit; false because the button is still down.
                if (editPanelOpen())
                    TimelineHost::instance()->PictureEditedOnPlayer(S, false);
            }
        }
        // The frame turns about the picture's centre; its size before turning stays.
        const SLIDE_RECT straight = m_spImage->rcPos();
        m_spImage->SetAngle(n);
        m_spImage->SetrcPos(GetPosWithAngle(straight, n, width(), height()));
        emit itemEdited(S);
    }
    ShowbtnRotate(n);
    m_frmRotateAngle->setText(QStringLiteral("%1°").arg(n));
}

void TfrmPlayerUpLayer::imgHandMouseUp() {
    // A release without a press on the handle, such as one of another button, must not close a
    // step.
    if (!m_bMouseDown)
        return;
    m_bMouseDown = false;
    m_frmRotateAngle->hide();
    if (TImageVideo* S = m_spImage->EditImage())
        recordUndo(S);
}

// ------------------------------------------------------------------ presses on the empty parts

void TfrmPlayerUpLayer::mousePressEvent(QMouseEvent* e) {
    // Presses on the frame or handle reach those child widgets first. The position sent is in the
    // overlay's own coordinates.
    emit pressedThrough(e->position().toPoint(), e->button());
}

void TfrmPlayerUpLayer::mouseReleaseEvent(QMouseEvent* e) {
    emit releasedThrough(e->position().toPoint());
}

void TfrmPlayerUpLayer::mouseDoubleClickEvent(QMouseEvent* e) {
    // Qt sends press, release, double click, release, so one pressedThrough has already gone out
    // before this signal, and the second press arrives only as the double click.
    emit doubleClickedThrough(e->position().toPoint());
}
