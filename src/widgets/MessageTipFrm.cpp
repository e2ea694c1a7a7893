/*
 * Builds the skinned message box, fits it to its text and type, and turns a click into a result
 * code. FormCreate makes the controls once, at construction; SetCaption, SetType and
 * SetShowIconAndClose then adjust them before the box is shown. The type is kept in FnType and
 * looked up again at the click, where finish stores the matching code in m_nRet and closes the
 * box. ShowMessageTip waits for that code, while ShowNoticeTip returns at once and leaves the box
 * to delete itself.
 */
#include "widgets/MessageTipFrm.h"

#include "core/ColorConvert.h"
#include "core/DpiScale.h"
#include "core/UIStructAndFunction.h"
#include "widgets/DialogKeys.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"
#include "widgets/ShadowFrm.h"
#include "widgets/SkinButtonSet.h"
#include "widgets/TextMeasure.h"
#include "widgets/WindowPlacement.h"
#include "widgets/WrappedLabel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <cmath>

// Points at the shadow of the box created last and does not own it: each box deletes its own
// shadow.
TfrmShadow* g_frmMessageTipShadow = nullptr;

namespace {
int s(int n) {
    return ScaleSize(n);
}

// A background of -1 leaves the fill as it is. A child widget paints its Window colour only with
// autoFillBackground on, so the two are set together.
void setColors(QWidget* w, TColor text, int background = -1) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ColorRefToQColor(text));
    if (background >= 0) {
        p.setColor(QPalette::Window, ColorRefToQColor(TColor(background)));
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

} // namespace

TfrmMessageTip::TfrmMessageTip(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    FormCreate();
}

// The global is cleared before the delete so that it can't dangle, and only while it still names
// this box's shadow: a box created later has put its own there.
TfrmMessageTip::~TfrmMessageTip() {
    if (g_frmMessageTipShadow == m_shadow)
        g_frmMessageTipShadow = nullptr;
    delete m_shadow;
}

