#pragma once
// The overlay laid exactly over the timeline player: the selection frame (TShapeEx) on the
// selected main-track clip, picture-in-video or animation item at the play-head, the rotate
// handle below it, six alignment lines and the angle toast. Moving or resizing the frame moves
// or resizes the item's picture in the engine, the handle turns it, arrow keys nudge it; every
// finished gesture is one undo step of the timeline. Keyframed items are edited through their base
// rectangle (the keyframe's scale and offset at the play-head are taken out).
//
// A child widget over the player widget: it paints nothing itself, and presses on its empty parts
// are handed on (pressedThrough) to the player's own click handling. GUI thread only.
#include "core/Geometry.h"
#include "core/UIStructAndFunction.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class TImageVideo;
class TShapeEx;
namespace tl {
class TimelineEditor;
}

class TfrmPlayerUpLayer : public QWidget {
    Q_OBJECT
public:
    explicit TfrmPlayerUpLayer(QWidget* parent);

    TShapeEx* spImage() const { return m_spImage; }
    QWidget* imgHand() const { return m_imgHand; }
    QLabel* angleToast() const { return m_frmRotateAngle; }
    bool lineVisible(int index) const; // V, H, top, left, right, bottom

    // Places the frame for S at the play-head and shows the overlay (the caller has checked that
    // it applies). False when the item has no rectangle to show.
    bool ShowFor(TImageVideo* S, int64_t nSeekTime, bool bTextEditing);
    void ClosePictureInVideoUpLayer();

    void RefreshSpPos(const SLIDE_RECT& rc);
    void SetAspect(float fRatio);
    void RefreshMediaInfo(bool bMouseUp);
    void MoveSpPosByHotKey(int nKey);
    void CancelDragspImage();
    void SetAlignmentLinePos();
    void ShowAllAlignment(bool bShow);
    TRect CheckIsAlignmentEx(const TRect& rect, int nMoveType) const;
    void ShowbtnRotate(int nAngle);
    void ClearDraw();

    // Turning with the handle, in overlay coordinates (the handle's mouse events and tests).
    void imgHandMouseDown(QPoint p);
    void imgHandMouseMove(QPoint p);
    void imgHandMouseUp();

    // The timeline's editor: a drag of the picture is its live edit (written, mirrored into the
    // engine and recorded as one undo step when the drag ends).
    tl::TimelineEditor* editor = nullptr;

signals:
    void pressedThrough(QPoint pos, Qt::MouseButton button);
    void releasedThrough(QPoint pos);
    void doubleClickedThrough(QPoint pos);
    // The item's picture changed (rectangle or angle).
    void itemEdited(TImageVideo* item);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void spImageMouseDown();
    void spImageMouseMove();
    void spImageMouseUp();
    void backUp(TImageVideo* S);
    void recordUndo(TImageVideo* S);
    SLIDE_RECT baseRect(const SLIDE_RECT& f) const;
    // The picture's new base rectangle (dropScale: and no scale of the frame any more).
    void writeBack(TImageVideo* S, const SLIDE_RECT& r, bool dropScale = false);
    // The item takes info (and rc) within the editor's live step; nothing when nothing changes.
    void liveEdit(TImageVideo* S, const TVideoEditInfo& info, const SLIDE_RECT* rc = nullptr);

    TShapeEx* m_spImage = nullptr;
    QWidget* m_imgHand = nullptr;
    QWidget* m_lines[6] = {};
    QLabel* m_frmRotateAngle = nullptr;
    bool m_bShowing = false; // g_bIsShowingUpLayer
    QPoint m_ptMouseDown;
    bool m_bMouseDown = false;
    int m_nOldAngle = 0;
    int m_nAngleKeyFrame = 0;
    SLIDE_RECT m_rcKeyFrame{0, 0, 0, 0};
    double m_fKeyFrameScale = 1.0;
    double m_fKeyFrameLeft = 0, m_fKeyFrameTop = 0;
    // A drag of our own (no edit panel open) is going: its live step is recorded when it ends.
    bool m_bBackedUp = false;
};
