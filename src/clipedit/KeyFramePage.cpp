/*
 * Runs the keyframe tab: buttons to add, delete and step between keyframes, three slider rows and
 * the X/Y boxes. A changed control edits the selected keyframe, or adds one at the play position
 * when none is selected. Edits are made on a copy of the item's keyframes, which the session then
 * takes over. The other way, SendkeyFrameCode puts the selected keyframe's values into the
 * controls while m_filling is set, so that filling is not taken for an edit. The selection itself
 * lives in the item, not in the page.
 */
#include "clipedit/KeyFramePage.h"

#include "clipedit/ClipEditSession.h"
#include "clipedit/PageParts.h"
#include "clipedit/ScopedFlag.h"
#include "clipedit/SliderRow.h"
#include "core/DpiScale.h"
#include "timeline/ImageVideo.h"
#include "timeline/KeyFrameMarks.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/RdImageButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace ce {
namespace {

TRdImageButton* makeButton(QWidget* parent, const char* name, int size) {
    auto* b = new TRdImageButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->SetStretch(true);
    b->resize(ScaleByDpi(size), ScaleByDpi(size));
    return b;
}

// The place of the item's selected keyframe in its list; -1 when none is selected.
int selectedIndex(const TImageVideo* it) {
    // Also -1 when the pointer is set but not found in the list.
    return it && it->m_PkeyMainData ? it->m_KeyMainDataList.indexOf(it->m_PkeyMainData) : -1;
}

// A playing preview stops before a keyframe changes.
void pausePreview() {
    if (tl::TransportPort* transport = tl::transport(); transport && transport->IsPreviewPlaying())
        transport->PauseMaterial(false, false);
}

// A position box's number: its text, else its last accepted value (the hint), else 0.
double positionBoxValue(const QLineEdit* box) {
    // An empty box or a lone "-" passes the validator but is no number. With "-" in the box and 12
    // as the hint, the result is 12.
    bool ok = false;
    const double value = box->text().toDouble(&ok);
    if (ok)
        return value;
    const double hint = box->toolTip().toDouble(&ok);
    return ok ? hint : 0;
}

} // namespace