void TfrmMessageTip::FormCreate() {
    const QString section = QStringLiteral("frmMessageTip");
    FnType = MSGTIP_TYPE_YESNOCANCEL;
    // Stays the answer when the box is closed by something other than its buttons.
    m_nRet = kDlgCancel;
    setModal(true);
    resize(s(400), s(180));
    setColors(this, 0x222222, 0xFFFFFF);

    // Created first, so the controls made after it stack above it.
    imgBK = new QLabel(this);
    imgBK->setGeometry(rect());
    imgBK->installEventFilter(this);

    panelTitle = new QWidget(this);
    panelTitle->setGeometry(0, 0, s(400), s(30));
    setColors(panelTitle, 2236962, 16052461);

    lblTitle = new QLabel(panelTitle);
    lblTitle->setFont(YaHeiFont(s(16), true));
    setColors(lblTitle, 2236962);
    lblTitle->move(s(32), s(4));
    lblTitle->setText(QGuiApplication::applicationDisplayName());
    // The logo is centred on the title's height further down, so the title needs its size first.
    lblTitle->adjustSize();

    imgLogo = new QLabel(panelTitle);
    imgLogo->setScaledContents(true);
    imgLogo->setGeometry(s(8), s(6), s(26), s(26));
    // Logo80.png is tried only at high density; when it is not tried or does not load, the skin's
    // icon takes its place.
    QPixmap logo;
    if (!(UseHighDensityPictures() && LoadScaledPicture(logo, imgLogo->width(), imgLogo->height(),
                                                        g_strImagesDir + QStringLiteral("Logo80.png"))))
        logo = QPixmap::fromImage(SkinImage(QStringLiteral("StartGuide/logo/logo_ico.png")));
    imgLogo->setPixmap(logo);
    imgLogo->move(imgLogo->x(), lblTitle->y() + (lblTitle->height() - imgLogo->height()) / 2);

    btnFrmClose = new TRdImageButton(panelTitle);
    btnFrmClose->setGeometry(s(374), s(6), s(14), s(14));
    btnFrmClose->SetStretch(true);
    btnFrmClose->setToolTip(FormText(section, QStringLiteral("btnFrmClose_Hint")));
    btnFrmClose->hide();
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &TfrmMessageTip::btnFrmCloseClick);

    // The message keeps a margin from the box's edges: a long one (an import's account of its
    // cues) wraps there instead of running to the edges.
    lblInfo = new TWrappedLabel(this);
    lblInfo->setGeometry(s(24), s(64), s(352), s(46));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    lblInfo->setFont(YaHeiFont(s(16)));
    setColors(lblInfo, 2236962);

    lblTipInfo = new QLabel(this);
    lblTipInfo->setAlignment(Qt::AlignCenter);
    lblTipInfo->setWordWrap(true);
    lblTipInfo->hide();

    imgInformation = new QLabel(this);
    imgInformation->setScaledContents(true);
    imgInformation->resize(s(50), s(50));
    imgInformation->move((width() - imgInformation->width()) / 2, 0);
    imgInformation->setPixmap(
        FittedSkinPicture(QStringLiteral("icon_Information.png"), imgInformation->size()));
    imgInformation->hide();

    auto makeButton = [this](QRect r, const QString& key, const QString& set) {
        auto* b = new TRdImageButton(this);
        b->setGeometry(r);
        b->SetStretch(true);
        LoadSkinButtonSet(b, set, true);
        b->SetCaption(FormText(QStringLiteral("frmMessageTip"), key));
        return b;
    };
    btnYes =
        makeButton(QRect(s(94), s(116), s(102), s(32)), QStringLiteral("btnYes"), QStringLiteral("btnOK"));
    btnNo = makeButton(QRect(s(230), s(116), s(100), s(30)), QStringLiteral("btnNo"),
                       QStringLiteral("btnCancel"));
    btnCancel = makeButton(QRect(s(366), s(116), s(100), s(36)), QStringLiteral("btnCancel"),
                           QStringLiteral("btnCancel"));
    connect(btnYes, &TRdImageButton::OnClick, this, &TfrmMessageTip::btnYesClick);
    connect(btnNo, &TRdImageButton::OnClick, this, &TfrmMessageTip::btnNoClick);
    connect(btnCancel, &TRdImageButton::OnClick, this, &TfrmMessageTip::btnCancelClick);

    m_shadow = new TfrmShadow(this);
    g_frmMessageTipShadow = m_shadow;

    // Return answers with the first button (OK, Yes); Escape as the close box does, or as Cancel
    // where the box shows no close box.
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnYes), [this] {
        // isHidden tells whether the button itself was hidden, whatever the state of the box
        // around it. With both buttons hidden the handler does nothing.
        if (!btnFrmClose->isHidden())
            btnFrmCloseClick();
        else if (!btnCancel->isHidden())
            btnCancelClick();
    });
}

// An empty title keeps the application's name from FormCreate. Without a tip the box grows to the
// text; with one, the message moves to a lower place of half the height and the tip goes under it.
// The halving starts from the label's current height, so a second call with a tip would halve it
// again.
void TfrmMessageTip::SetCaption(const QString& info, const QString& title, const QString& tip) {
    lblInfo->setText(info);
    if (!title.isEmpty()) {
        lblTitle->setText(title);
        lblTitle->adjustSize();
    }
    if (tip.isEmpty()) {
        fitInfo();
        return;
    }
    lblTipInfo->setText(tip);
    setColors(lblTipInfo, 0x4D4D4D);
    lblTipInfo->setFont(YaHeiFont(ScaleByDpi(13)));
    lblTipInfo->adjustSize();
    lblTipInfo->resize(width() - ScaleByDpi(10), lblTipInfo->height() * 2);
    lblInfo->setGeometry(lblInfo->x(), ScaleByDpi(140), lblInfo->width(), lblInfo->height() / 2);
    lblTipInfo->move((width() - lblTipInfo->width()) / 2,
                     lblInfo->y() + lblInfo->height() + int(RoundHalfToEven(2 * g_fDPI)));
    lblTipInfo->show();
}

void TfrmMessageTip::fitInfo() {
    // The text's place holds two lines; a longer text makes the box taller, the buttons below it.
    const int need = lblInfo->heightForWidth(lblInfo->width());
    // At scale 1 the place is 46 high. A text needing 69 gives extra 23: the buttons go from y 116
    // to 139 and the box from 180 to 203 high. A shorter text changes nothing, so the box never
    // shrinks here.
    const int extra = need - lblInfo->height();
    if (extra <= 0)
        return;
    lblInfo->resize(lblInfo->width(), need);
    for (QWidget* b :
         {static_cast<QWidget*>(btnYes), static_cast<QWidget*>(btnNo), static_cast<QWidget*>(btnCancel)})
        b->move(b->x(), b->y() + extra);
    resize(width(), height() + extra);
}

