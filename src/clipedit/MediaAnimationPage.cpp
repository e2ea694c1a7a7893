/*
 * Lets the user choose an animation tile and a duration for the edited item, and previews the
 * result at once. A tile click enters through MediaAnimationDblClick; slider release, box and step
 * buttons enter through SetMediaAnimationDuration; when there is an animation file to use, both
 * paths end in sendAndPlay, which updates the session, seeks and plays. The duration controls send
 * nothing until m_selection holds a tile whose file exists. m_duration and the box text change
 * together in SetedMediaAnimationDuration, while the slider handle is set separately. fill loads
 * the page from the session without sending, whereas resetPage also clears the session's
 * animation.
 */
#include "clipedit/MediaAnimationPage.h"

#include "clipedit/ClipEditSession.h"
#include "clipedit/MediaTileLists.h"
#include "clipedit/PageParts.h"
#include "clipedit/ScopedFlag.h"
#include "clipedit/SliderRow.h"
#include "core/DpiScale.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/RdImageButton.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <cmath>

namespace ce {
namespace {

// Durations and timeline positions on this page are in microseconds.
constexpr int64_t kSecond = 1000000;
constexpr int64_t kStep = 10000; // a step button: 0.01 s
const QString kExitCategory = QStringLiteral("55");

QString secondsText(int64_t d) {
    return QString::asprintf("%.2fs", double(d) / 1000000.0);
}

} // namespace

MediaAnimationPage::MediaAnimationPage(QWidget* parent, ClipEditSession& session, Hooks hooks)
    : QWidget(parent), m_session(session), m_hooks(std::move(hooks)) {
    initPage(this, "pnMediaAnimation");
    // The hook runs before the duration controls exist, so it must not call methods that use them.
    // The plain widget used in its place keeps m_tiles non-null, which the layout and focus code
    // relies on.
    m_tiles = m_hooks.makeTiles ? m_hooks.makeTiles(this) : nullptr;
    if (!m_tiles)
        m_tiles = new QWidget(this);
    m_tiles->setObjectName(QStringLiteral("sbMediaAnimation"));

    lblMediaAnimationDuration = pageTip(this, "lblMediaAnimationDuration", "#C5C9D2");
    tbMediaAnimationDuration = new QSlider(Qt::Horizontal, this);
    tbMediaAnimationDuration->setObjectName(QStringLiteral("tbMediaAnimationDuration"));
    // The handle has 500 positions whatever the item's length: for a 10 s item one position is
    // 0.02 s, coarser than the 0.01 s step buttons.
    tbMediaAnimationDuration->setRange(0, 500);
    tbMediaAnimationDuration->resize(ScaleByDpi(170), ScaleByDpi(24));
    edMediaAnimationDurationTime = new QLineEdit(this);
    edMediaAnimationDurationTime->setObjectName(QStringLiteral("edMediaAnimationDurationTime"));
    edMediaAnimationDurationTime->setStyleSheet(
        QStringLiteral("QLineEdit{background:#2B2B2B;color:#FFFFFF;border:none;}"));
    // Digits, one "." and the unit.
    edMediaAnimationDurationTime->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*s?")), edMediaAnimationDurationTime));
    edMediaAnimationDurationTime->resize(ScaleByDpi(60), ScaleByDpi(24));
    btnDurationValueUp = new TRdImageButton(this);
    btnDurationValueDown = new TRdImageButton(this);
    btnDurationValueUp->setObjectName(QStringLiteral("btnDurationValueUp"));
    btnDurationValueDown->setObjectName(QStringLiteral("btnDurationValueDown"));
    for (TRdImageButton* b : {btnDurationValueUp, btnDurationValueDown}) {
        b->SetStretch(true);
        b->resize(ScaleByDpi(14), ScaleByDpi(10));
    }

    // Dragging only shows the duration; the release sends it.
    connect(tbMediaAnimationDuration, &QSlider::sliderMoved, this,
            [this](int p) { SetedMediaAnimationDuration(std::llround(double(itemLength()) * p / 500.0)); });
    // The position is a share of the item's length: 125 on an 8 s item gives 8000000 * 125 / 500 =
    // 2000000, shown as "2.00s". Without an item the length is 0 and so is the result.
    connect(tbMediaAnimationDuration, &QSlider::sliderReleased, this, [this] {
        const int64_t d = std::llround(double(itemLength()) * tbMediaAnimationDuration->value() / 500.0);
        SetedMediaAnimationDuration(d);
        SetMediaAnimationDuration(d);
    });
    connect(edMediaAnimationDurationTime, &QLineEdit::editingFinished, this, &MediaAnimationPage::commitBox);
    connect(btnDurationValueUp, &TRdImageButton::OnClick, this, [this] { step(kStep); });
    connect(btnDurationValueDown, &TRdImageButton::OnClick, this, [this] { step(-kStep); });
    SetedMediaAnimationDuration(kSecond);
    SetMediaAnimationTimeCtrlEnabled(false);
}

int64_t MediaAnimationPage::itemLength() const {
    TImageVideo* it = m_session.item();
    return it ? it->Duration() : 0;
}

// Each control is placed from the right edge of the one before it, so the label must get its text
// and size first. At scale 1 and a height of 600 the tiles take 554 and the strip's centre line
// lies at 554 + 23 = 577. The "+ 1" is there because QRect's right and bottom lie one pixel inside
// the true edge.
void MediaAnimationPage::SetMediaAnimationTimeCtrlPos(int width, int height) {
    const int strip = ScaleByDpi(46);
    m_tiles->setGeometry(0, 0, width, std::max(0, height - strip));
    lblMediaAnimationDuration->setText(m_hooks.text ? m_hooks.text("lblMediaAnimationDuration")
                                                    : QStringLiteral("lblMediaAnimationDuration"));
    lblMediaAnimationDuration->adjustSize();
    const int mid = m_tiles->geometry().bottom() + 1 + strip / 2;
    lblMediaAnimationDuration->move(ScaleByDpi(30), mid - lblMediaAnimationDuration->height() / 2);
    tbMediaAnimationDuration->move(lblMediaAnimationDuration->geometry().right() + 1 + ScaleByDpi(6),
                                   mid - tbMediaAnimationDuration->height() / 2);
    edMediaAnimationDurationTime->move(tbMediaAnimationDuration->geometry().right() + 1 + 3,
                                       mid - edMediaAnimationDurationTime->height() / 2);
    const int bx = edMediaAnimationDurationTime->geometry().right() + 1 + ScaleByDpi(4);
    btnDurationValueUp->move(bx, edMediaAnimationDurationTime->y() + ScaleByDpi(2));
    btnDurationValueDown->move(bx, btnDurationValueUp->geometry().bottom() + 1);
    resize(width, height);
}

void MediaAnimationPage::SetMediaAnimationTimeCtrlEnabled(bool bEnabled) {
    tbMediaAnimationDuration->setEnabled(bEnabled);
    edMediaAnimationDurationTime->setEnabled(bEnabled);
    btnDurationValueUp->SetEnabled(bEnabled);
    btnDurationValueDown->SetEnabled(bEnabled);
}

// Sets the field and the box only. Callers move the slider themselves, except during a drag, where
// the handle is already in place.
void MediaAnimationPage::SetedMediaAnimationDuration(int64_t d) {
    m_duration = d;
    edMediaAnimationDurationTime->setText(secondsText(d));
}

void MediaAnimationPage::SettbMediaAnimationDurationPos(int64_t d) {
    // Keeps a handle moved by code from coming back through the slider's own signals as if the
    // user had dragged it. A duration longer than the item gives more than 500, which the slider's
    // range cuts to 500.
    const QSignalBlocker quiet(tbMediaAnimationDuration);
    tbMediaAnimationDuration->setValue(m_session.item() ? MediaAnimationDurationPos(d, itemLength()) : 0);
}

void MediaAnimationPage::fill() {
    ScopedFlag filling(m_filling);
    LoadValueButtonPictures(btnDurationValueUp, true);
    LoadValueButtonPictures(btnDurationValueDown, false);
    clearSelection();
    const TMediaAnimationInfo& a = m_session.mediaAnimation();
    const int64_t d = a.nDuration > 0 ? a.nDuration : kSecond;
    SetedMediaAnimationDuration(d);
    SettbMediaAnimationDurationPos(d);
    // An animation whose file has gone still shows its duration, but is not selected, so the
    // controls stay disabled and cannot send it.
    const bool stored = !a.strConfig.isEmpty() && QFileInfo::exists(a.strConfig);
    SetMediaAnimationTimeCtrlEnabled(stored);
    if (stored) {
        m_selection.config = a.strConfig;
        m_selection.cover = a.strConver;
        // Only the exit flag is stored, so an entrance or whole-length animation comes back
        // without a category, and the id is not restored either. A later click on a tile that has
        // an id therefore counts as a new choice.
        m_selection.category = a.nEndAnimation ? kExitCategory : QString();
        m_selection.available = true;
        m_hasSelection = true;
    }
}

void MediaAnimationPage::clearSelection() {
    m_selection = MediaAnimationChoice();
    m_hasSelection = false;
}

void MediaAnimationPage::resetPage() {
    if (!m_session.item())
        return;
    clearSelection();
    SetedMediaAnimationDuration(kSecond);
    SettbMediaAnimationDurationPos(kSecond);
    SetMediaAnimationTimeCtrlEnabled(false);
    m_session.SetMediaAnimation(TMediaAnimationInfo());
}

void MediaAnimationPage::tabShown() {
    if (m_hooks.shown)
        m_hooks.shown();
    m_tiles->setFocus();
}

void MediaAnimationPage::mousePressEvent(QMouseEvent* e) {
    m_tiles->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(e);
}

void MediaAnimationPage::MediaAnimationDblClick(const MediaAnimationChoice& tile) {
    TImageVideo* it = m_session.item();
    if (m_filling || !it || !tile.available)
        return;
    // Choosing the selected tile again skips the duration rules, so a duration the user has set
    // survives and the animation is simply replayed.
    const bool same = m_hasSelection && m_selection.id == tile.id && m_selection.config == tile.config;
    if (!same) {
        const int64_t d = MediaAnimationDurationOnSelect(m_hasSelection, m_selection.category, tile.category,
                                                         m_duration, itemLength());
        SetedMediaAnimationDuration(d);
        SettbMediaAnimationDurationPos(d);
        // Must come after the duration is worked out, which needs the previous category, and
        // before sendAndPlay, which takes the file and cover from m_selection.
        m_selection = tile;
        m_hasSelection = true;
    }
    if (tl::TransportPort* transport = tl::transport(); transport && transport->IsPreviewPlaying())
        transport->PauseMaterial(false, false);
    // A tile without a usable file removes the animation. It stays the selected tile, but the
    // duration controls have nothing to act on.
    if (tile.config.isEmpty() || !QFileInfo::exists(tile.config)) {
        m_session.SetMediaAnimation(TMediaAnimationInfo());
        SetMediaAnimationTimeCtrlEnabled(false);
        return;
    }
    // A duration of 0 would make sendAndPlay remove the animation, so a tile chosen while
    // m_duration is 0 is sent with 1 s.
    sendAndPlay(tile.category == kExitCategory, m_duration > 0 ? m_duration : kSecond);
    SetMediaAnimationTimeCtrlEnabled(true);
}

void MediaAnimationPage::sendAndPlay(bool exit, int64_t d) {
    TImageVideo* it = m_session.item();
    TMediaAnimationInfo a;
    if (d > 0) {
        a.nEndAnimation = exit ? 1 : 0;
        a.nDuration = d;
        a.strConfig = m_selection.config;
        a.strConver = m_selection.cover;
    }
    // Done before the transport is looked up, so the session is updated even when there is no
    // preview to play.
    m_session.SetMediaAnimation(a); // no duration: the animation is taken away
    tl::TransportPort* transport = tl::transport();
    if (!transport || !it)
        return;
    const TVideoItem& v = it->VideoItemInfo();
    // For an item from 10 s to 15 s and a duration of 2 s, an exit is previewed from 13 s and any
    // other animation from 10 s.
    g_nSeekTime = MediaAnimationSeekTime(exit, v.nStartTimeLine, v.nEndTimeLine, d);
    transport->SeekToTime(true, g_nSeekTime);
    if (!transport->IsPreviewPlaying())
        transport->PlayMaterial();
}

void MediaAnimationPage::SetMediaAnimationDuration(int64_t d) {
    if (m_filling || !m_hasSelection || !m_session.item() || !QFileInfo::exists(m_selection.config))
        return;
    // A running preview is paused before the animation changes; sendAndPlay then seeks and starts
    // it again if it is not playing.
    if (tl::TransportPort* transport = tl::transport(); transport && transport->IsPreviewPlaying())
        transport->PauseMaterial(false, true);
    sendAndPlay(m_selection.category == kExitCategory, d);
}

void MediaAnimationPage::commitBox() {
    if (m_filling || !m_session.item())
        return;
    // Read before the box is rewritten below. The validator lets an empty box through, which
    // counts as 1 s, and "2.5s" on a 2 s item is cut to 2000000 and shown as "2.00s".
    const int64_t d = MediaAnimationDurationFromText(edMediaAnimationDurationTime->text(), itemLength());
    SettbMediaAnimationDurationPos(d);
    SetedMediaAnimationDuration(d);
    edMediaAnimationDurationTime->setCursorPosition(edMediaAnimationDurationTime->text().size());
    SetMediaAnimationDuration(d);
}

void MediaAnimationPage::step(int64_t delta) {
    if (m_filling || !m_session.item())
        return;
    // Steps from the box text rather than m_duration, so "1.00s" goes up to 1010000, "1.01s".
    // Stepping down to 0 removes the animation but keeps the selection, so a step up sends it
    // again.
    const int64_t d = MediaAnimationDurationStep(edMediaAnimationDurationTime->text(), delta, itemLength());
    SetedMediaAnimationDuration(d);
    SetMediaAnimationDuration(d);
    SettbMediaAnimationDurationPos(d);
}

} // namespace ce
