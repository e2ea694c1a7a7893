/*
 * Draws the timeline's rows, ruler, header column and play head, and turns mouse, wheel and timer
 * events into zoom, scroll, seek and edit calls. Canvas x is viewport x plus the scroll position,
 * and the time ratio converts canvas x to time. RefreshImgTime derives that ratio, the canvas
 * width and the knob's place from the zoom level, so zoom, resize and scroll changes end there.
 * Dragging the knob, its place on the ruler or the play head line shares one path: knobPress,
 * knobMoveTo, knobRelease. The play head's time, project length, row list and selected item are
 * globals shared with the rest of the program.
 */
#include "timeline/TimelineView.h"
#include "widgets/HintWnd.h"

#include "core/DpiScale.h"
#include "core/FrameSnap.h"
#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/ImageVideoParts.h"
#include "timeline/SlipFrm.h"
#include "timeline/ThumbnailLoader.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineSkin.h"
#include "timeline/TrackSwitches.h"

#include <QCoreApplication>
#include <QCursor>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

using namespace tl;

namespace {

// The lowest byte of a TColor is red and the third is blue. 16746279, the cursor colour below,
// gives red 39, green 135, blue 255.
QColor tcolor(TColor c) {
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

const QColor kAreaColour(0x14, 0x16, 0x1A);   // colour of the timeline panel
const QColor kHeaderColour(0x1B, 0x1D, 0x22); // colour of the header column
const QColor kRulerText = tcolor(6710886);
const QColor kRulerMinor = tcolor(4934475);
const QColor kCursorColour = tcolor(16746279);

// Scales a size in design pixels by the display factor: at 1.5, sz(80) is 120.
int sz(double n) {
    return int(RoundHalfToEven(n * g_fDPI));
}

// Decoded skin pictures by path (the skin folder can change, e.g. between tests).
const QImage& picture(const QString& name) {
    // A file that fails to load is cached as a null image too, so callers test isNull and the disk
    // is not read again at the next paint. The returned reference points into the hash: finish
    // with it before asking for another picture, because an insert can move the entries.
    static QHash<QString, QImage> cache;
    const QString file = skinFile(name);
    auto it = cache.find(file);
    if (it == cache.end())
        it = cache.insert(file, QImage(file));
    return *it;
}

} // namespace

// Holds no state but the view pointer: painting and left clicks go back to the view, which knows
// the rows and the vertical scroll. The view is also the Qt parent, so the pointer stays valid for
// the widget's life.
class TimelineHeaderWidget : public QWidget {
public:
    explicit TimelineHeaderWidget(TTimelineView* view) : QWidget(view), m_view(view) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_view->paintHeaders(p);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_view->headerClick(e->position().toPoint());
    }
    // The wheel over the headers scrolls the rows as over the rows themselves.
    void wheelEvent(QWheelEvent* e) override { QCoreApplication::sendEvent(m_view->viewport(), e); }

private:
    TTimelineView* m_view;
};