KeyFramePage::KeyFramePage(QWidget* parent, ClipEditSession& session, Hooks hooks)
    : QWidget(parent), m_session(session), m_hooks(std::move(hooks)) {
    initPage(this, "pnEdit_Video_TabKeyFrame");
    btnKeyFrame_Left = makeButton(this, "btnKeyFrame_Left", 24);
    btnKeyFrame_Add = makeButton(this, "btnKeyFrame_Add", 24);
    btnKeyFrame_Del = makeButton(this, "btnKeyFrame_Del", 24);
    btnKeyFrame_Right = makeButton(this, "btnKeyFrame_Right", 24);
    // Add and Delete share one place, and KeyFrameIsDown shows one of them at a time.
    btnKeyFrame_Del->hide();
    // Add does nothing while a keyframe is selected. KeyFrameSource::None means that no control
    // supplies a value for the new one.
    connect(btnKeyFrame_Add, &TRdImageButton::OnClick, this, [this] {
        if (TImageVideo* it = item(); it && !it->m_PkeyMainData)
            AddKeyFrameItemToLineTime(KeyFrameSource::None, 0);
    });
    connect(btnKeyFrame_Del, &TRdImageButton::OnClick, this, &KeyFramePage::btnKeyFrame_DelClick);
    connect(btnKeyFrame_Left, &TRdImageButton::OnClick, this, [this] { btnKeyFrame_LeftClick(true); });
    connect(btnKeyFrame_Right, &TRdImageButton::OnClick, this, [this] { btnKeyFrame_LeftClick(false); });

    lblRotate = pageTip(this, "lblRotate", "#C5C9D2");
    lblTrans = pageTip(this, "lblTrans", "#C5C9D2");
    lblKeyScale = pageTip(this, "lblKeyScale", "#C5C9D2");
    lblLocation = pageTip(this, "lblLocation", "#C5C9D2");
    m_rotate = new SliderRow(Member::KeyFrameRotation, this);
    m_trans = new SliderRow(Member::KeyFrameOpacity, this);
    m_scale = new SliderRow(Member::KeyFrameScale, this);
    const std::pair<SliderRow*, KeyFrameSource> rows[] = {{m_rotate, KeyFrameSource::Rotation},
                                                          {m_trans, KeyFrameSource::Opacity},
                                                          {m_scale, KeyFrameSource::Scale}};
    // The source is copied into the lambda, because the loop variable is gone when the signal
    // arrives.
    for (const auto& [r, source] : rows)
        connect(r, &SliderRow::applied, this, [this, s = source](int p) { valueChanged(s, p); });

    pnEditVideo_KeyFrameLocal = new QWidget(this);
    pnEditVideo_KeyFrameLocal->setObjectName(QStringLiteral("pnEditVideo_KeyFrameLocal"));
    auto box = [this](const char* name, const char* caption) {
        auto* cap = new QLabel(QString::fromLatin1(caption), pnEditVideo_KeyFrameLocal);
        cap->setStyleSheet(QStringLiteral("color:#C5C9D2;"));
        auto* e = new QLineEdit(pnEditVideo_KeyFrameLocal);
        e->setObjectName(QString::fromLatin1(name));
        e->setText(QStringLiteral("0"));
        // The tool tip doubles as the last accepted value, which positionBoxValue falls back on,
        // so it has to change together with the text.
        e->setToolTip(QStringLiteral("0"));
        e->setStyleSheet(QStringLiteral("QLineEdit{background:#2B2B2B;color:#FFFFFF;border:none;}"));
        // Digits and a leading "-" only.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), e));
        e->resize(ScaleByDpi(60), ScaleByDpi(24));
        return std::pair{cap, e};
    };
    auto [capX, x] = box("edtKeyFrameVideoX", "X");
    auto [capY, y] = box("edtKeyFrameVideoY", "Y");
    edtKeyFrameVideoX = x;
    edtKeyFrameVideoY = y;
    // Each box has its ±1 px buttons stacked at its right.
    auto steps = [this](QLineEdit* e, const char* up, const char* down, bool isY) {
        auto* u = new TRdImageButton(pnEditVideo_KeyFrameLocal);
        auto* d = new TRdImageButton(pnEditVideo_KeyFrameLocal);
        u->setObjectName(QString::fromLatin1(up));
        d->setObjectName(QString::fromLatin1(down));
        for (TRdImageButton* b : {u, d}) {
            b->SetStretch(true);
            b->resize(ScaleByDpi(14), ScaleByDpi(10));
        }
        // QRect::right() is x + width - 1, hence the + 1. At scale 1 the X box covers 35 to 94, so
        // its buttons start at 99.
        u->move(e->geometry().right() + 1 + ScaleByDpi(4), ScaleByDpi(2));
        d->move(u->x(), u->geometry().bottom() + 1);
        connect(u, &TRdImageButton::OnClick, this, [this, isY] { positionStep(isY, 1); });
        connect(d, &TRdImageButton::OnClick, this, [this, isY] { positionStep(isY, -1); });
        return std::pair{u, d};
    };
    // Placed from left to right, each control from the one before it, so a box must be moved
    // before its step buttons are made. At scale 1 the Y box starts at 156, the reset button at
    // 249, and the panel is 265 wide.
    capX->move(ScaleByDpi(15), ScaleByDpi(4));
    x->move(ScaleByDpi(35), 0);
    std::tie(btnPosXValueUp, btnPosXValueDown) = steps(x, "btnPosXValueUp", "btnPosXValueDown", false);
    capY->move(btnPosXValueUp->geometry().right() + ScaleByDpi(24), ScaleByDpi(4));
    y->move(capY->x() + ScaleByDpi(20), 0);
    std::tie(btnPosYValueUp, btnPosYValueDown) = steps(y, "btnPosYValueUp", "btnPosYValueDown", true);
    btnLocalReset = makeButton(pnEditVideo_KeyFrameLocal, "btnLocalReset", 16);
    btnLocalReset->move(btnPosYValueUp->geometry().right() + ScaleByDpi(16), ScaleByDpi(4));
    pnEditVideo_KeyFrameLocal->resize(btnLocalReset->geometry().right() + 1, ScaleByDpi(24));
    // editingFinished comes on Enter and also when the box loses the focus.
    connect(x, &QLineEdit::editingFinished, this, [this] { positionEntered(false); });
    connect(y, &QLineEdit::editingFinished, this, [this] { positionEntered(true); });
    connect(btnLocalReset, &TRdImageButton::OnClick, this, &KeyFramePage::btnLocalResetClick);
    // Must stay last: it touches the rows, boxes and buttons made above.
    KeyFrameViewManage();
}

