/*
 * Runs the switch to another aspect mode behind a modal, frameless progress window. Showing it
 * starts two timers: one creates and starts the worker thread, the other steps the loading
 * picture. Both buttons, Escape and a window close end in btnCancelClick, which only asks the
 * worker to stop. The window goes away when the worker's done message reaches event(), which frees
 * the thread and sets m_bDone; until then closeEvent and reject refuse. The mode and custom size
 * are plain fields that must be set before the load timer fires.
 */
#include "project/AspectChangeFrm.h"

#include "core/DpiScale.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"
#include "widgets/ShadowFrm.h"
#include "widgets/TextMeasure.h"
#include "widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace {

int byDpi(int n) {
    return ScaleByDpi(n);
}

// The frames of the loading animation in the skin folder.
QString animationFrame(int index) {
    // The number is padded to two digits: index 1 gives loading_01.png, index 12 gives
    // loading_12.png.
    return QStringLiteral("Loading/loading_%1.png").arg(index, 2, 10, QLatin1Char('0'));
}

} // namespace

TfrmChangeProjectAspect::TfrmChangeProjectAspect(QWidget* owner, pj::AspectChangeHost* host,
                                                 const QList<TTimeLineItem*>* rows)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_host(host), m_rows(rows) {
    setObjectName(QStringLiteral("frmChangeProjectAspect"));
    setModal(true);
    resize(byDpi(560), byDpi(280));
    // The selector is the class name taken from the meta-object, so the dark background stays off
    // the child widgets; renaming the class means changing this string too.
    setStyleSheet(QStringLiteral("TfrmChangeProjectAspect{background:#1B1C21;}"));

    // Created before its siblings so that it lies beneath them, and sized from rect(), which is
    // why the resize comes first.
    imgBK = new QLabel(this);
    imgBK->setGeometry(rect());
    imgBK->setScaledContents(true);
    imgBK->setPixmap(QPixmap::fromImage(SkinImage(QStringLiteral("MessageBK.png"))));
    imgBK->installEventFilter(this);

    lblTitle = new QLabel(this);
    lblTitle->setFont(YaHeiFont(byDpi(16), true));
    lblTitle->setStyleSheet(QStringLiteral("color:#E6E8EC;background:transparent;"));
    lblTitle->setText(FormText(QStringLiteral("frmMain"), QStringLiteral("lblChangeProjectTile")));
    lblTitle->move(byDpi(40), byDpi(12));
    // The label needs its final height here, because the logo is centred on it just below.
    lblTitle->adjustSize();

    imgLogo = new QLabel(this);
    imgLogo->setScaledContents(true);
    imgLogo->setPixmap(QPixmap::fromImage(SkinImage(QStringLiteral("StartGuide/logo/logo_ico.png"))));
    imgLogo->resize(byDpi(18), byDpi(18));
    imgLogo->move(byDpi(14), lblTitle->y() + (lblTitle->height() - imgLogo->height()) / 2);

    btnFrmClose = new TRdImageButton(this);
    btnFrmClose->setGeometry(width() - byDpi(40), byDpi(6), byDpi(30), byDpi(30));
    btnFrmClose->SetStretch(true);
    btnFrmClose->SetPicNormal(QPixmap::fromImage(SkinImage(QStringLiteral("btnCloseApp_Normal.png"))));
    btnFrmClose->SetPicMouseOn(QPixmap::fromImage(SkinImage(QStringLiteral("btnCloseApp_On.png"))));
    btnFrmClose->SetPicMouseDown(QPixmap::fromImage(SkinImage(QStringLiteral("btnCloseApp_Down.png"))));
    btnFrmClose->setToolTip(FormText(QStringLiteral("frmMessageTip"), QStringLiteral("btnFrmClose_Hint")));

    imgAnimation = new QLabel(this);
    imgAnimation->setScaledContents(true);
    imgAnimation->resize(byDpi(50), byDpi(50));
    imgAnimation->move((width() - imgAnimation->width()) / 2, byDpi(70));
    imgAnimation->setPixmap(QPixmap::fromImage(SkinImage(animationFrame(1))));

    lblInfo = new QLabel(this);
    lblInfo->setFont(YaHeiFont(byDpi(14)));
    lblInfo->setStyleSheet(QStringLiteral("color:#C5C9D2;background:transparent;"));
    lblInfo->setAlignment(Qt::AlignCenter);
    lblInfo->setWordWrap(true);
    lblInfo->setGeometry(byDpi(30), byDpi(134), width() - byDpi(60), byDpi(50));
    lblInfo->setText(FormText(QStringLiteral("frmMain"), QStringLiteral("strLoading")));

    btnCancel = new TRdImageButton(this);
    btnCancel->resize(byDpi(100), byDpi(32));
    btnCancel->move((width() - btnCancel->width()) / 2, byDpi(212));
    btnCancel->SetStretch(true);
    btnCancel->SetPicNormal(QPixmap::fromImage(SkinImage(QStringLiteral("btn_cancel_Disable.png"))));
    btnCancel->SetPicDisabled(QPixmap::fromImage(SkinImage(QStringLiteral("btn_cancel_Disable.png"))));
    btnCancel->SetPicMouseOn(QPixmap::fromImage(SkinImage(QStringLiteral("btn_cancel_hover.png"))));
    btnCancel->SetPicMouseDown(QPixmap::fromImage(SkinImage(QStringLiteral("btn_cancel_pressed.png"))));
    btnCancel->SetFont(YaHeiFont(byDpi(14)), QColor(0xFFFFFF));
    btnCancel->SetCaptionAlign(taCenter);
    btnCancel->SetCaption(FormText(QStringLiteral("frmMessageTip"), QStringLiteral("btnCancel")));

    // The close button shares the Cancel handler: it asks for the old mode back rather than
    // closing the window at once.
    connect(btnCancel, &TRdImageButton::OnClick, this, &TfrmChangeProjectAspect::btnCancelClick);
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &TfrmChangeProjectAspect::btnCancelClick);

    TimerLoad = new QTimer(this);
    TimerLoad->setInterval(300);
    TimerLoad->setSingleShot(true);
    connect(TimerLoad, &QTimer::timeout, this, &TfrmChangeProjectAspect::TimerLoadTimer);
    TimerAnimation = new QTimer(this);
    TimerAnimation->setInterval(20);
    connect(TimerAnimation, &QTimer::timeout, this, &TfrmChangeProjectAspect::TimerAnimationTimer);

    m_shadow = new TfrmShadow(this);
}