// Passes the mouse to the view in two coordinate systems: the local position tells what was hit,
// and the global one measures how far a zoom or scroll drag has gone. Mouse tracking is off, so
// moves arrive while a button is held.
class TimelineRulerWidget : public QWidget {
public:
    explicit TimelineRulerWidget(TTimelineView* view) : QWidget(view), m_view(view) {
        setCursor(Qt::SizeHorCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        m_view->paintRuler(p);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_view->rulerPress(e->position().toPoint(), e->globalPosition().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        m_view->rulerMove(e->position().toPoint(), e->globalPosition().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton)
            m_view->rulerRelease(e->position().toPoint(), e->globalPosition().toPoint());
    }

private:
    TTimelineView* m_view;
};

TTimelineView::TTimelineView(QWidget* parent) : QAbstractScrollArea(parent), m_rows(g_ListItem) {
    // The clock feeds the filter of the zoom buttons' clicks, unless m_zoomClickClock is set in
    // its place.
    m_clock.start();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // paintRows fills the whole viewport itself, so a background fill by Qt would be wasted work.
    viewport()->setAutoFillBackground(false);
    // Needed for the hover cursor: without tracking, mouseMoveEvent would come only with a button
    // down.
    viewport()->setMouseTracking(true);
    // The editor gets the address of the ratio, not its value, so it works with the present zoom
    // without being told of changes.
    m_editor.setTimeRatio(&m_fTimeRatio);
    // After an edit the headers are drawn where their rows now stand (a row deleted with its last
    // item moves every row below it), and the scroll range fits the rows there are.
    m_editor.rowsLaidOut = [this] {
        // Runs later, when the editor calls it. It uses m_header, which is created further down,
        // so the editor must not lay out rows before the constructor is through.
        verticalScrollBar()->setRange(0, std::max(0, m_rows.contentHeight() - viewport()->height()));
        viewport()->update();
        m_header->update();
    };
    // The items' caption font is matched now, not in the first paint.
    item::textFace(std::max(1, sz(12)));
    // Pictures fetched for items arrive after the paint that asked for them.
    connect(&ThumbnailLoader::instance(), &ThumbnailLoader::arrived, viewport(),
            qOverload<>(&QWidget::update));
    // These three have the view as Qt parent, which deletes them with it.
    m_header = new TimelineHeaderWidget(this);
    m_ruler = new TimelineRulerWidget(this);
    m_frmSlip = new TfrmSlip(this);
    m_frmSlip->knobLeft = [this] { return m_nKnobLeft; };
    m_frmSlip->onPress = [this] { knobPress(); };
    // A drag of the knob window does not snap to item edges, while drags that start on the ruler
    // or on the play head line do.
    m_frmSlip->onDragTo = [this](int left) { knobMoveTo(left, false); };
    // A press and release without movement works as a click on the split button. knobRelease comes
    // first, so the seek is settled before the item is cut.
    m_frmSlip->onRelease = [this](bool moved) {
        knobRelease();
        if (!moved && TimelineHost::instance()->IsSplitEnabled())
            TimelineHost::instance()->btnSplitClick();
    };
    // The margins keep room at the left for the headers and at the top for the ruler; resizeEvent
    // puts the two widgets there.
    setViewportMargins(HeaderWidth(), RulerHeight(), 0, 0);
    SetHintSource(m_header, [this](QPoint p) { return HeaderHintAt(p); });
    SetHintSource(viewport(), [this](QPoint p) { return ItemHintAt(p); });

    // During a zoom drag on the ruler the rows are laid out anew at most ten times a second,
    // however many mouse moves come in.
    TimerScale.setInterval(100);
    connect(&TimerScale, &QTimer::timeout, this, &TTimelineView::TimerScaleTimer);
    TimerRereshTimeLine.setInterval(30);
    // One shot per burst of scrolling: scrollContentsBy starts it again with the next scroll after
    // it has fired.
    TimerRereshTimeLine.setSingleShot(true);
    connect(&TimerRereshTimeLine, &QTimer::timeout, this, &TTimelineView::TimerRereshTimeLineTimer);
    // While the play head is dragged the preview follows every 40 ms with the pictures it has at
    // hand; the release seeks exactly (knobRelease).
    TimerSeekMain.setInterval(40);
    // The port is asked for at each tick, since there may be no transport at that moment.
    connect(&TimerSeekMain, &QTimer::timeout, this, [] {
        if (tl::TransportPort* e = tl::transport())
            e->SeekWhileDragging();
    });
    // Library tiles are dropped onto the rows; the drag scrolls near the edges.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    TimerAutoScroll.setInterval(100);
    // The timer ends itself once neither a library tile nor a moved item is being dragged, so the
    // ends of those drags need not stop it.
    connect(&TimerAutoScroll, &QTimer::timeout, this, [this] {
        if (!m_tileDrag.active && !(m_drag.item && m_drag.moved)) {
            TimerAutoScroll.stop();
            return;
        }
        // A tick carries no mouse event, so the pointer's place is read from the system. This
        // keeps the rows scrolling while the mouse rests near an edge.
        AutoScroll(viewport()->mapFromGlobal(QCursor::pos()));
    });
    connect(&m_strips, &TimelineStrips::arrived, viewport(), qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
        // The refresh is done at once here, so the delayed one is dropped. The scrolling flag is
        // cleared last, because the timer's handler leaves it set while the slider is held.
        TimerRereshTimeLine.stop();
        RefreshImgTime(m_nZoom, m_nTotalEditTime, true, false);
        TimelineHost::instance()->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
        g_bIsTimeLineScrolling = 0;
    });
}

TTimelineView::~TTimelineView() {
    m_strips.FreeThreadRefreshTimeLine(); // no picture arrives for the rows freed below
    m_rows.FreeTimeLineItem();
}

int TTimelineView::HeaderWidth() const {
    return sz(80);
}
int TTimelineView::RulerHeight() const {
    return rulerHeight(g_fDPI);
}
int TTimelineView::KnobWidth() const {
    return sz(10);
}
// The scroll bar works in int, but the value is widened so that sums with canvas positions are
// done in 64 bits.
int64_t TTimelineView::scrollPos() const {
    return horizontalScrollBar()->value();
}

// The place of the project's end in viewport coordinates. It is negative once the end has been
// scrolled out at the left.
int64_t TTimelineView::projectEndX() const {
    return timeToX(g_nTotalTime, m_fTimeRatio) - scrollPos();
}

// ------------------------------------------------------------------ rows

void TTimelineView::CreateTimeLineItem() {
    // Goes back to the top before the rows are rebuilt. The view height and display factor must be
    // set before m_rows creates the rows.
    verticalScrollBar()->setValue(0);
    m_rows.viewHeight = viewport()->height();
    m_rows.dpi = g_fDPI;
    m_rows.CreateTimeLineItem();
    ReposeTimeLineItem();
}

// Lays the rows out again at the present scale without touching the scroll position or the knob.
// Ratio and width go in first, and the scroll bars come after the layout because their range is
// taken from the content height.
void TTimelineView::ReposeTimeLineItem() {
    m_rows.timeRatio = m_fTimeRatio;
    m_rows.timelineWidth = g_nTimeLineWidth;
    m_rows.ReposeTimeLineItem();
    // A true result from CreateInitTimeLineItem switches zooming off, a false one switches it on.
    setZoomEnabled(!m_rows.CreateInitTimeLineItem());
    updateScrollBars();
    viewport()->update();
    m_header->update();
}

// A repaint is enough, as paintHeaders subtracts the vertical scroll itself.
void TTimelineView::ReposeLeftOption() {
    m_header->update();
}

// The signal goes out on a change only, so the frequent calls from the layout do not flood its
// receivers.
void TTimelineView::setZoomEnabled(bool enabled) {
    if (m_bZoomEnabled == enabled)
        return;
    m_bZoomEnabled = enabled;
    emit zoomEnabledChanged(enabled);
}

void TTimelineView::updateScrollBars() {
    const int vw = viewport()->width(), vh = viewport()->height();
    horizontalScrollBar()->setPageStep(vw);
    // The greatest scroll leaves the last screenful in view: a canvas of 3000 pixels in a viewport
    // of 1000 scrolls up to 2000. A canvas narrower than the viewport gives 0.
    horizontalScrollBar()->setRange(0, int(std::max<int64_t>(0, g_nTimeLineWidth - vw)));
    verticalScrollBar()->setPageStep(vh);
    verticalScrollBar()->setRange(0, std::max(0, m_rows.contentHeight() - vh));
    // A turn of the wheel (and a click on the bar's arrows) moves the rows by a track row, not by
    // a pixel: rows below the box come into view in a few turns.
    verticalScrollBar()->setSingleStep(std::max(1, g_nOtherLineHeight));
}

// ------------------------------------------------------------------ time scale and zoom

void TTimelineView::RefreshImgTimeLine(int64_t nTotalTime, bool bUseSlip) {
    // An empty project still gets a length, so the ruler and the canvas have something to show.
    m_nTotalEditTime = nTotalTime <= 0 ? kEmptyProjectLength : nTotalTime;
    RefreshImgTime(m_nZoom, m_nTotalEditTime, bUseSlip, true);
}

// With bReposLine the rows, scroll ranges and scroll position are worked out anew, as after a zoom
// or a resize. Without it the scroll stays where it is, and the knob, the play head line and the
// ruler are brought into line with it.
void TTimelineView::RefreshImgTime(int nPercent, int64_t nTotalTime, bool bUseSlip, bool bReposLine) {
    // Kept because the knob still stands where the old scale put it, and its time must be read
    // with that scale.
    const double oldRatio = m_fTimeRatio;
    const int64_t seconds = secondsUp(nTotalTime);
    const float p = GetTimeSpace(nPercent);
    // p is the number of pixels per second. At p = 50 the ratio is 20.
    m_fTimeRatio = 1000.0 / p;
    const int cw = viewport()->width();
    // One viewport width is added to the project's own, so its end can be scrolled to the left
    // edge. With 60 seconds at 50 pixels and a viewport of 1000, the canvas is 4000 wide and
    // scrolls up to 3000.
    g_nTimeLineWidth = cw + roundEven(double(seconds) * p);
    const int64_t P = timeToX(g_nSeekTime, m_fTimeRatio);
    int64_t S = scrollPos();
    if (bReposLine) {
        // The middle of the knob in viewport coordinates, still from before the change.
        const int64_t C = m_nKnobLeft + KnobWidth() / 2;
        // The knob keeps its place on the screen only while it shows the play head's time (a
        // zoom). When a drop or an edit has moved the play head since, the knob's old place means
        // nothing: kept, it would scroll the new time to where the old one was (to the left edge
        // after a drop at the start of an empty view).
        const int64_t onePixel = std::max<int64_t>(1, int64_t(oldRatio * 1000.0));
        // Two pixels' worth of time is allowed, since the knob stands on whole pixels. At an old
        // ratio of 20 one pixel is 20000 time units, so the knob may be 40000 off and still count
        // as showing the play head.
        const bool knobOnPlayHead = std::abs(xToTime(C + S, oldRatio) - g_nSeekTime) <= 2 * onePixel;
        S = scrollForZoom(C, P, bUseSlip && knobOnPlayHead, S, cw);
        m_rows.timeRatio = m_fTimeRatio;
        m_rows.timelineWidth = g_nTimeLineWidth;
        m_rows.ReposeTimeLineItem();
        setZoomEnabled(!m_rows.CreateInitTimeLineItem());
        // Must come before setScrollPos, which cuts its value to the bar's maximum: with the old
        // range a zoom that widens the canvas could not reach its new position.
        updateScrollBars();
        setScrollPos(S);
        // Read back, because the bar may have cut the wanted position to its range, and the knob
        // has to match the real one.
        S = scrollPos();
    }
    // With the play head at canvas x 500, a scroll of 200 and a knob 10 wide, the left edge is 295
    // and the line stands at 300.
    m_nKnobLeft = int(P - KnobWidth() / 2 - S);
    SetImgSlipLeft(m_nKnobLeft + KnobWidth() / 2);
    // Keeps the global copy equal to the scroll bar; the requests for filmstrips pass it on.
    g_nTimeLineScrollPos = S;
    m_ruler->update();
    viewport()->update();
    m_header->update();
}

// The level is clamped here, so callers may step past either end. The signal follows the refresh,
// so its receivers see the new scale in place.
void TTimelineView::tbTimeZoomChange(int level) {
    m_nZoom = clampZoom(level);
    RefreshImgTime(m_nZoom, m_nTotalEditTime, true, true);
    emit zoomLevelChanged(m_nZoom);
}

void TTimelineView::btnZoomInClick() {
    // A click the filter refuses changes nothing, neither the level nor the strips.
    if (!m_zoomClicks.accept(m_zoomClickClock ? m_zoomClickClock() : m_clock.elapsed()))
        return;
    // The in button lowers the level by 5 and the out button raises it by 5.
    tbTimeZoomChange(m_nZoom - 5);
    // Asked for after the zoom, as the strips depend on the new scroll position.
    TimelineHost::instance()->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
}

void TTimelineView::btnZoomOutClick() {
    if (!m_zoomClicks.accept(m_zoomClickClock ? m_zoomClickClock() : m_clock.elapsed()))
        return;
    tbTimeZoomChange(m_nZoom + 5);
    TimelineHost::instance()->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
}

// Picks the level that fits the project into the viewport, then shows it from its start. When
// there is no such level, zoom and scroll stay as they are.
void TTimelineView::btnZoomAutoClick() {
    const std::optional<int> level = fitToWindowLevel(g_nTotalTime, viewport()->width());
    if (!level)
        return;
    g_nTimeLineScrollPos = 0;
    setScrollPos(0);
    m_nZoom = clampZoom(*level);
    RefreshImgTime(m_nZoom, m_nTotalEditTime, true, true);
    emit zoomLevelChanged(m_nZoom);
    // The zoom may have scrolled to keep the play head in place, so the view is sent to the start
    // again. The refresh after it, without a new layout, moves the knob to match.
    setScrollPos(0);
    RefreshImgTime(m_nZoom, m_nTotalEditTime, true, false);
    SetBtnSlipPos(g_nSeekTime, false, true);
    if (tl::TransportPort* e = tl::transport())
        e->SetbtnPlaySlipPos(g_nSeekTime);
    // Strips made for the old scale are dropped before new ones are requested.
    TimelineHost::instance()->ClearVideoItemImage();
    TimelineHost::instance()->DisplayVideoItemImage(g_nTimeLineScrollPos, true);
}

// Applies the level last recorded by rulerMove. A tick with no change costs nothing. rulerRelease
// also calls this directly, for a level that came after the last tick.
void TTimelineView::TimerScaleTimer() {
    if (m_nMouseDowneZoomPos != m_nZoom)
        tbTimeZoomChange(m_nMouseDowneZoomPos);
}

void TTimelineView::TimerRereshTimeLineTimer() {
    TimerRereshTimeLine.stop();
    RefreshImgTime(m_nZoom, m_nTotalEditTime, true, false);
    // While the slider is held the user is still scrolling, so the flag stays set and
    // sliderReleased clears it.
    if (!horizontalScrollBar()->isSliderDown())
        g_bIsTimeLineScrolling = 0;
}

void TTimelineView::setScrollPos(int64_t pos) {
    // Scrolls made by the timeline itself are not user scrolls: no delayed ruler refresh.
    m_bOwnScroll = true;
    // A position outside the range goes to the nearer end. setValue calls scrollContentsBy before
    // it returns, which is why the flag around it is enough.
    horizontalScrollBar()->setValue(int(std::clamp<int64_t>(pos, 0, horizontalScrollBar()->maximum())));
    m_bOwnScroll = false;
}

// Replaces the base class's handling: nothing is shifted, and the viewport is repainted at the new
// position.
void TTimelineView::scrollContentsBy(int dx, int dy) {
    if (dx != 0 && !m_bOwnScroll) {
        // Any value but zero means that the user is scrolling; SetBtnSlipPos then leaves the
        // scroll position alone.
        g_bIsTimeLineScrolling = -1;
        // The ruler and play head follow at most 30 ms behind the scroll.
        if (!TimerRereshTimeLine.isActive())
            TimerRereshTimeLine.start();
    }
    // A horizontal scroll leaves the headers as they are, so they are repainted for a vertical one
    // only.
    if (dy != 0)
        ReposeLeftOption();
    viewport()->update();
}

// ------------------------------------------------------------------ play head

void TTimelineView::SetImgSlipLeft(int nLeft) {
    m_nImgSlipLeft = nLeft;
    m_bImgSlipVisible = nLeft >= 0;
    tl::TransportPort* tp = tl::transport();
    tl::SinglePlayerPort* single = tl::singlePlayer();
    TimelineHost* host = TimelineHost::instance();
    // The knob window is brought up once there is a composition to seek in and nothing plays,
    // covers the view or loads. This method shows it but does not hide it.
    if (m_frmSlip->isHidden() && tp && tp->HasVirtualVideo() && !tp->IsPlayerMaximised() &&
        !tp->IsPreviewPlaying() && !single->IsSinglePreviewPaused() && !host->IsMessageBoxOpen() &&
        !g_bIsLoadingProject) {
        m_frmSlip->show();
        m_frmSlip->raise();
    }
    const QRect vp = viewport()->geometry();
    // QRect::right() is the last pixel inside, so 1 is added to get the edge beyond it.
    m_frmSlip->setArea(vp.left(), vp.right() + 1, vp.top());
    // The window is placed in this widget's coordinates, so the viewport's left edge is added.
    m_frmSlip->SetPos(vp.left() + nLeft, m_frmSlip->m_nTop);
    viewport()->update();
}

// Acts during a drag only, and turns the knob's left edge back into the line's place.
void TTimelineView::WMMoveTimeLineCursor() {
    if (m_bMouseDown)
        SetImgSlipLeft(m_nKnobLeft + KnobWidth() / 2);
}

// Puts the knob and the line on nTime, and with bSeekToSlip scrolls if they would be out of view.
// nTime should equal g_nSeekTime, as with the callers here, because RefreshImgTime places the knob
// by that global.
void TTimelineView::SetBtnSlipPos(int64_t nTime, bool bSeekToSlip, bool bSetbtnSlip) {
    // An empty project has one valid place: scroll 0 with the middle of the knob on the left edge.
    if (g_nTotalTime == 0) {
        setScrollPos(0);
        SetImgSlipLeft(0);
        m_nKnobLeft = -(KnobWidth() / 2);
        RefreshImgTime(m_nZoom, m_nTotalEditTime, true, false);
        return;
    }
    const int64_t x = timeToX(nTime, m_fTimeRatio);
    m_nKnobLeft = int(x - scrollPos() - KnobWidth() / 2);
    SetImgSlipLeft(m_nKnobLeft + KnobWidth() / 2);
    TimelineHost* host = TimelineHost::instance();
    // The view does not follow the play head while the user scrolls or a recording runs, as it
    // would pull the rows away.
    if (bSeekToSlip && !g_bIsTimeLineScrolling && !host->IsRecording()) {
        if (const auto s = scrollToShowPlayHead(x, scrollPos(), viewport()->width())) {
            setScrollPos(*s);
            RefreshImgTime(m_nZoom, m_nTotalEditTime, true, false);
            // During a drag the request for strips is left out. knobRelease clears m_bMouseDown
            // before it calls here, so the request is made then.
            if (!m_bMouseDown)
                host->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
        }
    }
    if (bSetbtnSlip)
        host->SetbtnSplitStatus(nTime);
    m_ruler->update();
}

// Takes and returns a viewport x. With x 100, a scroll of 200 and a distance of 4, canvas x is
// 300; edges at 297 and 302 are 3 and 2 away, so 302 wins and 102 is returned. With no edge near
// enough, x comes back unchanged.
int TTimelineView::GetIsCloseToVideoItem(int x, int distance) const {
    if (!g_ListItem)
        return x;
    const int64_t canvasX = x + scrollPos();
    int64_t best = canvasX;
    // Starts one above the limit, so an edge exactly at the limit still counts. Of two edges
    // equally near, the first found is kept.
    int64_t bestDist = distance + 1;
    for (PTimeLineItem r : *g_ListItem) {
        if (!r->lstItem)
            continue;
        for (TImageVideo* item : *r->lstItem)
            for (int64_t edge : {int64_t(item->Left()), int64_t(item->Left()) + item->Width()}) {
                const int64_t d = std::abs(edge - canvasX);
                if (d <= distance && d < bestDist) {
                    best = edge;
                    bestDist = d;
                }
            }
    }
    return int(best - scrollPos());
}

// Starts a drag of the play head. Whatever is playing is paused, and the flag tells knobRelease to
// go on playing afterwards.
void TTimelineView::knobPress() {
    m_bResumePlayAfterSeek = false;
    // m_bMouseDown stays false for an empty project, so the moves that follow do nothing.
    if (g_nTotalTime == 0)
        return;
    if (tl::TransportPort* tp = tl::transport()) {
        tl::SinglePlayerPort* single = tl::singlePlayer();
        tp->SwithcMainPlay(false);
        // The preview of a single material comes first; the main preview is paused only when that
        // one is not playing.
        if (single->IsSinglePreviewActive() && single->IsSinglePreviewPlaying()) {
            single->PauseSingleMaterialPreview();
            m_bResumePlayAfterSeek = true;
        } else if (tp->IsPreviewPlaying()) {
            tp->PauseMaterial(true, true);
            m_bResumePlayAfterSeek = true;
        }
    }
    m_bMouseDown = true;
    TimerSeekMain.start();
}

// L is the wanted left edge of the knob in viewport coordinates. The place is limited first, then
// snapped if asked, and then turned into a time.
void TTimelineView::knobMoveTo(int L, bool snap) {
    if (!m_bMouseDown || g_nTotalTime == 0)
        return;
    const int w = KnobWidth() / 2;
    TimelineHost* host = TimelineHost::instance();
    TImageVideo* sel = g_SelectVideoTimeLineItem;
    const int editType = host->EditType();
    // With edit type 1 or 2 the play head is kept inside the selected clip. A zoom item stands for
    // its parent clip here.
    if (host->IsInEditStatus() && sel && !sel->IsSubtitle() && (editType == 1 || editType == 2)) {
        TImageVideo* clip =
            sel->MaterialType() == Material_TYPE_SCALE && sel->imgScaleParent() ? sel->imgScaleParent() : sel;
        const int left = int(clip->Left() - scrollPos());
        // The middle of the knob may reach both ends of the clip. For a clip 300 wide at viewport
        // x 120 and a half knob of 5, L runs from 115 to 415. std::max keeps the limits in the
        // order std::clamp demands.
        L = std::clamp(L, left - w, std::max(left - w, left + clip->Width() - w));
    } else {
        L = int(clampKnobLeft(L, w, scrollPos(), projectEndX()));
        if (snap)
            L = GetIsCloseToVideoItem(L + w, 4) - w;
    }
    // The knob moves before the time is compared, so it follows the mouse even between two frames.
    m_nKnobLeft = L;
    m_ruler->update();
    WMMoveTimeLineCursor();
    // The play head stands on the frame of the project's grid its place belongs to.
    const int64_t t = SnapToProjectFrame(
        std::clamp<int64_t>(xToTime(L + w + scrollPos(), m_fTimeRatio), 0, g_nTotalTime), g_nTotalTime);
    // Still the same frame: the seek time and the players have nothing to do.
    if (t == g_nSeekTime)
        return;
    // Only the time is set here. TimerSeekMain lets the main preview follow, so a fast drag does
    // not seek at each mouse move.
    g_nSeekTime = t;
    tl::SinglePlayerPort* single = tl::singlePlayer();
    tl::OverlayPort* ov = tl::overlay();
    if (host->IsInEditStatus() && sel && editType != 3 && editType != 4 && single) {
        TImageVideo* clip = sel->imgScaleParent() ? sel->imgScaleParent() : sel;
        // This player counts from the start of the clip: a clip starting at 4000000 with the play
        // head at 5500000 gets 1500000, and at most the clip's total time.
        single->SetSingleMaterialSeekTime(
            std::min(t - clip->VideoItemInfo().nStartTimeLine, clip->VideoItemInfo().nTotalTime));
    }
    // The upper layer is closed while the play head moves; knobRelease shows it again if the play
    // head ends inside the selected item.
    if (single)
        ov->ClosePictureInVideoUpLayer();
}

void TTimelineView::knobRelease() {
    // Stopped first, so no drag tick can follow the exact seek below.
    TimerSeekMain.stop();
    // Must be false before SetBtnSlipPos, which holds back the request for strips while the mouse
    // is down.
    m_bMouseDown = false;
    tl::TransportPort* tp = tl::transport();
    tl::CompositionPort* comp = tl::composition();
    tl::SinglePlayerPort* single = tl::singlePlayer();
    tl::OverlayPort* ov = tl::overlay();
    if (tp)
        tp->TimerSeekMainTimer();
    SetBtnSlipPos(g_nSeekTime, true, true);
    bool resumed = false;
    if (m_bResumePlayAfterSeek && tp) {
        m_bResumePlayAfterSeek = false;
        resumed = true;
        // The player to resume is chosen by what is active now; the flag records only that
        // something was paused.
        if (single->IsSinglePreviewActive())
            single->PlaySingleMaterial();
        else
            tp->PlayMaterial();
    }
    if (TImageVideo* sel = g_SelectVideoTimeLineItem; sel && tp) {
        const TVideoItem& v = sel->VideoItemInfo();
        // Both ends are excluded: exactly on the item's first or last time the play head counts as
        // outside, and the upper layer is closed.
        if (v.nStartTimeLine < g_nSeekTime && g_nSeekTime < v.nEndTimeLine) {
            // The upper layer is not opened when playback has just gone on, as the picture under
            // it would be moving.
            if (!ov->IsPictureInVideoUpLayerVisible() && !resumed)
                ov->ShowPictureInVideoUpLayer(sel, g_nSeekTime);
            if (ov->IsPictureInVideoUpLayerVisible())
                comp->RefreshPreview();
        } else {
            ov->ClosePictureInVideoUpLayer();
        }
        // The time is relative to the item's start, so it is negative when the play head stands
        // before the item.
        if (TimelineHost::instance()->IsInEditStatus())
            TimelineHost::instance()->SetKeyFrameBtnState(g_nSeekTime - v.nStartTimeLine);
    }
}

// The line is one pixel wide; the press may land this many pixels either side of it.
static constexpr int kLineGrab = 2;

// With the line at 300, presses from 298 to 302 take hold of it. A line out of view at the left
// cannot be taken.
bool TTimelineView::isOnPlayHeadLine(int x) const {
    return m_bImgSlipVisible && std::abs(x - m_nImgSlipLeft) <= kLineGrab;
}

void TTimelineView::mousePressEvent(QMouseEvent* e) {
    const int x = int(e->position().x());
    // Any press on the rows (an item or the empty timeline) chooses the time a paste goes to.
    if (!(e->button() == Qt::LeftButton && isOnPlayHeadLine(x)))
        m_nLeftCopyTime = xToTime(std::max<int64_t>(0, x + scrollPos()), m_fTimeRatio);
    // The paste time has been set already, so a press of another button chooses it as well.
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    // The item functions work in canvas coordinates, so both scroll positions are added.
    if (!isOnPlayHeadLine(x)) {
        itemPress(e->position().toPoint() + QPoint(int(scrollPos()), verticalScrollBar()->value()),
                  e->modifiers());
        return;
    }
    // As on the knob: the press offset inside the line is kept while dragging.
    m_bLinePressed = true;
    // The offset lies between -2 and 2. With the line at 300 and a press at 301 it is 1; a move to
    // 350 then puts the middle of the knob at 349, so the line does not jump to the pointer.
    m_MouseDownX = x - m_nImgSlipLeft;
    knobPress();
}

void TTimelineView::mouseDoubleClickEvent(QMouseEvent* e) {
    // The system gives the keyboard to the timeline on this press as on the first; as a click it
    // opens the block under it again (a subtitle takes the keyboard back into its words).
    mousePressEvent(e);
}

void TTimelineView::mouseMoveEvent(QMouseEvent* e) {
    const int x = int(e->position().x());
    // A drag under way takes the move before any hover logic; the line comes before the items, the
    // same order as in mousePressEvent.
    if (m_bLinePressed) {
        knobMoveTo(x - m_MouseDownX - KnobWidth() / 2, true);
        return;
    }
    if (m_drag.mode != ItemDrag::None) {
        itemMove(e->position().toPoint() + QPoint(int(scrollPos()), verticalScrollBar()->value()));
        return;
    }
    // West-east cursor over the line; over items the cursor tells trim, keyframe or move.
    const Qt::CursorShape over =
        itemHover(e->position().toPoint() + QPoint(int(scrollPos()), verticalScrollBar()->value()));
    viewport()->setCursor(isOnPlayHeadLine(x) ? Qt::SizeHorCursor : over);
    QAbstractScrollArea::mouseMoveEvent(e);
}

void TTimelineView::mouseReleaseEvent(QMouseEvent* e) {
    // Releasing another button does not end an item drag or a line drag.
    if (m_drag.mode != ItemDrag::None && e->button() == Qt::LeftButton) {
        itemRelease(e->position().toPoint() + QPoint(int(scrollPos()), verticalScrollBar()->value()));
        return;
    }
    if (!m_bLinePressed || e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(e);
        return;
    }
    m_bLinePressed = false;
    // The release may lie beyond the last move event, so its own position is applied before the
    // final seek.
    knobMoveTo(int(e->position().x()) - m_MouseDownX - KnobWidth() / 2, true);
    knobRelease();
}

// ------------------------------------------------------------------ header switches

void TTimelineView::showToastForRow(PTimeLineItem row, const QString& key) {
    TimelineHost* host = TimelineHost::instance();
    const QPoint rowTop = mapTo(window(), viewport()->geometry().topLeft() +
                                              QPoint(0, row->nTop - verticalScrollBar()->value()));
    host->ShowToast(host->ReadText(key), rowToastTop(*row, rowTop.y(), g_fDPI));
}

// A row that is no longer in the list is ignored. ToggleRowLock switches the lock and returns the
// key of the text for the toast.
void TTimelineView::btnLockClick(PTimeLineItem row) {
    if (!m_rows.IsTimeLineExists(row))
        return;
    showToastForRow(row, ToggleRowLock(row));
    viewport()->update();
    m_header->update();
}

void TTimelineView::btnShowAndHideClick(PTimeLineItem row) {
    if (!m_rows.IsTimeLineExists(row))
        return;
    // Showing and muting go through the editor, unlike the lock, and return the key of the toast
    // text in the same way.
    showToastForRow(row, m_editor.SwitchRowShown(row));
    viewport()->update();
    m_header->update();
}

void TTimelineView::btnMuteClick(PTimeLineItem row) {
    if (!m_rows.IsTimeLineExists(row))
        return;
    showToastForRow(row, m_editor.SwitchRowMute(row));
    viewport()->update();
    m_header->update();
}

void TTimelineView::headerClick(const QPoint& pos) {
    // Rows are looked up by canvas y. A click below the last row, or on a row without a visible
    // header, does nothing.
    const int y = pos.y() + verticalScrollBar()->value();
    PTimeLineItem row = m_rows.GetTimeLineItemByPt(y);
    if (!row || !row->bHeaderVisible)
        return;
    // The header begins sz(1) above its row, as in paintHeaders. The layout call there takes the
    // same arguments, so the clickable boxes match the painted ones; change both together.
    const QPoint local(pos.x(), y - (row->nTop - sz(1)));
    const HeaderLayout l = headerLayout(row->nType, row->nHeaderHeight, g_fDPI, QSize(16, 16));
    if (l.lock.contains(local))
        btnLockClick(row);
    else if (!l.showHide.isEmpty() && l.showHide.contains(local))
        btnShowAndHideClick(row);
    else if (l.muteClickable && l.mute.contains(local))
        btnMuteClick(row);
}

// ------------------------------------------------------------------ ruler

void TTimelineView::rulerPress(const QPoint& pos, const QPoint& globalPos) {
    // The height is not tested, so a press above the knob takes it too. With the left edge at 295
    // and a width of 10, x from 295 to 304 counts.
    if (pos.x() >= m_nKnobLeft && pos.x() < m_nKnobLeft + KnobWidth()) {
        m_bKnobPressed = true;
        m_MouseDownX = pos.x() - m_nKnobLeft;
        knobPress();
        return;
    }
    // What this press means is still open: a release without movement is a click that seeks, and a
    // drag zooms or scrolls.
    m_bMouseDownTime = true;
    m_bIsMouseDownMove = false;
    m_bIsMouseChange = false;
    m_ptMouseDown = globalPos;
    if (tl::TransportPort* e = tl::transport())
        e->SwithcMainPlay(false);
    const int cw = viewport()->width();
    // The drag zooms when the view is near its start or the play head line is in sight, and
    // otherwise scrolls. At a scroll of 500, a line at 300 gives a zoom and a line at -40 a
    // scroll.
    m_bMouseDownTimeZoom = scrollPos() < 10 || (m_nImgSlipLeft > 0 && m_nImgSlipLeft < cw);
    m_rulerDrag.press(m_bMouseDownTimeZoom, m_bMouseDownTimeZoom ? m_nZoom : scrollPos());
    // Set to the present level, so TimerScaleTimer has nothing to apply until the drag changes it.
    m_nMouseDowneZoomPos = m_nZoom;
    TimelineHost::instance()->StopRefreshVideoItemImage();
}

void TTimelineView::rulerMove(const QPoint& pos, const QPoint& globalPos) {
    if (m_bKnobPressed) {
        // m_nKnobLeft is added and taken off again: what remains is the pointer's x minus the
        // press offset, as in rulerRelease.
        knobMoveTo(m_nKnobLeft + pos.x() - m_nKnobLeft - m_MouseDownX, true);
        return;
    }
    if (!m_bMouseDownTime)
        return;
    // Has to be read before move(), which can change the answer. The old strips are cleared once,
    // at the first step that counts.
    const bool first = !m_rulerDrag.moved();
    // The distance is the press minus the present place, so dragging to the left is positive. The
    // limit passed with it is the full canvas width.
    const auto v = m_rulerDrag.move(m_ptMouseDown.x() - globalPos.x(),
                                    horizontalScrollBar()->maximum() + viewport()->width());
    if (!v)
        return;
    if (first)
        TimelineHost::instance()->ClearVideoItemImage();
    m_bIsMouseDownMove = true;
    if (m_rulerDrag.zooming()) {
        WriteLog(QStringLiteral("----------------------imgOptionTimeMouseMove"));
        // The level is only recorded; TimerScale applies it, so the costly layout does not run for
        // each mouse move.
        m_nMouseDowneZoomPos = clampZoom(int(*v));
        m_bIsMouseChange = true;
        if (!TimerScale.isActive())
            TimerScale.start();
    } else {
        // setScrollPos counts as the timeline's own scroll and starts no delayed refresh, so the
        // knob and ruler are updated directly.
        setScrollPos(*v);
        RefreshImgTime(m_nZoom, m_nTotalEditTime, true, false);
    }
}

void TTimelineView::rulerRelease(const QPoint& pos, const QPoint& globalPos) {
    Q_UNUSED(globalPos);
    if (m_bKnobPressed) {
        m_bKnobPressed = false;
        knobMoveTo(pos.x() - m_MouseDownX, true);
        knobRelease();
        return;
    }
    if (!m_bMouseDownTime)
        return;
    m_bMouseDownTime = false;
    // Stopped before the last level is applied by hand, so no later tick can act after the drag.
    TimerScale.stop();
    if (m_bIsMouseDownMove) {
        if (m_bIsMouseChange) {
            TimerScaleTimer();
            RefreshImgTime(m_nZoom, m_nTotalEditTime, true, false);
        }
        m_bIsMouseDownMove = false;
        m_bIsMouseChange = false;
        TimelineHost::instance()->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
        return;
    }
    // Nothing moved, so the press was a click.
    rulerClick(pos.x());
}

// Moves the play head to the clicked time. Without a transport the knob and the global time still
// change; the player and overlay ports are used only where the transport exists.
void TTimelineView::rulerClick(int x) {
    tl::TransportPort* tp = tl::transport();
    tl::SinglePlayerPort* single = tl::singlePlayer();
    tl::OverlayPort* ov = tl::overlay();
    TimelineHost* host = TimelineHost::instance();
    int64_t t = xToTime(x + scrollPos(), m_fTimeRatio);
    // A click beyond the project's end is ignored rather than moved to the end.
    if (t > g_nTotalTime)
        return;
    t = SnapToProjectFrame(t, g_nTotalTime);
    TImageVideo* sel = g_SelectVideoTimeLineItem;
    const bool cropPanel = host->IsInEditStatus() && sel && (host->EditType() == 1 || host->EditType() == 2);
    // Needs a selected item: call it only where cropPanel holds.
    auto rel = [&](int64_t time) {
        TImageVideo* clip =
            sel->MaterialType() == Material_TYPE_SCALE && sel->imgScaleParent() ? sel->imgScaleParent() : sel;
        return time - clip->VideoItemInfo().nStartTimeLine;
    };
    const int64_t singleLen = tp ? single->SingleMaterialTotalTime() : 0;
    // In the crop panel a click outside the selected clip's material leaves the play head where it
    // is.
    if (cropPanel && (rel(t) < 0 || rel(t) > singleLen))
        return;
    // Read before the seek, and used after it to decide about the upper layer.
    const bool playing = tp && tp->IsPreviewPlaying();
    g_nSeekTime = std::min(t, g_nTotalTime);
    // The knob goes to the clicked pixel, while the time is snapped to a frame. The next
    // RefreshImgTime puts it on that frame's pixel.
    m_nKnobLeft = x - KnobWidth() / 2;
    SetImgSlipLeft(m_nKnobLeft + KnobWidth() / 2);
    if (tp)
        tp->SetbtnPlaySlipPos(g_nSeekTime);
    host->SetbtnSplitStatus(g_nSeekTime);
    // The crop panel shows the single material, so that player is moved instead of the main
    // preview.
    if (cropPanel) {
        const int64_t r = rel(g_nSeekTime);
        if (tp && 0 <= r && r <= singleLen) {
            single->SetSingleMaterialSeekTime(r);
            ov->RefreshCropSnapshot();
        }
    } else if (tp) {
        tp->PreviewSeek(g_nSeekTime);
    }
    if (sel && tp) {
        const TVideoItem& v = sel->VideoItemInfo();
        if (v.nStartTimeLine < g_nSeekTime && g_nSeekTime < v.nEndTimeLine) {
            // An item with keyframes has its upper layer shown anew even if it is visible or the
            // preview was playing.
            if ((!ov->IsPictureInVideoUpLayerVisible() && !playing) || sel->KeyFrameItemNum() > 0)
                ov->ShowPictureInVideoUpLayer(sel, g_nSeekTime);
        } else {
            ov->ClosePictureInVideoUpLayer();
        }
        if (host->IsInEditStatus())
            host->SetKeyFrameBtnState(g_nSeekTime - v.nStartTimeLine);
    }
    m_ruler->update();
}

// ------------------------------------------------------------------ painting

void TTimelineView::paintRuler(QPainter& p) {
    const int H = RulerHeight();
    const int w = m_ruler->width();
    p.fillRect(QRect(0, 0, w, H), kAreaColour);
    p.fillRect(QRect(0, H - 1, w, 1), kRulerText);
    const double f = rulerFactor(g_fDPI);
    // Uses the same pixels per second as RefreshImgTime, so the marks stand above the canvas
    // positions of their times.
    const RulerLayout r = layoutRuler(GetTimeSpace(m_nZoom), scrollPos(), w, secondsUp(m_nTotalEditTime), H,
                                      int(roundEven(13 * f)));
    // Marks are 2 pixels wide around their x and stand on the bottom edge, 10 high for major ones
    // and 5 for minor ones.
    for (const RulerMark& m : r.marks)
        p.fillRect(m.major ? QRect(m.x - 1, H - 10, 2, 10) : QRect(m.x - 1, H - 5, 2, 5),
                   m.major ? kRulerText : kRulerMinor);
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(std::max(1, int(roundEven(11 * f))));
    p.setFont(font);
    p.setPen(kRulerText);
    for (const RulerLabel& l : r.labels)
        p.drawText(l.box, (l.leftAligned ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter, l.text);
    // The knob stands on the ruler's bottom line, below the labels, so that it never hides
    // the first label ("00:00") when the play head is at the start.
    const int kw = KnobWidth();
    // The knob may not be taller than the ruler.
    const int kh = std::min(H, sz(14));
    const QRect knob(m_nKnobLeft, H - kh, kw, kh);
    const QImage& pic = picture(QStringLiteral("btnSlip_TimeLine.png"));
    if (!pic.isNull()) {
        p.drawImage(knob, pic);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(kCursorColour);
        p.drawRoundedRect(knob, 2, 2);
    }
}

void TTimelineView::paintHeaders(QPainter& p) {
    p.fillRect(m_header->rect(), kHeaderColour);
    p.setRenderHint(QPainter::SmoothPixmapTransform); // "@2x" pictures are drawn at half size
    if (!g_ListItem)
        return;
    const int vs = verticalScrollBar()->value();
    const int w = HeaderWidth();
    const int visibleH = m_header->height();
    for (PTimeLineItem row : *g_ListItem) {
        // Canvas y less the scroll. Headers wholly above or below the widget are skipped before
        // the painter is moved.
        const int top = row->nTop - sz(1) - vs;
        if (!row->bHeaderVisible || top > visibleH || top + row->nHeaderHeight < 0)
            continue;
        // Black is laid first and the header colour over it, one pixel lower, which leaves a black
        // line on top. A video row's fill is two pixels shorter than the header, so it shows a
        // line at the bottom as well.
        p.fillRect(QRect(0, top, w, row->nHeaderHeight), Qt::black);
        p.fillRect(QRect(0, top + 1, w, row->nHeaderHeight - (row->nType == Material_TYPE_VIDEO ? 2 : 1)),
                   kHeaderColour);
        // Above a display factor of 1 every header picture comes from its "@2x" file.
        const QImage& icon = picture(densityName(rowIconPicture(row->nType)));
        const HeaderLayout l = headerLayout(row->nType, row->nHeaderHeight, g_fDPI, QSize(16, 16));
        // The layout's boxes count from the top of the row. The shift is taken back at the end of
        // the loop, so the next row starts from the widget's origin.
        p.translate(0, top);
        if (!icon.isNull())
            p.drawImage(l.icon, icon);
        // An empty box means this row has no such button. A missing picture leaves a grey box, so
        // the button can still be seen.
        auto button = [&](const QRect& r, const QString& set) {
            if (r.isEmpty())
                return;
            const QImage& pic =
                picture(densityName(QStringLiteral("Track/") + set + QStringLiteral("_normal.png")));
            if (!pic.isNull())
                p.drawImage(r, pic);
            else
                p.fillRect(r, QColor(0x60, 0x60, 0x60));
        };
        button(l.showHide, showPictureSet(row->bUse));
        if (l.muteClickable)
            button(l.mute, mutePictureSet(row->bMute));
        button(l.lock, lockPictureSet(row->bLock));
        if (row->bIndexVisible) {
            p.setPen(tcolor(7368816));
            p.drawText(QRect(sz(3) + l.icon.right() + 1, 0, w, row->nHeaderHeight), Qt::AlignVCenter,
                       row->strIndexText);
        }
        p.translate(0, -top);
    }
}

// viewRect is the visible part of the canvas. Rows, items and drag marks are painted in canvas
// coordinates, and the play head line comes last in viewport coordinates.
void TTimelineView::paintRows(QPainter& p, const QRect& viewRect) {
    p.fillRect(QRect(QPoint(0, 0), viewRect.size()), kAreaColour);
    if (!g_ListItem)
        return;
    p.save();
    p.translate(-viewRect.topLeft());
    // The background reaches at least to the right edge of the view, even where the canvas is
    // narrower.
    const int64_t width = std::max<int64_t>(g_nTimeLineWidth, viewRect.right() + 1);
    QVector<TImageVideo*> children;
    std::vector<uint64_t> shown;
    std::vector<TImageVideo*> inView;
    m_paintIndex.keepOnly(*g_ListItem);
    for (PTimeLineItem row : *g_ListItem) {
        const bool rowVisible =
            row->nTop <= viewRect.bottom() && row->nTop + row->nHeaderHeight > viewRect.top();
        if (rowVisible) {
            // Only the visible stretch of the background is painted, however long the project.
            TColor c = row->clrBK;
            if (row->bLaidOut)
                c = row->nType == Material_TYPE_BLANK_TOP || row->nType == Material_TYPE_BLANK_BOTTOM ||
                            row->bUse
                        ? kTimeLineDefaultColor
                        : kTimeLineHiddenColor;
            // The stretch is cut to the view in 64 bits before it becomes an int.
            const int left = viewRect.left(), right = int(std::min<int64_t>(width, viewRect.right() + 1));
            p.fillRect(QRect(left, row->nTop, right - left, row->nHeight - 1), tcolor(c));
            // The last pixel line of the row is black and separates it from the next.
            p.fillRect(QRect(left, row->nTop + row->nHeight - 1, right - left, 1), Qt::black);
        }
        if (rowVisible) {
            // A transition or zoom item lies within its clip: the clips in view hold those in view.
            m_paintIndex.itemsIn(row, viewRect.left(), viewRect.right(), inView);
            // Transitions and zoom items are collected here and painted after all rows, so that no
            // clip covers them. The serials tell the next paint what was in view.
            for (TImageVideo* item : inView) {
                item->Paint(p, viewRect);
                shown.push_back(item->Serial());
                if (item->imgTrans())
                    children << item->imgTrans();
                for (TImageVideo* s : item->ListScale)
                    children << s;
            }
        }
        if (rowVisible && row->bEmptyHintVisible) {
            const QImage& ico = picture(densityName(QStringLiteral("ico_BlankTimeLine.png")));
            // Placed from the left edge of the view, so the hint stays in sight when the rows are
            // scrolled sideways.
            const QRect icoRect(viewRect.left() + sz(11), row->nTop + (row->nHeaderHeight - sz(13)) / 2,
                                sz(14), sz(13));
            if (!ico.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(icoRect, ico);
                p.setRenderHint(QPainter::SmoothPixmapTransform, false);
            }
            p.setPen(tcolor(16711422));
            QFont font(QStringLiteral("微软雅黑"));
            font.setPixelSize(sz(12));
            p.setFont(font);
            p.drawText(QRect(icoRect.right() + 1 + sz(8), row->nTop + (row->nHeaderHeight - sz(16)) / 2,
                             sz(350), sz(16)),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       TimelineHost::instance()->ReadText("strEmptyTimeLineMsg"));
        }
    }
    // Lowest first, so a higher child covers a lower one. Children with equal order have no fixed
    // sequence.
    std::sort(children.begin(), children.end(),
              [](TImageVideo* a, TImageVideo* b) { return a->ZOrder() < b->ZOrder(); });
    for (TImageVideo* c : children) {
        c->Paint(p, viewRect);
        shown.push_back(c->Serial());
    }
    // Items out of view keep no picture (a long project would hold thousands).
    std::sort(shown.begin(), shown.end());
    // Items are remembered by serial and not by pointer, because one may have been deleted since
    // the last paint; it is then simply not found. Painting with an empty rectangle makes an item
    // drop its picture.
    for (uint64_t serial : m_shownSerials)
        if (!std::binary_search(shown.begin(), shown.end(), serial))
            if (TImageVideo* gone = TImageVideo::FindBySerial(serial))
                gone->Paint(p, QRect());
    // Replaced only after the comparison, which needs the list of the last paint.
    m_shownSerials = std::move(shown);
    // Lock overlays over the visible part of locked rows.
    for (PTimeLineItem row : *g_ListItem)
        if (row->bHasLockOverlay && row->nTop <= viewRect.bottom() &&
            row->nTop + row->nHeight > viewRect.top()) {
            // Leaves the first and last pixel line of the row free, so the border between rows
            // stays visible.
            const QRect r(viewRect.left(), row->nTop + 1, viewRect.width(), row->nHeight - 2);
            // The picture at its own size (a wide shade with the padlock at its left), cut to the row.
            const QImage& lock = picture(QStringLiteral("imgLockStatus.png"));
            if (!lock.isNull())
                p.drawImage(r.topLeft(), lock, QRect(QPoint(0, 0), r.size()));
            else
                p.fillRect(r, QColor(0, 0, 0, 110));
        }
    if (m_rows.betweenLineTop)
        p.fillRect(QRect(viewRect.left(), *m_rows.betweenLineTop, viewRect.width(), 2), kCursorColour);
    paintEditFeedback(p, viewRect);
    paintDropFeedback(p);
    p.restore();
    // Drawn after restore(), since m_nImgSlipLeft is a viewport position, and last of all, so
    // nothing covers the line.
    if (m_bImgSlipVisible)
        p.fillRect(QRect(m_nImgSlipLeft, 0, 1, viewRect.height()), kCursorColour);
}

void TTimelineView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    paintRows(
        p, QRect(int(scrollPos()), verticalScrollBar()->value(), viewport()->width(), viewport()->height()));
}

void TTimelineView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // Set again because the header and ruler sizes follow the display factor. The viewport's
    // geometry is read afterwards, as the margins change it.
    setViewportMargins(HeaderWidth(), RulerHeight(), 0, 0);
    const QRect vp = viewport()->geometry();
    m_header->setGeometry(0, vp.top(), HeaderWidth(), vp.height());
    m_ruler->setGeometry(vp.left(), 0, vp.width(), RulerHeight());
    if (g_ListItem) {
        // The blank rows are fitted to the view, so its new height has to be known first.
        m_rows.viewHeight = vp.height();
        m_rows.InputBlankTimeLineItem();
        m_rows.InputDOwnBlankTimeLineItem();
    }
    // A full layout is needed, because the canvas width contains the viewport width.
    RefreshImgTime(m_nZoom, m_nTotalEditTime, true, true);
}