// Gives null for a member that has no row on this page.
SliderRow* KeyFramePage::row(Member m) const {
    return m == Member::KeyFrameRotation  ? m_rotate
           : m == Member::KeyFrameOpacity ? m_trans
           : m == Member::KeyFrameScale   ? m_scale
                                          : nullptr;
}

// Searches by object name at any depth, so the step and reset buttons inside the position panel
// are found too. Null for an unknown name.
TRdImageButton* KeyFramePage::button(const char* name) const {
    return findChild<TRdImageButton*>(QString::fromLatin1(name));
}

TImageVideo* KeyFramePage::item() const {
    return m_session.item();
}

// Falls back to 960 x 540 when there is no hook or the size is empty, so the keyframe conversions
// always get a positive size.
QSize KeyFramePage::player() const {
    const QSize s = m_hooks.playerSize ? m_hooks.playerSize() : QSize();
    return s.isValid() && !s.isEmpty() ? s : QSize(960, 540);
}

// Works in two passes: the first sets the captions and finds the widest, the second places the
// rows below each other with their controls in one column. Captions are fetched anew on each call,
// so calling it again also updates their texts.
void KeyFramePage::InitKeyFrameUIPosition(int width) {
    btnKeyFrame_Left->move(ScaleByDpi(60), ScaleByDpi(29));
    btnKeyFrame_Add->move(btnKeyFrame_Left->geometry().right() + 1 + ScaleByDpi(10), btnKeyFrame_Left->y());
    btnKeyFrame_Del->move(btnKeyFrame_Add->pos());
    btnKeyFrame_Right->move(btnKeyFrame_Add->geometry().right() + 1 + ScaleByDpi(10), btnKeyFrame_Left->y());
    int top = btnKeyFrame_Left->geometry().bottom() + 1 + ScaleByDpi(38);
    auto text = [this](const char* key) {
        return m_hooks.text ? m_hooks.text(key) : QString::fromLatin1(key);
    };
    const std::pair<QLabel*, QWidget*> rows[] = {{lblRotate, m_rotate},
                                                 {lblTrans, m_trans},
                                                 {lblKeyScale, m_scale},
                                                 {lblLocation, pnEditVideo_KeyFrameLocal}};
    // The controls start at 93 px, or further right when a caption needs more room (a
    // translation longer than the design's): no caption is ever covered.
    int controls = ScaleByDpi(93);
    for (const auto& [tip, control] : rows) {
        tip->setText(text(tip->objectName().toLatin1().constData()));
        tip->setToolTip(QString());
        tip->adjustSize();
        // The width is valid only after adjustSize. At scale 1 a caption 70 wide moves the column
        // from 93 to 110.
        controls = std::max(controls, ScaleByDpi(30) + tip->width() + ScaleByDpi(10));
    }
    for (const auto& [tip, control] : rows) {
        tip->move(ScaleByDpi(30), top);
        // Centres the control on its caption. A taller control starts above it: with heights 24
        // and 16 the offset is -4.
        control->move(controls, top + (tip->height() - control->height()) / 2);
        top = tip->geometry().bottom() + 1 + ScaleByDpi(38);
    }
    resize(width, pnEditVideo_KeyFrameLocal->geometry().bottom() + 1 + 10);
}

