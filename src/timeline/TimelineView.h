#pragma once
// The timeline subsystem, seen from its main header.
//
// Owns: the track rows and their items (g_ListItem: TimelineRows over TTimeLineItem,
// TImageVideo items owning their edit settings, transitions, scale items, keyframes),
// the time scale and zoom, the play head and the floating split button, the editing
// of the model (TimelineEditor: placement rules, move, trim, split, delete, mute, copy
// and paste, typed moves, split, freeze frame, split audio, transitions and zoom items,
// drops of library materials) with its undo and redo stacks, the time dialogs (TfrmMoveTime,
// TfrmSetTime), and the pictures items show (ThumbnailLoader for icons and first frames,
// TimelineStrips with its worker TThreadRefreshTimeLine for filmstrips and waveforms).
//
// Calls: the engine bridge and the preview only through TimelineEngine (scenes, seeks,
// snapshots, volumes), and the panels beside it only through TimelineHost (texts, toasts,
// edit panels, toolbar state, project-changed flag). Both have harmless defaults, so the
// subsystem runs and is tested without them (tests/support/RecordingEngine.h).
//
// Layers inside: rows and items (model) <- TimelineEditor and EditMath (rules, no
// widgets) <- TTimelineView (painting, mouse) <- the main window (src/shell), which
// creates the view and sets the host. Every edit is one request to the editor that
// changes all or nothing and records one undo step; ModelCheck states what stays true.
//
// This view: the header column (sbOption_Left), the ruler with the play-head knob
// (sbTime) and the rows (sbOption), custom drawn on a virtual canvas as wide as the
// timeline. Only the visible part of rows, items and ruler is painted.
#include "timeline/DropRules.h"
#include "timeline/RowPaintIndex.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineStrips.h"
#include "timeline/TrackRows.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>

class TfrmSlip;
class TimelineHeaderWidget;
class TimelineRulerWidget;

