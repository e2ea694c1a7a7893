/*
 * Lets the user pick, adjust and remove the colour key of the item being edited, with the
 * session's TChromaKeyInfo as the one record read and written. A picked colour arrives in
 * SetChromaKey, a slider move in rowChanged and a removal in lblCancelChromaKeyClick; each changes
 * the record first and then calls send, which has the session show it. Rows are set by code under
 * m_filling, so that their applied signals aren't taken for the user's edits. The constructor only
 * builds the widgets: InitChromaKeyUIPosition gives them words and places, and fill gives them the
 * item's key.
 */
#include "clipedit/ChromaKeyPage.h"

#include "clipedit/ClipEditSession.h"
#include "clipedit/PageParts.h"
#include "clipedit/ScopedFlag.h"
#include "clipedit/SliderRow.h"
#include "core/DpiScale.h"
#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "widgets/RdImageButton.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace ce {
namespace {

// A key is picked and shown only on an item the engine has a picture media for.
bool hasEngineMedia(const TImageVideo* item) {
    tl::CompositionPort* e = tl::composition();
    return item && e && e->HasMedia(item);
}

} // namespace

ChromaKeyPage::ChromaKeyPage(QWidget* parent, ClipEditSession& session, Hooks hooks)
    : QWidget(parent), m_session(session), m_hooks(std::move(hooks)) {
    initPage(this, "pnEdit_Video_ChromaKey");
    lblChromaKeyColorTip = pageTip(this, "lblChromaKeyColorTip", "#999999");
    pnColor_ChromaKey = new QWidget(this);
    pnColor_ChromaKey->setObjectName(QStringLiteral("pnColor_ChromaKey"));
    pnColor_ChromaKey->setAttribute(Qt::WA_StyledBackground);
    pnColor_ChromaKey->resize(ScaleByDpi(60), ScaleByDpi(24));
    pnColor_ChromaKey->setCursor(Qt::PointingHandCursor);
    // The "∅" label covers the whole swatch while no key is in force and then receives the clicks,
    // so the filter is installed on both widgets.
    pnColor_ChromaKey->installEventFilter(this);
    imgNoChromaKey = new QLabel(QStringLiteral("∅"), pnColor_ChromaKey);
    imgNoChromaKey->setObjectName(QStringLiteral("imgNoChromaKey"));
    imgNoChromaKey->setAlignment(Qt::AlignCenter);
    imgNoChromaKey->setStyleSheet(QStringLiteral("background:#2B2B2B;color:#999999;"));
    imgNoChromaKey->setGeometry(pnColor_ChromaKey->rect());
    imgNoChromaKey->installEventFilter(this);
    // The pick button is the skin's eyedropper at its own size; its caption stands beside it (over
    // the picture it would be hidden) and takes clicks as the button does.
    btnPickColor = new TRdImageButton(this);
    btnPickColor->setObjectName(QStringLiteral("btnPickColor"));
    btnPickColor->SetStretch(true);
    btnPickColor->resize(ScaleByDpi(24), ScaleByDpi(24));
    connect(btnPickColor, &TRdImageButton::OnClick, this, &ChromaKeyPage::btnPickColorClick);
    lblPickColor = pageTip(this, "lblPickColorTip", "#D0D3DA");
    lblPickColor->setCursor(Qt::PointingHandCursor);
    lblPickColor->installEventFilter(this);
    lblCancelChromaKey = pageTip(this, "lblCancelChromaKey", "#999999");
    lblCancelChromaKey->setCursor(Qt::PointingHandCursor);
    lblCancelChromaKey->installEventFilter(this);
    lblCancelChromaKey->hide();
    lblEdgeTip = pageTip(this, "lblChromaKeyEdgeSizeTip", "#999999");
    lblLowerTip = pageTip(this, "lblChromaKeyAlphaLowerTip", "#999999");
    m_edge = new SliderRow(Member::ChromaKeyEdge, this);
    m_lower = new SliderRow(Member::ChromaKeyLower, this);
    m_upper = new SliderRow(Member::ChromaKeyUpper, this);
    m_upper->hide(); // held, never shown
    for (SliderRow* r : {m_edge, m_lower, m_upper})
        connect(r, &SliderRow::applied, this, [this, m = r->member()](int p) { rowChanged(m, p); });
    // Until fill runs, the page stands as for an item without a key: lime swatch, rows disabled,
    // removal label hidden.
    setSwatch(0x00FF00);
    SetChrmaKeyCtrlEnabled(false);
}