// The change is applied to a copy, so the item's own list stays as it is until the session accepts
// the edit. Returns false when nothing is selected or the session refuses. Callers that want a
// keyframe made instead must check the selection first, as valueChanged does.
bool KeyFramePage::editSelected(const std::function<void(KEYFRAME_DATA&)>& change) {
    const TImageVideo* it = item();
    const int index = selectedIndex(it);
    if (index < 0)
        return false;
    std::vector<KEYFRAME_DATA> frames = it->KeyFramesCopy();
    change(frames[size_t(index)]);
    if (!m_session.editKeyFrames(frames, index))
        return false;
    // The player's frame around the picture takes the keyframe's new size, place and angle.
    if (tl::OverlayPort* o = tl::overlay(); o && o->IsPictureInVideoUpLayerVisible())
        o->ShowPictureInVideoUpLayer(item(), g_nSeekTime);
    return true;
}

void KeyFramePage::KeyFrameIsDown(bool bState) {
    btnKeyFrame_Del->setVisible(bState);
    btnKeyFrame_Add->setVisible(!bState);
    QWidget* shown = bState ? btnKeyFrame_Del : btnKeyFrame_Add;
    // The right arrow is placed from the button now visible, since Add and Delete take turns in
    // the same spot.
    btnKeyFrame_Right->move(shown->geometry().right() + 1 + ScaleByDpi(10), btnKeyFrame_Right->y());
    // The tool bar's pair follows the tab's.
    if (QWidget* add = window()->findChild<QWidget*>(QStringLiteral("btnKeyFrame")))
        add->setVisible(!bState);
    if (QWidget* del = window()->findChild<QWidget*>(QStringLiteral("btn_DelKeyFrame")))
        del->setVisible(bState);
}

// Enables the value controls once the item has a keyframe; Add needs just an item, as it makes the
// first one. The arrows are only switched off here. Switching them on depends on the time and is
// left to SetKeyFrameBtnState.
void KeyFramePage::KeyFrameViewManage() {
    TImageVideo* it = item();
    const bool on = it && it->KeyFrameItemNum() > 0;
    for (SliderRow* r : {m_rotate, m_trans, m_scale})
        r->SetRowEnabled(on);
    edtKeyFrameVideoX->setEnabled(on);
    edtKeyFrameVideoY->setEnabled(on);
    for (TRdImageButton* b : {btnPosXValueUp, btnPosXValueDown, btnPosYValueUp, btnPosYValueDown})
        b->SetEnabled(on);
    btnLocalReset->SetEnabled(on);
    btnKeyFrame_Add->SetEnabled(it != nullptr);
    if (!on) {
        KeyFrameIsDown(false);
        btnKeyFrame_Left->SetEnabled(false);
        btnKeyFrame_Right->SetEnabled(false);
    }
}

void KeyFramePage::SendkeyFrameCode(bool bIsReset) {
    // Keeps valueChanged and positionEntered from acting on signals raised by the setters below.
    // Without it, showing a keyframe could write rounded values back or add a new keyframe.
    ScopedFlag filling(m_filling);
    TImageVideo* it = item();
    // A null keyframe, for a reset or when none is selected, has KeyFrameTabValuesOf supply the
    // values to show.
    const KEYFRAME_DATA* k = !bIsReset && it ? it->m_PkeyMainData : nullptr;
    const KeyFrameTabValues v = KeyFrameTabValuesOf(k, player());
    m_trans->setPosition(v.transparency);
    m_rotate->setPosition(v.rotation);
    m_scale->setPosition(v.scale);
    for (auto [box, value] : {std::pair{edtKeyFrameVideoX, v.x}, std::pair{edtKeyFrameVideoY, v.y}}) {
        // The boxes show whole pixels; the keyframe keeps its own fraction.
        box->setText(QString::number(value, 'f', 0));
        box->setToolTip(box->text());
    }
}

void KeyFramePage::fill() {
    TImageVideo* it = item();
    KeyFrameViewManage();
    if (it && it->KeyFrameItemNum() > 0 && it->m_PkeyMainData) {
        KeyFrameIsDown(true);
        SendkeyFrameCode(false);
    } else {
        SendkeyFrameCode(true);
    }
}

bool KeyFramePage::KeyFrameSelected() const {
    const TImageVideo* it = item();
    // Both the item's selected number and its keyframe pointer must be set.
    return it && it->KeyFrameItemNum() > 0 && it->m_DownKeyFrameNum >= 0 && it->m_PkeyMainData;
}

