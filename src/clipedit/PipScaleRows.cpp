#include "clipedit/PipScaleRows.h"

#include "clipedit/ClipEditSession.h"
#include "clipedit/CropGeometry.h"
#include "clipedit/PageParts.h"
#include "clipedit/RowSkin.h"
#include "clipedit/ScopedFlag.h"
#include "clipedit/SliderRow.h"
#include "clipedit/ValueBox.h"
#include "core/DpiScale.h"
#include "core/Log.h"
#include "core/NumberUtils.h"
#include "core/SlideRectOps.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <tuple>

namespace ce {
namespace {

constexpr int kHalfScale = 5000; // the scale reset of a picture over the video: half the fitted size

TRdImageButton* imageButton(QWidget* parent, const char* name, int w, int h) {
    auto* b = new TRdImageButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetStretch(true);
    b->resize(ScaleByDpi(w), ScaleByDpi(h));
    return b;
}

void loadValueButton(TRdImageButton* b, const char* stem) {
    auto pic = [b, stem](const char* state) {
        QPixmap p;
        LoadScaledPicture(p, b->width(), b->height(),
                          g_strImagesDir + QString::fromLatin1(stem) + QString::fromLatin1(state));
        return p;
    };
    b->SetPicNormal(pic("_Normal.png"));
    b->SetPicMouseOn(pic("_Normal.png"));
    b->SetPicMouseDown(pic("_Normal.png"));
    b->SetPicDisabled(pic("_Disable.png"));
}

QString pixelText(double v) {
    // A place a hair left of or above the frame's edge rounds to 0, never to "-0".
    const QString text = QString::asprintf("%.0f", v);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

} // namespace

PipScaleRows::PipScaleRows(ClipEditSession& session, Hooks hooks, QWidget* page)
    : QWidget(page), m_session(session), m_hooks(std::move(hooks)) {
    setObjectName(QStringLiteral("pnPictureInVideoRows"));
    lblPictureInVideoScaleTip = pageTip(this, "lblPictureInVideoScaleTip", "#C5C9D2");
    m_scale = new SliderRow(Member::PictureInVideoScale, this);
    // The reset of this slider goes to half the fitted size, not to the table's default.
    disconnect(m_scale->resetButton(), &TRdImageButton::OnClick, m_scale, nullptr);
    connect(m_scale->resetButton(), &TRdImageButton::OnClick, this,
            &PipScaleRows::btnReset_PictureInVideoScaleClick);
    connect(m_scale, &SliderRow::applied, this, &PipScaleRows::tbPictureInVideoScaleChange);

    lblPictureInVideoPosTip = pageTip(this, "lblPictureInVideoPosTip", "#C5C9D2");
    pnPictureInVideoPos = new QWidget(this);
    pnPictureInVideoPos->setObjectName(QStringLiteral("pnPictureInVideoPos"));
    int x = 0;
    auto box = [&](const char* name, const char* caption, const char* up, const char* down, bool y) {
        auto* cap = pageTip(pnPictureInVideoPos, "", "#C5C9D2");
        cap->setText(QString::fromLatin1(caption));
        cap->adjustSize();
        cap->move(x, (ScaleByDpi(24) - cap->height()) / 2);
        x = cap->geometry().right() + 1 + ScaleByDpi(6);
        auto* e = new QLineEdit(pnPictureInVideoPos);
        e->setObjectName(QString::fromLatin1(name));
        e->setFrame(false);
        e->setStyleSheet(QStringLiteral("background:#2B2B2B;color:#FFFFFF;border:none;"));
        e->setGeometry(x, 0, ScaleByDpi(56), ScaleByDpi(24));
        e->installEventFilter(this);
        x = e->geometry().right() + 1 + ScaleByDpi(4);
        TRdImageButton* u = imageButton(pnPictureInVideoPos, up, 14, 10);
        TRdImageButton* d = imageButton(pnPictureInVideoPos, down, 14, 10);
        u->move(x, ScaleByDpi(2));
        d->move(x, u->geometry().bottom() + 1);
        connect(u, &TRdImageButton::OnClick, this, [this, y] { stepPosition(y, 1); });
        connect(d, &TRdImageButton::OnClick, this, [this, y] { stepPosition(y, -1); });
        x = u->geometry().right() + 1 + ScaleByDpi(14);
        return std::tuple{e, u, d};
    };
    std::tie(edPictureInVideoPos_X, btnVideoPosXValueUp, btnVideoPosXValueDown) =
        box("edPictureInVideoPos_X", "X", "btnVideoPosXValueUp", "btnVideoPosXValueDown", false);
    std::tie(edPictureInVideoPos_Y, btnVideoPosYValueUp, btnVideoPosYValueDown) =
        box("edPictureInVideoPos_Y", "Y", "btnVideoPosYValueUp", "btnVideoPosYValueDown", true);
    btnReset_PictureInVideoPos = imageButton(pnPictureInVideoPos, "btnReset_PictureInVideoPos", 16, 16);
    btnReset_PictureInVideoPos->move(x, ScaleByDpi(4));
    connect(btnReset_PictureInVideoPos, &TRdImageButton::OnClick, this,
            &PipScaleRows::btnReset_PictureInVideoPosClick);
    pnPictureInVideoPos->resize(btnReset_PictureInVideoPos->geometry().right() + 1, ScaleByDpi(24));

    chkKeepAspect_PictureInVideo = new QCheckBox(this);
    chkKeepAspect_PictureInVideo->setObjectName(QStringLiteral("chkKeepAspect_PictureInVideo"));
    chkKeepAspect_PictureInVideo->setFocusPolicy(Qt::NoFocus);
    chkKeepAspect_PictureInVideo->setStyleSheet(QStringLiteral("color:#C5C9D2;"));
    // The box shows the state; a click toggles it through the handler.
    connect(chkKeepAspect_PictureInVideo, &QCheckBox::clicked, this,
            [this] { chkKeepAspect_PictureInVideoClick(); });
    hide();
}

TRdImageButton* PipScaleRows::positionButton(bool y, bool up) const {
    return y ? (up ? btnVideoPosYValueUp : btnVideoPosYValueDown)
             : (up ? btnVideoPosXValueUp : btnVideoPosXValueDown);
}

void PipScaleRows::loadPictures() {
    m_scale->loadPictures();
    for (TRdImageButton* b : {btnVideoPosXValueUp, btnVideoPosYValueUp})
        loadValueButton(b, "btnSetValueUp");
    for (TRdImageButton* b : {btnVideoPosXValueDown, btnVideoPosYValueDown})
        loadValueButton(b, "btnSetValueDown");
    QPixmap normal, on, down;
    const int w = btnReset_PictureInVideoPos->width(), h = btnReset_PictureInVideoPos->height();
    LoadScaledPicture(normal, w, h, g_strImagesDir + QStringLiteral("btnReset_Normal.png"));
    LoadScaledPicture(on, w, h, g_strImagesDir + QStringLiteral("btnReset_On.png"));
    LoadScaledPicture(down, w, h, g_strImagesDir + QStringLiteral("btnReset_Down.png"));
    btnReset_PictureInVideoPos->SetPicNormal(normal);
    btnReset_PictureInVideoPos->SetPicMouseOn(on);
    btnReset_PictureInVideoPos->SetPicMouseDown(down);
}

bool PipScaleRows::forItem() const {
    // Every picture the panel edits can be scaled and moved: a picture over the video, and a
    // main-track clip, which then shows its background around it. Music has no picture.
    return m_session.item() && !m_session.musicItem() &&
           (m_session.editType() == 3 || m_session.rowType() == Material_TYPE_VIDEO);
}

bool PipScaleRows::active() const {
    return !m_filling && forItem();
}

double PipScaleRows::GetPictureInVideoScalePercent(const TImageVideo* item, const SLIDE_RECT& rect,
                                                   int nAngle) const {
    if (!item)
        return 100;
    // Measured on the picture as the scale slider sizes it (cut to its crop, turned), so that the
    // slider shows again the scale it gave.
    float bw = 0, bh = 0;
    TurnedBaseSize(float(item->OriginVideoWidth()), float(item->OriginVideoHeight()),
                   item->VideoEditInfo()->rcCrop, nAngle % 360, bw, bh);
    const QSizeF P = player();
    const float W = float(P.width()), H = float(P.height());
    // The rectangle is the unturned picture's; at a quarter turn the turned one is measured.
    return ScalePercentOf(QuarterTurnedRect(rect, nAngle, W, H), bw, bh, W, H);
}

QSizeF PipScaleRows::player() const {
    const QSize s = m_hooks.playerSize ? m_hooks.playerSize() : QSize();
    return QSizeF(std::max(0, s.width()), std::max(0, s.height()));
}

void PipScaleRows::baseSize(float& width, float& height) const {
    width = height = 0;
    const TImageVideo* item = m_session.item();
    if (!item)
        return;
    const TVideoEditInfo* e = item->VideoEditInfo();
    TurnedBaseSize(float(item->OriginVideoWidth()), float(item->OriginVideoHeight()), e->rcCrop, e->nAngle,
                   width, height);
}

int PipScaleRows::resetTarget() const {
    return m_session.editType() == 3 ? kHalfScale : memberInfo(Member::PictureInVideoScale).def;
}

void PipScaleRows::load() {
    TImageVideo* item = m_session.item();
    setVisible(forItem());
    if (!forItem())
        return;
    // Keep aspect belongs to the player's frame of a picture over the video.
    chkKeepAspect_PictureInVideo->setVisible(m_session.editType() == 3);
    ScopedFlag filling(m_filling);
    const TVideoEditInfo* e = item->VideoEditInfo();
    int scale = e->nScalePercent;
    // Stored without a scale, or a picture over the video: the scale its rectangle shows. Such a
    // picture is placed by its own size (a small one below half the frame), may take the place
    // of another picture of the same file or a new one for a new frame shape, and the record's
    // scale is only what the panel last set: the box says the scale it is drawn at.
    if (scale == 0 || m_session.editType() == 3)
        scale = std::clamp(int(RoundHalfAwayFromZero(
                               GetPictureInVideoScalePercent(item, item->rcMediaPos(), e->nAngle) * 100)),
                           m_scale->info().min, m_scale->info().max);
    m_session.setLoadedValue(Member::PictureInVideoScale, scale);
    m_scale->setPosition(scale);
    tbPictureInVideoScaleChange(scale); // the box and the reset button, also when unchanged
    chkKeepAspect_PictureInVideo->setChecked(e->bKeepAspect_PictureInVideo != 0);
    showPosition();
}

int PipScaleRows::layoutRows(int top) {
    if (isHidden())
        return top;
    lblPictureInVideoScaleTip->setText(m_hooks.text("lblPictureInVideoScaleTip"));
    lblPictureInVideoPosTip->setText(m_hooks.text("lblPictureInVideoPosTip"));
    chkKeepAspect_PictureInVideo->setText(m_hooks.text("lblKeepAspect"));
    SkinRowCheckBox(chkKeepAspect_PictureInVideo); // the skin's check pictures, "@2x" on dense screens
    for (QWidget* w : std::initializer_list<QWidget*>{lblPictureInVideoScaleTip, lblPictureInVideoPosTip,
                                                      chkKeepAspect_PictureInVideo})
        w->adjustSize();
    // The labels 38 px apart (label bottom to the next label), each row centred on its label.
    const int left = ScaleByDpi(30), controls = ScaleByDpi(110), gap = ScaleByDpi(38);
    int y = ScaleByDpi(8);
    auto row = [&](QLabel* label, QWidget* w) {
        label->move(left, y);
        w->move(controls, y + (label->height() - w->height()) / 2);
        y = std::max(label->geometry().bottom(), w->geometry().bottom()) + 1 + gap;
    };
    row(lblPictureInVideoScaleTip, m_scale);
    row(lblPictureInVideoPosTip, pnPictureInVideoPos);
    int h = y - gap + ScaleByDpi(10);
    if (chkKeepAspect_PictureInVideo->isVisibleTo(this)) {
        chkKeepAspect_PictureInVideo->move(controls, y - gap + ScaleByDpi(8));
        h = chkKeepAspect_PictureInVideo->geometry().bottom() + 1 + ScaleByDpi(10);
    }
    const int w = parentWidget() ? parentWidget()->width() : width();
    setGeometry(0, top, w, h);
    return top + h;
}

void PipScaleRows::tbPictureInVideoScaleChange(int p) {
    m_session.values()[Member::PictureInVideoScale] = p;
    m_scale->resetButton()->setVisible(RoundHalfAwayFromZero(p / 100.0) != resetTarget() / 100);
    if (!active())
        return;
    TImageVideo* item = m_session.item();
    float bw = 0, bh = 0;
    baseSize(bw, bh);
    const QSizeF P = player();
    const float W = float(P.width()), H = float(P.height());
    // The base size is the turned picture's: it is scaled as the picture is seen, and the engine,
    // the frame on the player and the keyframes take the rectangle it is drawn from unturned, so
    // that at 100 % a picture turned a quarter fills the player as it stands.
    const int angle = item->VideoEditInfo()->nAngle;
    const SLIDE_RECT seen = QuarterTurnedRect(item->rcMediaPos(), angle, W, H);
    setRect(QuarterTurnedRect(ScaledAboutCentre(seen, bw, bh, W, H, p), angle, W, H));
    showPosition();
}

void PipScaleRows::btnReset_PictureInVideoScaleClick() {
    const int target = resetTarget();
    if (m_scale->position() == target)
        tbPictureInVideoScaleChange(target);
    else
        m_scale->setPosition(target);
}

void PipScaleRows::btnReset_PictureInVideoPosClick() {
    if (!active())
        return;
    setRect(CentredInPlayer(m_session.item()->rcMediaPos()));
    showPosition();
}

void PipScaleRows::edPictureInVideoPosEnterInput(bool y) {
    QLineEdit* box = positionBox(y);
    if (!active() || box->text().isEmpty())
        return;
    // Text that is no number falls back to the last accepted value, then to 0.
    bool ok = false;
    double v = box->text().toDouble(&ok);
    if (!ok)
        v = box->toolTip().toDouble(&ok);
    if (!ok)
        v = 0;
    box->setText(pixelText(v));
    box->setToolTip(box->text());
    // The boxes hold the place of the picture as it is drawn; the item keeps the rectangle it is
    // drawn from, moved by as much, so that a typed place is where the picture then stands.
    const QSizeF P = player();
    const double size = y ? P.height() : P.width();
    if (!(size > 0))
        return;
    const SLIDE_RECT drawn = drawnRect();
    const double by = v / size - (y ? drawn.Top : drawn.Left);
    SLIDE_RECT rc = m_session.item()->rcMediaPos();
    OffsetSlideRect(rc, rc, y ? 0 : by, y ? by : 0);
    setRect(rc);
}

void PipScaleRows::stepPosition(bool y, int delta) {
    QLineEdit* box = positionBox(y);
    bool ok = false;
    const int v = ParseBoxInt(box->text(), &ok);
    box->setText(QString::number((ok ? v : 0) + delta));
    edPictureInVideoPosEnterInput(y);
}

void PipScaleRows::chkKeepAspect_PictureInVideoClick() {
    TImageVideo* item = m_session.item();
    const bool on = !m_session.values().keepAspectPictureInVideo;
    chkKeepAspect_PictureInVideo->setChecked(on);
    m_session.values().keepAspectPictureInVideo = on;
    if (!item)
        return;
    // The player's frame reads the state from the record while the panel is open: the record takes
    // it through the panel's live step.
    m_session.liveEdit();
    if (on && active())
        tbPictureInVideoScaleChange(m_scale->position()); // back to the picture's own aspect
    else if (tl::OverlayPort* o = tl::overlay(); o && o->IsPictureInVideoUpLayerVisible())
        o->ShowPictureInVideoUpLayer(item, g_nSeekTime);
}

void PipScaleRows::PictureEditedOnPlayer() {
    TImageVideo* item = m_session.item();
    if (!forItem())
        return;
    const int scale = std::clamp(
        int(RoundHalfAwayFromZero(
            GetPictureInVideoScalePercent(item, item->rcMediaPos(), item->VideoEditInfo()->nAngle) * 100)),
        m_scale->info().min, m_scale->info().max);
    {
        ScopedFlag filling(m_filling);
        m_scale->setPosition(scale);
    }
    m_session.values()[Member::PictureInVideoScale] = scale;
    showPosition();
}

void PipScaleRows::PlayerResized() {
    if (active())
        showPosition();
}

void PipScaleRows::Turned() {
    if (!active())
        return;
    // A clip of the main track is fitted to the frame: it keeps its scale, and the turned picture
    // is sized anew (at 100 % a quarter-turned clip fills the frame as it now stands). A picture
    // over the video, and a clip turned by the player's handle to any angle, keeps its rectangle;
    // the box then says the scale the turned picture has.
    if (m_session.editType() != 3 && m_session.rowType() == Material_TYPE_VIDEO &&
        m_session.item()->VideoEditInfo()->nAngle % 90 == 0)
        tbPictureInVideoScaleChange(m_scale->position());
    else
        PictureEditedOnPlayer();
}

void PipScaleRows::resetPage() {
    if (!forItem())
        return;
    if (m_session.editType() == 3 && !m_session.values().keepAspectPictureInVideo)
        chkKeepAspect_PictureInVideoClick();
    tl::CompositionPort* composition = tl::composition();
    if (!active() || !composition) {
        btnReset_PictureInVideoScaleClick();
        btnReset_PictureInVideoPosClick();
        return;
    }
    // The picture's own place, worked out in the frame's terms: a rectangle made from the player's
    // size in whole pixels would leave the picture a little narrower or shorter than the frame.
    const int target = resetTarget();
    {
        ScopedFlag filling(m_filling);
        m_scale->setPosition(target);
        tbPictureInVideoScaleChange(target); // the box and the reset button; nothing moves yet
    }
    m_session.values()[Member::PictureInVideoScale] = target;
    setRect(composition->GetAutoMaterialPos(m_session.item()));
    // A picture over the video then takes the scale's reset, half its full fit about the centre:
    // its own place is its own size, below half for a small picture, and the box says 50 %.
    if (m_session.editType() == 3)
        tbPictureInVideoScaleChange(target);
    showPosition();
}

void PipScaleRows::setRect(const SLIDE_RECT& rc) {
    TImageVideo* item = m_session.item();
    m_session.SetPictureRect(rc); // keyframe rectangles derive from it and follow
    WriteLog(QStringLiteral("----ShowPictureInVideoUpLayer rcMediaPos:%1 ,%2 ,%3 ,%4")
                 .arg(rc.Left)
                 .arg(rc.Top)
                 .arg(rc.Right)
                 .arg(rc.Bottom));
    if (tl::OverlayPort* o = tl::overlay(); o && o->IsPictureInVideoUpLayerVisible())
        o->ShowPictureInVideoUpLayer(item, g_nSeekTime);
}

SLIDE_RECT PipScaleRows::drawnRect() const {
    TImageVideo* item = m_session.item();
    // The rectangle at the play-head, keyframes included, and the turn at that time: a turned
    // picture covers another rectangle than the one it is drawn from (at a quarter turn its width
    // and height exchanged), and its place is where it is seen.
    int angle = item->VideoEditInfo()->nAngle;
    SLIDE_RECT rc = item->rcMediaPos();
    item->GetAngleAndRectBySeekTime(angle, rc, nullptr, nullptr, nullptr, g_nSeekTime);
    const QSizeF P = player();
    return TurnedBounds(rc, angle, float(P.width()), float(P.height()));
}

void PipScaleRows::showPosition() {
    if (!m_session.item())
        return;
    const SLIDE_RECT rc = drawnRect();
    const QSizeF P = player();
    ScopedFlag filling(m_filling);
    for (auto [box, v] : {std::pair{edPictureInVideoPos_X, P.width() * rc.Left},
                          std::pair{edPictureInVideoPos_Y, P.height() * rc.Top}}) {
        box->setText(pixelText(v));
        box->setToolTip(box->text());
    }
}

bool PipScaleRows::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || (box != edPictureInVideoPos_X && box != edPictureInVideoPos_Y))
        return QWidget::eventFilter(watched, event);
    const bool y = box == edPictureInVideoPos_Y;
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const QChar c = BoxKeyChar(key->key(), key->text());
        if (c.isNull())
            return false;
        switch (BoxKeyVerdict(memberInfo(Member::PictureInVideoPos), box->text(), c)) {
        case KeyVerdict::Accept:
            return false;
        case KeyVerdict::Commit:
            edPictureInVideoPosEnterInput(y);
            return true;
        case KeyVerdict::Refuse:
            QApplication::beep();
            return true;
        }
        return true;
    }
    case QEvent::FocusIn:
        UpdateEditExit(box, box->toolTip()); // a blank box shows the kept value
        return false;
    case QEvent::FocusOut:
        edPictureInVideoPosEnterInput(y);
        UpdateEditExit(box, box->toolTip());
        return false;
    default:
        return false;
    }
}

} // namespace ce