// Gives null for a member that has no row on this page.
SliderRow* ChromaKeyPage::row(Member m) const {
    return m == Member::ChromaKeyEdge    ? m_edge
           : m == Member::ChromaKeyLower ? m_lower
           : m == Member::ChromaKeyUpper ? m_upper
                                         : nullptr;
}

// Texts are set and labels sized before anything is moved, since each position is derived from the
// size of the label before it. The page's own height comes from the lower threshold's row, the
// last one placed; the hidden upper row takes no part.
void ChromaKeyPage::InitChromaKeyUIPosition(int width) {
    auto text = [this](const char* key) {
        return m_hooks.text ? m_hooks.text(key) : QString::fromLatin1(key);
    };
    // A label's object name doubles as the key of its text; without a text hook the key itself is
    // shown.
    for (QLabel* l : {lblChromaKeyColorTip, lblPickColor, lblEdgeTip, lblLowerTip, lblCancelChromaKey}) {
        l->setText(text(l->objectName().toLatin1().constData()));
        l->adjustSize();
    }
    lblChromaKeyColorTip->move(ScaleByDpi(30), ScaleByDpi(37));
    // Centres the swatch on its label: at scale 1, a label 16 px high at y 37 puts the 24 px
    // swatch at 37 + (16 - 24) / 2 = 33.
    pnColor_ChromaKey->move(ScaleByDpi(130),
                            lblChromaKeyColorTip->y() +
                                (lblChromaKeyColorTip->height() - pnColor_ChromaKey->height()) / 2);
    const int middle = pnColor_ChromaKey->y() + pnColor_ChromaKey->height() / 2;
    // QRect::right() is the last column inside the rectangle, hence the + 1: a swatch at x 130, 60
    // px wide, has right() 189, and the button starts at 189 + 1 + 16 = 206.
    btnPickColor->move(pnColor_ChromaKey->geometry().right() + 1 + ScaleByDpi(16),
                       middle - btnPickColor->height() / 2);
    lblPickColor->move(btnPickColor->geometry().right() + 1 + ScaleByDpi(6),
                       middle - lblPickColor->height() / 2);
    lblCancelChromaKey->move(lblPickColor->geometry().right() + 1 + ScaleByDpi(16),
                             lblChromaKeyColorTip->y());
    int top = lblChromaKeyColorTip->geometry().bottom() + 1 + ScaleByDpi(38);
    for (auto [tip, r] : {std::pair{lblEdgeTip, m_edge}, std::pair{lblLowerTip, m_lower}}) {
        tip->move(ScaleByDpi(30), top);
        r->move(ScaleByDpi(130), top + (tip->height() - r->height()) / 2);
        top = tip->geometry().bottom() + 1 + ScaleByDpi(38);
    }
    resize(width, m_lower->geometry().bottom() + 1 + ScaleByDpi(10));
}

// TColor keeps red in its lowest byte, the reverse of the usual RGB notation: 0x0000FF gives
// rgb(255,0,0). The colour is also kept in m_swatch, which the palette is given as its current
// colour.
void ChromaKeyPage::setSwatch(TColor c) {
    m_swatch = c;
    pnColor_ChromaKey->setStyleSheet(
        QStringLiteral("background:rgb(%1,%2,%3);").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF));
}

// Switches the page between "key in force" and "no key"; callers pass the state the record's
// bEnabled has, so controls and record agree.
void ChromaKeyPage::SetChrmaKeyCtrlEnabled(bool on) {
    for (SliderRow* r : {m_edge, m_lower})
        r->SetRowEnabled(on);
    imgNoChromaKey->setVisible(!on);
    const QString colour = on ? QStringLiteral("color:#999999;") : QStringLiteral("color:#444444;");
    lblEdgeTip->setStyleSheet(colour);
    lblLowerTip->setStyleSheet(colour);
    // The removal is offered while a key is in force.
    lblCancelChromaKey->setVisible(on);
}

// Without engine media nothing is shown, but a change the caller has already made to the session's
// record stays.
void ChromaKeyPage::send(const TChromaKeyInfo* shown) {
    if (hasEngineMedia(m_session.item()))
        m_session.ShowChromaKey(shown);
}