// ------------------------------------------------------------------ filmstrips and waveforms

void TTimelineView::DisplayVideoItemImage(bool bDraw) {
    // Takes the scroll position from the bar, so call it after scrolling, as popOption_PasteClick
    // does.
    m_strips.DisplayVideoItemImage(g_ListItem, scrollPos(), viewport()->width(), bDraw);
}

void TTimelineView::ClearVideoItemImage() {
    TimelineStrips::ClearVideoItemImage(g_ListItem);
    viewport()->update();
}

void TTimelineView::SuspendThreadRefreshTimeLine() {
    m_strips.SuspendThreadRefreshTimeLine();
}

void TTimelineView::FreeThreadRefreshTimeLine() {
    m_strips.FreeThreadRefreshTimeLine();
}

// ------------------------------------------------------------------ split, freeze frame, split audio

bool TTimelineView::popOption_SplitClick() {
    TImageVideo* item = g_SelectVideoTimeLineItem;
    // The selection is a global pointer, so it is looked up in the rows before the item is used.
    if (!item || !m_rows.IsVideoInTimeLine(item))
        return false;
    // The selection is cleared before the split.
    TimelineHost::instance()->UnSelectedVideoTimeLineItem(item);
    const bool done = m_editor.SplitItem(item, g_nSeekTime);
    // The play head is on the cut already: the knob and split button are refreshed without
    // scrolling.
    if (done)
        SetBtnSlipPos(g_nSeekTime, false, true);
    return done;
}

