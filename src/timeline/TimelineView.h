#pragma once
// The timeline area: the header column (sbOption_Left), the ruler with the play-head
// knob (sbTime) and the rows (sbOption), custom drawn on a virtual canvas as wide as
// the timeline. Only the visible part of rows, items and ruler is painted.
#include "timeline/TimeScale.h"
#include "timeline/TrackRows.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

class TfrmSlip;
class TimelineHeaderWidget;
class TimelineRulerWidget;

class TTimelineView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TTimelineView(QWidget* parent = nullptr);
    ~TTimelineView() override;

    TimelineRows& rows() { return m_rows; }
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
    void TimerScaleTimer();
    void TimerRereshTimeLineTimer();

    // Play head.
    void SetBtnSlipPos(int64_t nTime, bool bSeekToSlip, bool bSetbtnSlip);
    void SetImgSlipLeft(int nLeft);
    int GetImgSlipLeft() const { return m_nImgSlipLeft; }
    void WMMoveTimeLineCursor();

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

    // Item edge the play head snaps to within distance pixels (viewport x); x itself if none.
    int GetIsCloseToVideoItem(int x, int distance) const;

signals:
    // Every applied zoom level (buttons, slider, ruler drag, fit to window).
    void zoomLevelChanged(int level);
    // The zoom controls are usable only while the timeline holds an item.
    void zoomEnabledChanged(bool enabled);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;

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
    void showToastForRow(PTimeLineItem row, const QString& key);
    int64_t projectEndX() const;
    int64_t scrollPos() const;

    TimelineRows m_rows;
    double m_fTimeRatio = 1000.0 / 16.8;
    int m_nZoom = tl::kZoomNewProject;
    int64_t m_nTotalEditTime = tl::kEmptyProjectLength;
    bool m_bZoomEnabled = false;
    tl::Debounce m_zoomClicks{500};
    tl::RulerDrag m_rulerDrag;
    QElapsedTimer m_clock;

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
    bool m_bOwnScroll = false;

    QTimer TimerScale;
    QTimer TimerRereshTimeLine;
    QTimer TimerSeekMain;

    TimelineHeaderWidget* m_header = nullptr;
    TimelineRulerWidget* m_ruler = nullptr;
    TfrmSlip* m_frmSlip = nullptr;
};