void ChromaKeyPage::fill() {
    // The record is read by reference and rowChanged writes to that same record. Without the flag,
    // setting one row could change the key and send it while the other rows still held the
    // previous item's positions.
    ScopedFlag filling(m_filling);
    const TChromaKeyInfo& k = m_session.chromaKey();
    m_lower->setPosition(k.nAlphaLower);
    m_upper->setPosition(k.nAlphaUpper);
    m_edge->setPosition(k.nEdgeSize);
    setSwatch(k.clrChromaKey);
    SetChrmaKeyCtrlEnabled(k.bEnabled != 0);
}

void ChromaKeyPage::SetChromaKey(TColor colour) {
    TImageVideo* item = m_session.item();
    if (!hasEngineMedia(item))
        return; // without the item's engine object picking changes nothing
    {
        // These positions repeat the defaults that PickedChromaKey writes below. The flag is held
        // for this block alone, as the whole key goes out once, in the send at the end.
        ScopedFlag filling(m_filling);
        m_lower->setPosition(50);
        m_upper->setPosition(25);
        m_edge->setPosition(50);
    }
    // isVisibleTo(this) asks whether the row itself is hidden within the page, so the answer is
    // the same when the page is not on screen; isVisible would then say false and turn edge mode
    // off.
    m_session.chromaKey() = PickedChromaKey(colour, m_edge->isVisibleTo(this));
    setSwatch(colour);
    SetChrmaKeyCtrlEnabled(true);
    send();
}

// btnPickColorClick showed a removed key without changing the session's record, so sending that
// record again brings the picture back. With keying off in the record, the picture is already
// right and nothing is sent.
void ChromaKeyPage::RecoverChromaKey() {
    TImageVideo* item = m_session.item();
    if (!hasEngineMedia(item))
        return;
    setSwatch(m_session.chromaKey().clrChromaKey);
    if (m_session.chromaKey().bEnabled)
        send();
}

// Also serves as the panel's Reset for this tab. With no key in force it does nothing.
void ChromaKeyPage::lblCancelChromaKeyClick() {
    if (!m_session.item() || !m_session.chromaKey().bEnabled)
        return;
    {
        // The rows go to 50, 25 and 50 while RemovedChromaKey puts zeros in the record; the next
        // picked colour writes the same defaults to both.
        ScopedFlag filling(m_filling);
        m_lower->setPosition(50);
        m_upper->setPosition(25);
        m_edge->setPosition(50);
        setSwatch(0x00FF00);
    }
    // The key is cleared whether or not the item's engine object exists.
    m_session.chromaKey() = RemovedChromaKey();
    send();
    SetChrmaKeyCtrlEnabled(false);
}

void ChromaKeyPage::btnPickColorClick() {
    if (m_session.item()) {
        // A local record is shown and the session's key stays untouched, so that an abandoned pick
        // can return to it. The record ends with this block, so the session may use the pointer
        // only during the call.
        const TChromaKeyInfo none = RemovedChromaKey();
        send(&none); // the picker sees the clip's own colours
    }
    if (m_hooks.startPick)
        m_hooks.startPick();
}

// Takes a position over only when the user moved the row, an item is open and its key is on. The
// key's mode isn't changed here: it stays as the pick set it, and decides whether the edge value
// reaches the engine.
void ChromaKeyPage::rowChanged(Member m, int position) {
    TChromaKeyInfo& k = m_session.chromaKey();
    if (m_filling || !m_session.item() || !k.bEnabled)
        return;
    switch (m) {
    case Member::ChromaKeyLower:
        k.nAlphaLower = position;
        send();
        break;
    case Member::ChromaKeyEdge:
        k.nEdgeSize = position;
        send();
        break;
    default:
        break; // the upper threshold's row is set only while filling
    }
}

// Clicks on plain widgets and labels are acted on at the button's release, whichever mouse button
// it was. Returning true ends the event here; the rest goes on to QWidget.
bool ChromaKeyPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == pnColor_ChromaKey || watched == imgNoChromaKey) {
            // The palette is given the swatch's lower left corner in screen coordinates, so that
            // it can open right below it.
            if (m_hooks.showPalette)
                m_hooks.showPalette(pnColor_ChromaKey->mapToGlobal(QPoint(0, pnColor_ChromaKey->height())),
                                    m_swatch);
            return true;
        }
        if (watched == lblCancelChromaKey) {
            lblCancelChromaKeyClick();
            return true;
        }
        if (watched == lblPickColor) {
            btnPickColorClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ce