bool TTimelineView::popOption_FreezeFrameClick() {
    TImageVideo* item = g_SelectVideoTimeLineItem;
    if (!item || !m_rows.IsVideoInTimeLine(item))
        return false;
    tl::TransportPort* e = tl::transport();
    if (e && e->IsPreviewPlaying()) {
        // Paused first and then asked for its time, so the frozen frame is the one playback
        // stopped at and not the older seek time.
        e->PauseMaterial(true, true);
        g_nSeekTime = e->CurrentPlaybackTime();
    }
    const bool done = m_editor.FreezeFrame(item, g_nSeekTime) != nullptr;
    if (done) {
        // The project has a new length, so the ruler and canvas are worked out from it before the
        // knob is placed.
        RefreshImgTimeLine(g_nTotalTime, true);
        SetBtnSlipPos(g_nSeekTime, false, true);
    }
    return done;
}

void TTimelineView::popOption_CopyClick() {
    m_editor.CopyItems(m_editor.SelectedItems());
    // Forgets the time of the last press. Until the rows are pressed again, a paste hands the
    // editor -1 instead of a chosen time.
    m_nLeftCopyTime = -1;
}

bool TTimelineView::popOption_CutClick() {
    m_nLeftCopyTime = -1;
    return m_editor.CutItems(m_editor.SelectedItems());
}