class TTimelineView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TTimelineView(QWidget* parent = nullptr);
    ~TTimelineView() override;

    TimelineRows& rows() { return m_rows; }
    // Every edit of the timeline (mouse editing here, commands and dialogs of the main
    // window) goes through this editor, so that each is one undo step.
    tl::TimelineEditor& editor() { return m_editor; }
    double TimeRatio() const { return m_fTimeRatio; }
    double* TimeRatioPtr() { return &m_fTimeRatio; }
    int ZoomLevel() const { return m_nZoom; }
    int64_t TotalEditTime() const { return m_nTotalEditTime; }
    int HeaderWidth() const;
    int RulerHeight() const;
    int KnobLeft() const { return m_nKnobLeft; }
    int KnobWidth() const;
    bool ZoomEnabled() const { return m_bZoomEnabled; }
    TfrmSlip* SplitButton() const { return m_frmSlip; }

    // Rows.
    void CreateTimeLineItem();
    void ReposeTimeLineItem();
    void ReposeLeftOption();

    // Time scale and zoom.
    void RefreshImgTimeLine(int64_t nTotalTime, bool bUseSlip);
    void RefreshImgTime(int nPercent, int64_t nTotalTime, bool bUseSlip, bool bReposLine);
    void tbTimeZoomChange(int level);
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnZoomAutoClick();
    // The millisecond clock the zoom buttons' one-click-per-500-ms rule reads (tests step it
    // instead of waiting; empty: the view's own).
    void SetZoomClickClock(std::function<int64_t()> nowMs) { m_zoomClickClock = std::move(nowMs); }
    void TimerScaleTimer();
    void TimerRereshTimeLineTimer();

    // Play head.
    void SetBtnSlipPos(int64_t nTime, bool bSeekToSlip, bool bSetbtnSlip);
    void SetImgSlipLeft(int nLeft);
    int GetImgSlipLeft() const { return m_nImgSlipLeft; }
    void WMMoveTimeLineCursor();

    // The context menu's "move along the timeline": asks TfrmMoveTime and moves the
    // selection by the typed time (one undo step).
    void popOption_TimeLineMoveClick();

    // Header switches (toasts included).
    void btnLockClick(PTimeLineItem row);
    void btnShowAndHideClick(PTimeLineItem row);
    void btnMuteClick(PTimeLineItem row);

    // Ruler and knob mouse handling, in ruler coordinates (x from the rows' left edge).
    void rulerPress(const QPoint& pos, const QPoint& globalPos);
    void rulerMove(const QPoint& pos, const QPoint& globalPos);
    void rulerRelease(const QPoint& pos, const QPoint& globalPos);

    // Painting of the parts (also used by the benchmark).
    void paintRows(QPainter& p, const QRect& viewRect);
    void paintHeaders(QPainter& p);
    void paintRuler(QPainter& p);

    // Hints of a header button (header coordinates) and of an item (viewport coordinates).
    QString HeaderHintAt(QPoint pos) const;
    QString ItemHintAt(QPoint pos) const;

    // Filmstrips and waveforms of the visible items, made in the background.
    void DisplayVideoItemImage(bool bDraw);
    void ClearVideoItemImage();
    void SuspendThreadRefreshTimeLine();
    void FreeThreadRefreshTimeLine();
    tl::TimelineStrips& strips() { return m_strips; }

    // Commands of the Edit menu and the clip menu on the selected item at the play head
    // (popOption_SplitClick, popOption_FreezeFrameClick, popOption_SplitAudioClick); each
    // is one undo step and returns whether it changed the timeline.
    bool popOption_SplitClick();
    bool popOption_FreezeFrameClick();
    bool popOption_SplitAudioClick();
    // Copy and cut forget the clicked time; paste puts the items at the time of the last click
    // on the timeline (the play head when there was none), then selects the last one made and
    // moves the player and the play head to it.
    void popOption_CopyClick();
    bool popOption_CutClick();
    bool popOption_PasteClick();
    int64_t LeftCopyTime() const { return m_nLeftCopyTime; }

    // Library materials dragged onto the rows (MIME type tl::kMaterialMimeType).
    // Ends a tile drag; without a drop the clips moved aside for the insertion gap go back.
    void EndDrop();
    // One step of the auto-scroll while a drag runs (pointer in viewport coordinates).
    void AutoScroll(const QPoint& pos);
    // The drag picture's place (canvas) and the main-row insertion index while a tile drag
    // runs (tests and painting); an empty rectangle when none.
    QRect DragPictureRect() const { return m_tileDrag.active ? m_tileDrag.picture : QRect(); }
    int DragInsertIndex() const { return m_tileDrag.gapIndex; }

    // Item edge the play head snaps to within distance pixels (viewport x); x itself if none.
    int GetIsCloseToVideoItem(int x, int distance) const;