// Takes the buttons shown, their x and their captions from the layout of the type. Only x is
// changed and y is read back from the buttons, so the shift made by fitInfo survives whichever of
// the two runs first.
void TfrmMessageTip::SetType(int type) {
    FnType = type;
    const MessageTipLayout l = MessageTipLayoutFor(type);
    btnYes->show();
    btnNo->setVisible(l.noShown);
    btnCancel->setVisible(l.cancelShown);
    if (l.yesCentred) {
        btnYes->move((width() - btnYes->width()) / 2, btnYes->y());
    } else {
        btnYes->move(s(l.yesX), btnYes->y());
        btnNo->move(s(l.noX), btnNo->y());
    }
    // An empty key means the type has no wording of its own, and the caption given in FormCreate
    // stays.
    if (!l.yesCaption.key.isEmpty())
        btnYes->SetCaption(FormText(l.yesCaption.section, l.yesCaption.key));
    if (!l.noCaption.key.isEmpty())
        btnNo->SetCaption(FormText(l.noCaption.section, l.noCaption.key));
}

// With the logo shown at scale 1 the title starts at 8 + 26 + 6 = 40, without it at 10.
void TfrmMessageTip::SetShowIconAndClose(bool showIcon, bool showClose) {
    imgLogo->setVisible(showIcon);
    btnFrmClose->setVisible(showClose);
    if (showClose)
        LoadSkinButtonSet(btnFrmClose, QStringLiteral("btnCloseFrm"), false);
    // The title starts at the left edge, or right of the logo when that is shown (at the edge it
    // would run under the logo).
    lblTitle->move(showIcon ? imgLogo->x() + imgLogo->width() + ScaleByDpi(6) : ScaleByDpi(10),
                   lblTitle->y());
}

// The code is stored before the box closes, because closing ends exec. Closing rejects the dialog
// whichever button was pressed, so callers must read m_nRet and not the value exec returns.
void TfrmMessageTip::finish(int result) {
    m_nRet = result;
    close();
}

void TfrmMessageTip::btnYesClick() {
    finish(MessageTipLayoutFor(FnType).retYes);
}

void TfrmMessageTip::btnNoClick() {
    finish(MessageTipLayoutFor(FnType).retNo);
}

void TfrmMessageTip::btnCancelClick() {
    finish(MessageTipLayoutFor(FnType).retCancel);
}

// The close box has a result code of its own in the layout, apart from the Cancel button's.
void TfrmMessageTip::btnFrmCloseClick() {
    finish(MessageTipLayoutFor(FnType).retClose);
}

bool TfrmMessageTip::eventFilter(QObject* watched, QEvent* event) {
    // Pressing the background drags the box (imgBKMouseDown).
    if (watched == imgBK && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // The window system carries out the drag from here on. There is no window handle until the
        // native window exists.
        if (QWindow* w = windowHandle())
            w->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Centring waits until the box is shown, since SetCaption may have changed its height before that.
void TfrmMessageTip::showEvent(QShowEvent* event) {
    wp::CentreOnOwner(this, parentWidget());
    SetRoundWindowRegion(this, 5);
    QDialog::showEvent(event);
    raise();
}

// The background and the rounded region don't follow the size by themselves. Qt holds back the
// resize event of a widget that is not shown yet, so the resize at the top of FormCreate does not
// arrive here while imgBK is still null.
void TfrmMessageTip::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    imgBK->setGeometry(rect());
    SetRoundWindowRegion(this, 5);
}

// The box lives on the stack: exec runs its own event loop until the box closes, and m_nRet is
// read before the box goes.
int ShowMessageTip(QWidget* owner, const QString& text, int type) {
    TfrmMessageTip box(owner);
    box.SetCaption(text);
    box.SetType(type);
    box.SetShowIconAndClose(true, true);
    box.exec();
    return box.m_nRet;
}

void ShowNoticeTip(QWidget* owner, const QString& text) {
    auto* box = new TfrmMessageTip(owner);
    // The box outlives this call, so it is made on the heap and deletes itself on closing.
    // FormCreate made it modal, which has to be undone before show.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->SetCaption(text);
    box->SetType(MSGTIP_TYPE_OK);
    box->SetShowIconAndClose(true, true);
    box->show();
}
