/*
 * Builds the zoom strip and keeps the thumb, the hidden track bar and the view's level in step. A
 * press or drag places the thumb first, the track bar takes its value from the thumb, and the
 * bar's change signal hands the level to the view. The view's own signal comes back the other way,
 * writing the bar silently and then placing thumb and fill. The zoom buttons skip the bar and go
 * straight to the view, so their effect arrives by that return path.
 */
#include "timeline/ZoomPanel.h"

#include "core/DpiScale.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineSkin.h"
#include "timeline/TimelineView.h"
#include "widgets/PictureUtils.h"
#include "widgets/PropertySlider.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>

namespace {
// Design sizes of the strip's zoom group: button, track and thumb, gaps between them.
constexpr int kButton = 20;
constexpr int kTrackWidth = 100;
constexpr int kTrackHeight = 4;
constexpr int kThumb = 12;
constexpr int kGap = 10;
constexpr int kGroupGap = 12;

TRdImageButton* button(QWidget* parent, const char* name, int size) {
    auto* b = new TRdImageButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->resize(size, size);
    b->SetStretch(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// With high-density pictures the @2x file is scaled to w by h. If it can't be loaded, or high
// density is off, the plain file is used at its own size and w and h have no effect.
QPixmap trackPicture(const QString& name, int w, int h) {
    if (UseHighDensityPictures()) {
        const QImage high = ScaledPicture(tl::skinFile(name + QStringLiteral("@2x.png")), w, h);
        if (!high.isNull())
            return QPixmap::fromImage(high);
    }
    return QPixmap(tl::skinFile(name + QStringLiteral(".png")));
}
} // namespace

TTimelineZoomPanel::TTimelineZoomPanel(TTimelineView* view, QWidget* parent) : QWidget(parent), m_view(view) {
    setObjectName(QStringLiteral("pnZoom"));
    // The drag throttle reads elapsed time from this clock, which is undefined until the clock is
    // started.
    m_clock.start();
    const int bw = ScaleByDpi(kButton);
    const int tw = ScaleByDpi(kTrackWidth);
    // The track keeps at least one pixel of height, however small the scaled value comes out.
    const int th = std::max(1, ScaleByDpi(kTrackHeight));
    const int kw = ScaleByDpi(kThumb);
    const int h = bw;
    // With sizes unscaled this is 20 + 10 + 100 + 10 + 20 + 12 + 20 = 192 wide and 20 high.
    resize(bw + ScaleByDpi(kGap) + tw + ScaleByDpi(kGap) + bw + ScaleByDpi(kGroupGap) + bw, h);

    btnZoomIn = button(this, "btnZoomIn", bw);
    btnZoomIn->move(0, 0);
    imgZoomBK = new QLabel(this);
    imgZoomBK->setObjectName(QStringLiteral("imgZoomBK"));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1: a button over 0..19
    // puts the track at 20 + 10 = 30.
    imgZoomBK->setGeometry(btnZoomIn->geometry().right() + 1 + ScaleByDpi(kGap), (h - th) / 2, tw, th);
    imgZoomTop = new QLabel(this);
    imgZoomTop->setObjectName(QStringLiteral("imgZoomTop"));
    imgZoomTop->setAlignment(Qt::AlignLeft |
                             Qt::AlignVCenter); // a narrower fill shows the picture's left part
    imgZoomTop->setGeometry(imgZoomBK->geometry());
    // Created after the two pictures, so it is stacked above them and receives the presses on
    // itself.
    btnZoomSlip = button(this, "btnZoomSlip", kw);
    btnZoomSlip->move(imgZoomBK->x() - kw / 2, (h - kw) / 2);
    btnZoomOut = button(this, "btnZoomOut", bw);
    btnZoomOut->move(imgZoomBK->geometry().right() + 1 + ScaleByDpi(kGap), 0);
    btnZoomAuto = button(this, "btnZoomAuto", bw);
    btnZoomAuto->move(btnZoomOut->geometry().right() + 1 + ScaleByDpi(kGroupGap), 0);
    for (QWidget* w : {imgZoomBK, imgZoomTop})
        w->installEventFilter(this);
    loadTrackPictures();

    tbTimeZoom = new QSlider(Qt::Horizontal, this);
    tbTimeZoom->setObjectName(QStringLiteral("tbTimeZoom"));
    // The range comes before the value, because a slider cuts values to its range: with the
    // default 0..99 a level of 500 would end up as 99. Both are set before the signal is
    // connected, so the starting level is not sent back to the view.
    tbTimeZoom->setRange(tl::kZoomMin, tl::kZoomMax);
    tbTimeZoom->setValue(view->ZoomLevel());
    tbTimeZoom->hide();
    const tl::ZoomSliderPlace p = tl::zoomSliderPlace(imgZoomBK->x(), tw, kw, tbTimeZoom->value());
    btnZoomSlip->move(p.thumbLeft, btnZoomSlip->y());
    imgZoomTop->resize(p.fillWidth, imgZoomTop->height());

    connect(tbTimeZoom, &QSlider::valueChanged, this, [this](int level) {
        // A level the view already has is not sent again, which stops the two from answering each
        // other.
        if (level != m_view->ZoomLevel())
            m_view->tbTimeZoomChange(level);
    });
    connect(view, &TTimelineView::zoomLevelChanged, this, [this](int level) {
        {
            // Blocking the signals still changes the value but keeps it from going back to the
            // view that has just announced it. The inner block ends the silence before the
            // pictures are placed.
            const QSignalBlocker quiet(tbTimeZoom);
            tbTimeZoom->setValue(level);
        }
        SyncFromTrackBar();
    });
    connect(view, &TTimelineView::zoomEnabledChanged, this, &TTimelineZoomPanel::SetZoomEnabled);
    connect(btnZoomIn, &TRdImageButton::OnClick, view, &TTimelineView::btnZoomInClick);
    connect(btnZoomOut, &TRdImageButton::OnClick, view, &TTimelineView::btnZoomOutClick);
    connect(btnZoomAuto, &TRdImageButton::OnClick, view, &TTimelineView::btnZoomAutoClick);
    connect(btnZoomSlip, &TRdImageButton::OnMouseDown, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int) {
                if (b == Qt::LeftButton)
                    btnZoomSlipMouseDown(x);
            });
    connect(btnZoomSlip, &TRdImageButton::OnMouseMove, this,
            [this](Qt::KeyboardModifiers, int x, int) { btnZoomSlipMouseMove(x); });
    connect(btnZoomSlip, &TRdImageButton::OnMouseUp, this,
            [this](Qt::MouseButton b, Qt::KeyboardModifiers, int, int) {
                if (b == Qt::LeftButton)
                    btnZoomSlipMouseUp();
            });
    // The signal reports later changes only, so the starting state is fetched here.
    SetZoomEnabled(view->ZoomEnabled());
}

void TTimelineZoomPanel::loadTrackPictures() {
    imgZoomBK->setPixmap(trackPicture(QStringLiteral("imgZoomBK"), imgZoomBK->width(), imgZoomBK->height()));
    imgZoomTop->setPixmap(
        trackPicture(QStringLiteral("imgZoomTop"), imgZoomBK->width(), imgZoomBK->height()));
}

void TTimelineZoomPanel::SetZoomEnabled(bool bEnabled) {
    for (TRdImageButton* b : {btnZoomAuto, btnZoomIn, btnZoomOut, btnZoomSlip})
        b->SetEnabled(bEnabled);
    imgZoomTop->setVisible(bEnabled);
}

// During a drag the level changes caused by the thumb come back here. Placing the thumb from the
// level at that point would pull it away from the pointer.
void TTimelineZoomPanel::SyncFromTrackBar() {
    if (!m_bMouseDownTime)
        SliderSyncFromTrackBar(imgZoomBK, imgZoomTop, btnZoomSlip, tbTimeZoom);
}

void TTimelineZoomPanel::btnZoomSlipMouseDown(int x) {
    // Keeps where on the thumb it was grabbed; the moves are measured against this point.
    m_MouseDownX = x;
    m_bMouseDownTime = true;
    // Forgetting the previous drag's last move makes the first move of this one count at once.
    m_thumbMoves.reset();
    TimelineHost::instance()->ClearVideoItemImage();
}

void TTimelineZoomPanel::btnZoomSlipMouseMove(int x) {
    if (!m_bMouseDownTime)
        return;
    // x is relative to the thumb, which moves itself, so the difference is the distance still to
    // go. Grabbed at 5 with the pointer now at 9, the thumb moves by 4 and the pointer is over 5
    // again. The thumb follows each move, while the level waits for the throttle.
    SliderMoveThumbBy(imgZoomBK, imgZoomTop, btnZoomSlip, x - m_MouseDownX);
    if (m_thumbMoves.move(m_clock.elapsed()))
        SliderThumbToTrackBar(imgZoomBK, btnZoomSlip, tbTimeZoom); // redraws through the view
}

void TTimelineZoomPanel::btnZoomSlipMouseUp() {
    if (!m_bMouseDownTime)
        return;
    // Cleared before the level is set, so that SyncFromTrackBar may place the thumb again. The
    // level is then read from the thumb's final place, since the throttle may have passed over the
    // last moves.
    m_bMouseDownTime = false;
    SliderThumbToTrackBar(imgZoomBK, btnZoomSlip, tbTimeZoom);
    // Once more as a level change does, now with the thumb placed from the level.
    m_view->tbTimeZoomChange(tbTimeZoom->value());
    TimelineHost::instance()->DisplayVideoItemImage(g_nTimeLineScrollPos, false);
}

// x counts from the track's left edge. Thumb and fill are placed first because the track bar's
// value is worked out from where the thumb stands.
void TTimelineZoomPanel::imgZoomBKMouseDown(int x) {
    const tl::ZoomTrackPress p =
        tl::zoomTrackPress(imgZoomBK->x(), imgZoomBK->width(), btnZoomSlip->width(), x);
    imgZoomTop->resize(p.fillWidth, imgZoomTop->height());
    btnZoomSlip->move(p.thumbLeft, btnZoomSlip->y());
    SliderThumbToTrackBar(imgZoomBK, btnZoomSlip, tbTimeZoom);
}

// Catches presses just above or below the thin track: only x is checked. With the track at 30 and
// 100 wide, a press at 80 on the panel becomes 50 on the track.
void TTimelineZoomPanel::pnZoomMouseDown(int x) {
    if (const auto onTrack = tl::zoomPanelPressOnTrack(x, imgZoomBK->x(), imgZoomBK->width()))
        imgZoomBKMouseDown(*onTrack);
}

void TTimelineZoomPanel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        pnZoomMouseDown(e->position().toPoint().x());
}

bool TTimelineZoomPanel::eventFilter(QObject* watched, QEvent* e) {
    // Track and fill share the same left edge, so x from either serves unchanged. Presses of other
    // buttons are swallowed as well, and returning true keeps the event from travelling on to the
    // panel's mousePressEvent.
    if (e->type() == QEvent::MouseButtonPress && (watched == imgZoomBK || watched == imgZoomTop)) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton)
            imgZoomBKMouseDown(me->position().toPoint().x());
        return true;
    }
    return QWidget::eventFilter(watched, e);
}