// The controls go to their reset values even when no keyframe was selected and thus none was
// changed.
void KeyFramePage::ResetCurrentKeyFrame() {
    editSelected([](KEYFRAME_DATA& k) {
        k.KeyFrameScale = 10000;
        k.fKeyFrameLeft = k.fKeyFrameTop = 0;
        k.FrameParam.angle = 0;
        k.FrameParam.alpha = 1;
    });
    SendkeyFrameCode(true);
}

// Adds a keyframe at the play position, optionally carrying the value of the control that asked
// for it. The preview is paused first, so the play position read below no longer runs on. If the
// session refuses the new list, the controls stay as they are.
void KeyFramePage::AddKeyFrameItemToLineTime(KeyFrameSource source, int value) {
    TImageVideo* it = item();
    if (!it)
        return;
    pausePreview();
    // Keyframe times count from the item's start and are held within its length. With start 5000,
    // duration 3000 and play position 9000, the difference 4000 becomes 3000. The duration must
    // not be negative, because clamp needs ordered bounds.
    const int64_t t =
        std::clamp<int64_t>(g_nSeekTime - it->VideoItemInfo().nStartTimeLine, 0, it->Duration());
    // The speed position is in tenths: 15 means 1.5.
    const double speed = m_session.values()[Member::Speed] / 10.0;
    auto k = NewKeyFrame(t, speed, it->rcMediaPos(), source, value, player());
    // A missing or non-positive time ratio counts as 1.
    k->KeyFrameToLeft =
        tl::GetLeftToKeyFrame(t, it->TimeRatio() && *it->TimeRatio() > 0 ? *it->TimeRatio() : 1.0);
    std::vector<KEYFRAME_DATA> frames = it->KeyFramesCopy();
    const int index = AddKeyFrame(frames, *k);
    if (!m_session.editKeyFrames(frames, index))
        return;
    // The session must have selected the new keyframe by now, because this reads the item's
    // selection. SetKeyFrameBtnState runs last, so its choice of arrows and of Add or Delete
    // stands.
    SendkeyFrameCode(false);
    KeyFrameIsDown(true);
    KeyFrameViewManage();
    SetKeyFrameBtnState(t);
}

void KeyFramePage::btnKeyFrame_DelClick() {
    TImageVideo* it = item();
    const int index = it ? it->m_DownKeyFrameNum : -1;
    // Without an item the index is -1, so the test ends before the pointer is used.
    if (index < 0 || index >= it->KeyFrameItemNum())
        return;
    pausePreview();
    std::vector<KEYFRAME_DATA> frames = it->KeyFramesCopy();
    frames.erase(frames.begin() + index);
    // After the erase, index equals the new size only if the last keyframe was removed. Deleting
    // index 2 of three leaves two, and frames[1] loses its arrow. Deleting the only keyframe
    // leaves none to change.
    if (index == int(frames.size()) && index > 0)
        frames[size_t(index) - 1].bIsHaveArrow = 0; // the new last one points nowhere
    // -1 leaves no keyframe selected, which matches the switch back to Add below.
    if (!m_session.editKeyFrames(frames, -1))
        return;
    KeyFrameIsDown(false);
    KeyFrameViewManage();
    SendkeyFrameCode(true);
}

// Moves to the previous keyframe, or to the next when bPrevious is false, and takes the play
// position along.
void KeyFramePage::btnKeyFrame_LeftClick(bool bPrevious) {
    TImageVideo* it = item();
    if (!it)
        return;
    pausePreview();
    // The time counts from the item's start, and a negative one means there is nowhere to jump.
    // The item also has to select the keyframe here, since SendkeyFrameCode shows the item's
    // selection.
    const int64_t t = it->JumpToKeyFrameBtn(bPrevious);
    if (t < 0)
        return;
    g_nSeekTime = it->VideoItemInfo().nStartTimeLine + t;
    if (tl::TransportPort* transport = tl::transport())
        transport->SetbtnPlaySlipPos(g_nSeekTime);
    SendkeyFrameCode(false);
    KeyFrameIsDown(true);
    it->ReDraw();
    SetKeyFrameBtnState(t);
}