bool TTimelineView::popOption_PasteClick() {
    TImageVideo* last = nullptr;
    // Nothing pasted: selection, play head and scale stay as they were.
    if (m_editor.PasteItems(m_nLeftCopyTime, &last) <= 0 || !last)
        return false;
    RefreshImgTimeLine(g_nTotalTime, true);
    m_editor.UnSelectedVideoTimeLineItem(last);
    // The last pasted item becomes the selection, and the play head goes to its start.
    last->SetSelected(true);
    g_SelectVideoTimeLineItem = last;
    g_nSeekTime = last->VideoItemInfo().nStartTimeLine;
    if (tl::TransportPort* e = tl::transport()) {
        e->SwithcMainPlay(false);
        // A seek needs a composition; the play position is updated with or without one.
        if (e->HasVirtualVideo())
            e->PreviewSeek(g_nSeekTime);
        e->SetbtnPlaySlipPos(g_nSeekTime);
    }
    // Asked to scroll, so the pasted item comes into view. The strips are requested after this,
    // for the final scroll position.
    SetBtnSlipPos(g_nSeekTime, true, true);
    TimelineHost::instance()->SetOptionBtnStatus();
    DisplayVideoItemImage(true);
    viewport()->update();
    return true;
}

bool TTimelineView::popOption_SplitAudioClick() {
    TImageVideo* item = g_SelectVideoTimeLineItem;
    if (!item || !m_rows.IsVideoInTimeLine(item))
        return false;
    TImageVideo* audio = m_editor.SplitItemAudio(item);
    // No audio item was made, so selection and play head are left alone.
    if (!audio)
        return false;
    m_editor.UnSelectedVideoTimeLineItem(audio);
    audio->SetSelected(true);
    g_SelectVideoTimeLineItem = audio;
    g_nSeekTime = audio->VideoItemInfo().nStartTimeLine;
    if (tl::TransportPort* e = tl::transport(); e && e->HasVirtualVideo())
        e->PreviewSeek(g_nSeekTime);
    // Unlike after a paste, the view does not scroll to the play head and the scale is not worked
    // out again.
    SetBtnSlipPos(g_nSeekTime, false, true);
    DisplayVideoItemImage(true);
    return true;
}