TfrmChangeProjectAspect::~TfrmChangeProjectAspect() {
    if (m_ThreadChangeProjectAspect) {
        m_ThreadChangeProjectAspect->CancelChange();
        // The worker hands work to this thread: let it finish while we wait.
        while (!m_ThreadChangeProjectAspect->wait(10))
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        delete m_ThreadChangeProjectAspect;
    }
    delete m_shadow;
}

// The shadow is told to follow only after the window has been centred and shown. Showing the
// window again restarts the timers only while no worker exists and the change is not done, so one
// window never runs the change twice.
void TfrmChangeProjectAspect::showEvent(QShowEvent* event) {
    wp::CentreOnOwner(this, parentWidget());
    SetRoundWindowRegion(this, 5);
    QDialog::showEvent(event);
    if (m_shadow)
        m_shadow->FollowOwner();
    if (!m_ThreadChangeProjectAspect && !m_bDone) {
        TimerLoad->start();
        TimerAnimation->start();
    }
}

void TfrmChangeProjectAspect::TimerLoadTimer() {
    TimerLoad->stop();
    if (m_ThreadChangeProjectAspect || m_bDone)
        return;
    // The mode and size are read here, not in the constructor. The window passes itself as the
    // receiver of the done message.
    m_ThreadChangeProjectAspect =
        new pj::TThreadChangeProjectAspect(m_nNewAspectRatio, m_nNewCustomSize, m_host, m_rows, this);
    m_ThreadChangeProjectAspect->start();
}

// The number of frames is stored nowhere: the first picture that cannot be loaded marks the end of
// the cycle. If loading_13.png is missing, the index goes back to 1 and the next tick loads
// loading_02.png.
void TfrmChangeProjectAspect::TimerAnimationTimer() {
    ++m_nAnimationIndex;
    const QImage frame = SkinImage(animationFrame(m_nAnimationIndex));
    if (frame.isNull()) {
        m_nAnimationIndex = 1; // the picture stays for this tick
        return;
    }
    imgAnimation->setPixmap(QPixmap::fromImage(frame));
}

// Sets the worker's cancel flag and returns at once; the window stays up, with the restoring text,
// until the done message arrives. Without a worker there is nothing to cancel, and a repeated
// request stops at Cancelled(), so callers need no check of their own.
void TfrmChangeProjectAspect::btnCancelClick() {
    if (!m_ThreadChangeProjectAspect || m_ThreadChangeProjectAspect->Cancelled())
        return;
    btnCancel->SetEnabled(false);
    btnFrmClose->hide();
    lblInfo->setText(FormText(QStringLiteral("frmMain"), QStringLiteral("strRecover")));
    m_ThreadChangeProjectAspect->CancelChange();
}

bool TfrmChangeProjectAspect::event(QEvent* e) {
    if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_CHANGEASPECTDONE) {
        if (m_ThreadChangeProjectAspect) {
            // The message is posted while the thread is still running its last lines, and
            // destroying a running QThread aborts the program, so its end is awaited before the
            // delete.
            m_ThreadChangeProjectAspect->wait();
            delete m_ThreadChangeProjectAspect;
            m_ThreadChangeProjectAspect = nullptr;
        }
        // Must be set before close(): closeEvent would otherwise take the call for a cancel and
        // ignore it.
        m_bDone = true;
        TimerAnimation->stop();
        close();
        return true;
    }
    return QDialog::event(e);
}

// A frameless window has no title bar to drag. The background label covers the whole dialog and
// receives the presses, so they are caught here and the move is handed to the window system.
bool TfrmChangeProjectAspect::eventFilter(QObject* watched, QEvent* event) {
    if (watched == imgBK && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (QWindow* w = windowHandle())
            w->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmChangeProjectAspect::closeEvent(QCloseEvent* event) {
    // Only the done message closes the window: the project must not be left half rebuilt.
    if (!m_bDone) {
        btnCancelClick();
        event->ignore();
        return;
    }
    TimerAnimation->stop();
    QDialog::closeEvent(event);
}

// Escape arrives here without passing through closeEvent, so it needs the same guard.
// QDialog::closeEvent also calls this method, by then with m_bDone set; the dialog's result is
// therefore Rejected after a completed change as well as after a cancel.
void TfrmChangeProjectAspect::reject() {
    if (!m_bDone) {
        btnCancelClick();
        return;
    }
    QDialog::reject();
}