// Makes the selection follow the time: a keyframe found at t is selected and shown, otherwise the
// current one is released. t counts from the item's start, so with start 5000 and play position
// 7000 callers pass 2000.
void KeyFramePage::SetKeyFrameBtnState(int64_t t) {
    // Both arrows go off first, so the early return leaves them disabled.
    btnKeyFrame_Left->SetEnabled(false);
    btnKeyFrame_Right->SetEnabled(false);
    TImageVideo* it = item();
    if (!it || it->KeyFrameItemNum() == 0)
        return;
    const KeyFrameSelection s = SelectKeyFrameByTime(it->m_KeyMainDataList, t);
    btnKeyFrame_Left->SetEnabled(s.left);
    btnKeyFrame_Right->SetEnabled(s.right);
    if (s.index >= 0) {
        it->SelectedFrameKey(s.index);
        SendkeyFrameCode(false);
    } else if (it->m_DownKeyFrameNum >= 0) {
        it->UnSelectedFrameKey();
    }
    KeyFrameIsDown(s.index >= 0);
}

// Changes coming from a fill are dropped. With a keyframe selected its value is rewritten,
// otherwise the slider movement itself creates a keyframe with that value.
void KeyFramePage::valueChanged(KeyFrameSource source, int value) {
    TImageVideo* it = item();
    if (m_filling || !it)
        return;
    const QSize shown = player();
    if (selectedIndex(it) >= 0)
        editSelected([&](KEYFRAME_DATA& k) { WriteKeyFrameValue(k, source, value, shown); });
    else
        AddKeyFrameItemToLineTime(source, value);
}

void KeyFramePage::positionEntered(bool y) {
    QLineEdit* box = y ? edtKeyFrameVideoY : edtKeyFrameVideoX;
    // An empty box is left alone instead of being committed as its hint.
    if (m_filling || !item() || box->text().isEmpty())
        return;
    const double value = positionBoxValue(box);
    // Rewriting the text normalizes it, so "007" becomes "7", and the hint takes over the accepted
    // number.
    box->setText(QString::number(value, 'f', 0));
    box->setToolTip(box->text());
    box->setCursorPosition(box->text().size());
    const KeyFrameSource source = y ? KeyFrameSource::PosY : KeyFrameSource::PosX;
    const QSize shown = player();
    if (selectedIndex(item()) >= 0)
        editSelected([&](KEYFRAME_DATA& k) { WriteKeyFrameValue(k, source, value, shown); });
    else
        AddKeyFrameItemToLineTime(source, int(value));
}

void KeyFramePage::positionStep(bool y, int delta) {
    QLineEdit* box = y ? edtKeyFrameVideoY : edtKeyFrameVideoX;
    if (m_filling || !item())
        return;
    // The box's number moved by one pixel, then committed as Enter commits it.
    box->setText(QString::number(std::lround(positionBoxValue(box)) + delta));
    // setText does not raise editingFinished, so the commit has to be called directly.
    positionEntered(y);
}

// Covers the slider rows and the four step buttons; the arrow, Add, Delete and reset buttons are
// not touched here.
void KeyFramePage::loadPictures() {
    for (SliderRow* r : {m_rotate, m_trans, m_scale})
        r->loadPictures();
    LoadValueButtonPictures(btnPosXValueUp, true);
    LoadValueButtonPictures(btnPosYValueUp, true);
    LoadValueButtonPictures(btnPosXValueDown, false);
    LoadValueButtonPictures(btnPosYValueDown, false);
}

// Unlike typing a position, this never adds a keyframe: with none selected, or when the session
// refuses, the boxes keep their numbers.
void KeyFramePage::btnLocalResetClick() {
    if (m_filling || !editSelected([](KEYFRAME_DATA& k) { k.fKeyFrameLeft = k.fKeyFrameTop = 0; }))
        return;
    ScopedFlag filling(m_filling);
    for (QLineEdit* box : {edtKeyFrameVideoX, edtKeyFrameVideoY}) {
        box->setText(QStringLiteral("0"));
        box->setToolTip(QStringLiteral("0"));
    }
}

} // namespace ce
