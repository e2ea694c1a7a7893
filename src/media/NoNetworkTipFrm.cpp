/*
 * Builds the offline notice and runs it as a gate before work that needs the network.
 * EnsureNetworkWithNotice asks the caller's check first and opens the dialog only when that says
 * offline. Inside, the refresh button repeats the same check and accepts on success, while the
 * close box rejects. The dialog's result is not used: the check is asked once more after closing,
 * and that answer is returned.
 */
#include "media/NoNetworkTipFrm.h"

#include "core/DpiScale.h"
#include "widgets/DialogKeys.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"
#include "widgets/ShadowFrm.h"
#include "widgets/SkinButtonSet.h"
#include "widgets/WindowPlacement.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

namespace {

int s(int n) {
    return ScaleSize(n);
}

} // namespace

TfrmNoNetworkTip::TfrmNoNetworkTip(QWidget* owner, std::function<bool()> isOnline, const QString& tip,
                                   const QString& refresh)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_isOnline(std::move(isOnline)) {
    setObjectName(QStringLiteral("frmNoNetworkTip"));
    setModal(true);
    resize(s(320), s(400));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(27, 27, 27));
    setPalette(p);

    imgNoNetwork = new QLabel(this);
    imgNoNetwork->setObjectName(QStringLiteral("imgNoNetwork"));
    imgNoNetwork->setGeometry(s(75), s(61), s(170), s(170));
    imgNoNetwork->setPixmap(FittedSkinPicture(QStringLiteral("imgNoNetwork.png"), imgNoNetwork->size()));

    lblTip = new QLabel(tip, this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setGeometry(0, s(251), s(320), s(40));
    lblTip->setAlignment(Qt::AlignCenter);
    lblTip->setWordWrap(true);
    lblTip->setStyleSheet(QStringLiteral("color:#DADADA;"));

    btnRefresh = new TRdImageButton(this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setGeometry(s(110), s(309), s(100), s(36));
    btnRefresh->SetStretch(true);
    btnRefresh->SetCaption(refresh);
    btnRefresh->SetCaptionAlign(taCenter);
    LoadSkinButtonSet(btnRefresh, QStringLiteral("btnOK"), true);
    connect(btnRefresh, &TRdImageButton::OnClick, this, &TfrmNoNetworkTip::btnRefreshClick);

    btnFrmClose = new TRdImageButton(this);
    btnFrmClose->setObjectName(QStringLiteral("btnFrmClose"));
    btnFrmClose->setGeometry(s(298), s(8), s(14), s(14));
    btnFrmClose->SetStretch(true);
    LoadSkinButtonSet(btnFrmClose, QStringLiteral("btnCloseApp"), false);
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &TfrmNoNetworkTip::btnFrmCloseClick);
    // Comes after both buttons are created, because their pointers are handed over here.
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnRefresh), dlgkeys::Press(btnFrmClose));

    m_shadow = new TfrmShadow(this);
}

TfrmNoNetworkTip::~TfrmNoNetworkTip() {
    // Runs while the dialog is still whole, before the base class destructors.
    delete m_shadow;
}

void TfrmNoNetworkTip::btnRefreshClick() {
    // Disabled while the check runs; enabled again for another try when still offline.
    btnRefresh->SetEnabled(false);
    // An unset check counts as offline here and leaves the notice open, whereas
    // EnsureNetworkWithNotice treats an unset check as online and never opens it.
    if (m_isOnline && m_isOnline()) {
        accept();
        return;
    }
    btnRefresh->SetEnabled(true);
}

void TfrmNoNetworkTip::btnFrmCloseClick() {
    reject();
}

void TfrmNoNetworkTip::showEvent(QShowEvent* event) {
    // Placed on every show, before the base class handles the event, so a notice shown again
    // returns to its owner's centre.
    wp::CentreOnOwner(this, parentWidget());
    QDialog::showEvent(event);
    raise();
}

void TfrmNoNetworkTip::mousePressEvent(QMouseEvent* event) {
    // A press anywhere on the notice moves it.
    if (event->button() == Qt::LeftButton)
        if (QWindow* w = windowHandle())
            w->startSystemMove();
    QDialog::mousePressEvent(event);
}

bool EnsureNetworkWithNotice(QWidget* owner, const std::function<bool()>& isOnline, const QString& tip,
                             const QString& refresh) {
    // The unset case has to be tested first: calling an empty std::function throws, and the call
    // at the end relies on this test too.
    if (!isOnline || isOnline())
        return true;
    TfrmNoNetworkTip notice(owner, isOnline, tip, refresh);
    // Blocks in its own event loop until accept or reject, so the owner may receive events
    // meanwhile.
    notice.exec();
    // A connection that came back while the user pressed the close box still counts as online.
    return isOnline();
}