signals:
    // Every applied zoom level (buttons, slider, ruler drag, fit to window).
    void zoomLevelChanged(int level);
    // The zoom controls are usable only while the timeline holds an item.
    void zoomEnabledChanged(bool enabled);
    // A subtitle file dropped on a subtitle row: the subtitle import opens with this start.
    void subtitleFileDropped(const QString& file, int64_t nStartTime);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    // Viewport mouse: the play-head line is dragged like the knob.
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The second press of a double-click, which the scroll area would ignore: a click as the first.
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    friend class TimelineHeaderWidget;
    friend class TimelineRulerWidget;
    void headerClick(const QPoint& pos);
    void updateScrollBars();
    void setZoomEnabled(bool enabled);
    void setScrollPos(int64_t pos);
    void knobPress();
    void knobMoveTo(int left, bool snap);
    void knobRelease();
    void rulerClick(int x);
    bool isOnPlayHeadLine(int x) const;
    // Mouse editing of items on the rows (canvas coordinates).
    TImageVideo* itemAt(const QPoint& canvas, PTimeLineItem* row) const;
    void itemPress(const QPoint& canvas, Qt::KeyboardModifiers mods);
    void itemMove(const QPoint& canvas);
    // Hover without a drag: the keyframe mark under the mouse and the cursor to show.
    Qt::CursorShape itemHover(const QPoint& canvas);
    void itemRelease(const QPoint& canvas);
    int64_t snapX(int64_t left, int64_t width, const TImageVideo* self, bool* snapped) const;
    void paintEditFeedback(QPainter& p, const QRect& viewRect);
    void paintDropFeedback(QPainter& p);
    bool tileDragOver(const QPoint& viewportPos);
    bool tileDrop();
    void layOutInsertionGap(int index, int width);
    // Item drag onto another row (picture-in-video and main row, a new row at the line).
    bool itemDragToRow(TImageVideo* item, PTimeLineItem under, int64_t dropX);
    // A transition or zoom item's drag: within its clip, the change on release.
    void childMove(TImageVideo* item, int dx);
    void showToastForRow(PTimeLineItem row, const QString& key);
    int64_t projectEndX() const;
    int64_t scrollPos() const;

    TimelineRows m_rows;
    tl::TimelineEditor m_editor{m_rows};
    int64_t m_nLeftCopyTime = -1; // µs under the last press on the rows; -1: none since the copy
    // One mouse edit from press to release.
    struct ItemDrag {
        enum Mode { None, Move, TrimLeft, TrimRight, Band } mode = None;
        TImageVideo* item = nullptr;
        QPoint press;                   // canvas
        QPoint now;                     // canvas
        bool moved = false;             // past the 4 px hand-off threshold
        QRect pressRect;                // the item's bounds at the press (canvas)
        QRect ghost;                    // where the item would go (canvas)
        std::optional<int64_t> guide;   // x of the edge it snapped to
        PTimeLineItem target = nullptr; // the row a single moved item would land on
    } m_drag;
    void childRelease(const ItemDrag& d);
    uint64_t m_hoveredSerial = 0; // the item whose keyframe marks show hover
    // One library tile drag from enter to drop or leave.
    struct TileDrag {
        bool active = false;
        QList<tl::MaterialTile> tiles;
        tl::DropTile info;
        PTimeLineItem target = nullptr; // the row it would land on
        int gapIndex = -1;              // main-row insertion index (-1: none)
        int transClip = -1;             // main-row index of a transition's clip
        QRect picture;                  // canvas
        QPoint lastPos;                 // viewport
    } m_tileDrag;
    QTimer TimerAutoScroll;
    tl::TimelineStrips m_strips;
    double m_fTimeRatio = 1000.0 / 16.8;
    int m_nZoom = tl::kZoomNewProject;
    int64_t m_nTotalEditTime = tl::kEmptyProjectLength;
    bool m_bZoomEnabled = false;
    tl::Debounce m_zoomClicks{500};
    tl::RulerDrag m_rulerDrag;
    QElapsedTimer m_clock;
    std::function<int64_t()> m_zoomClickClock;

    // Ruler press state.
    bool m_bMouseDownTime = false;
    bool m_bMouseDownTimeZoom = false;
    bool m_bIsMouseDownMove = false;
    bool m_bIsMouseChange = false;
    int m_nMouseDowneZoomPos = 0;
    QPoint m_ptMouseDown;

    // Play head.
    int m_nKnobLeft = 0;
    int m_nImgSlipLeft = 0;
    bool m_bImgSlipVisible = true;
    bool m_bMouseDown = false; // the play head is being dragged
    int m_MouseDownX = 0;
    bool m_bResumePlayAfterSeek = false;
    bool m_bKnobPressed = false;
    bool m_bLinePressed = false; // the drag started on the play-head line
    bool m_bOwnScroll = false;

    QTimer TimerScale;
    QTimer TimerRereshTimeLine;
    QTimer TimerSeekMain;

    TimelineHeaderWidget* m_header = nullptr;
    TimelineRulerWidget* m_ruler = nullptr;
    TfrmSlip* m_frmSlip = nullptr;

    // A paint visits only the items it shows; those shown last time and not now drop their pictures.
    tl::RowPaintIndex m_paintIndex;
    std::vector<uint64_t> m_shownSerials;
};
