/*
 * Shows the progress of a file import in a modal dialog and controls the life of its worker
 * thread. RunImport stores the thread and blocks in exec; showing the dialog starts a timer, and
 * the timer starts the thread. The import ends with a WM_FINISHLOADFILES message handled in event,
 * or with a cancel that lets the worker go; both clear g_ThreadLoadFiles and close the dialog. The
 * pointer thus tells the other methods whether an import is still open.
 */
#include "media/LoadFileFrm.h"

#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/WindowMessages.h"
#include "media/ScaleFollower.h"
#include "media/ThreadLoadFiles.h"
#include "widgets/FormSupport.h"
#include "widgets/ShadowFrm.h"
#include "widgets/TextMeasure.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

// A QPointer turns null by itself when the thread object is deleted, so the tests on it hold even
// if the object is destroyed elsewhere.
QPointer<TThreadLoadFiles> g_ThreadLoadFiles;

TfrmLoadFile::TfrmLoadFile(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("frmLoadFile"));
    setModal(true);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTip = new QLabel(this);
    imgPBBK = new QWidget(this);
    imgPBTop_Center = new QWidget(this);
    lblPercent = new QLabel(this);
    lblPercent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnCancel, &QPushButton::clicked, this, &TfrmLoadFile::btnCancelClick);
    setStyleSheet(QStringLiteral(
        "QLabel{color:#C5C9D2;} QPushButton{color:#C5C9D2;background:#2A2C33;"
        "border:1px solid #3A3D46;border-radius:4px;} QPushButton:hover{background:#363943;}"));
    // Needs the labels, bar and button made above, since it places them and sets the progress
    // again through SetPbPosition.
    layoutControls();
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    // The half second lets the dialog appear before the worker starts.
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TfrmLoadFile::Timer1Timer);
    TimerDblClick = new QTimer(this);
    TimerDblClick->setSingleShot(true);
    TimerDblClick->setInterval(500);
    // The texts are read at every show (and on a language change): the dialog is made before
    // the language file is known.
    // Made with the dialog, so that it already shows with the first import.
    m_shadow = new TfrmShadow(this);
}

void TfrmLoadFile::layoutControls() {
    resize(ScaleByDpi(560), ScaleByDpi(240));
    lblTitle->setGeometry(ScaleByDpi(20), ScaleByDpi(14), width() - ScaleByDpi(40), ScaleByDpi(24));
    lblTitle->setFont(YaHeiFont(ScaleByDpi(14), true));
    lblTip->setGeometry(ScaleByDpi(30), ScaleByDpi(70), ScaleByDpi(500), ScaleByDpi(22));
    lblTip->setFont(YaHeiFont(ScaleByDpi(12)));
    imgPBBK->setGeometry(ScaleByDpi(30), ScaleByDpi(110), ScaleByDpi(500), ScaleByDpi(12));
    imgPBBK->setStyleSheet(QStringLiteral("background:#3A3D46;border-radius:%1px;").arg(ScaleByDpi(6)));
    imgPBTop_Center->move(imgPBBK->pos());
    imgPBTop_Center->setStyleSheet(
        QStringLiteral("background:#3D8BFF;border-radius:%1px;").arg(ScaleByDpi(6)));
    lblPercent->setGeometry(ScaleByDpi(30), ScaleByDpi(130), ScaleByDpi(500), ScaleByDpi(20));
    lblPercent->setFont(YaHeiFont(ScaleByDpi(12)));
    btnCancel->setGeometry((width() - ScaleByDpi(80)) / 2, ScaleByDpi(180), ScaleByDpi(80), ScaleByDpi(28));
    btnCancel->setFont(YaHeiFont(ScaleByDpi(12)));
    // The fill's width depends on the track's new width, so the last percentage is applied again
    // after the track has been placed.
    SetPbPosition(m_nPercent);
    SetRoundWindowRegion(this, 5);
}

// The new size has to be set first, because centring depends on it; the shadow then follows the
// final position.
void TfrmLoadFile::ScaleChanged() {
    layoutControls();
    wp::CentreOnOwner(this, parentWidget());
    m_shadow->FollowOwner();
    m_shadow->RefreshShadow();
}

TfrmLoadFile::~TfrmLoadFile() {
    if (g_ThreadLoadFiles) {
        g_ThreadLoadFiles->requestInterruption();
        // Destroying a QThread that still runs is a fatal error, so the destructor blocks here
        // until the worker has returned.
        g_ThreadLoadFiles->wait();
        delete g_ThreadLoadFiles.data();
    }
}

void TfrmLoadFile::LoadLang(const QString& strSourceFile) {
    QString text;
    lblTitle->setText(
        ReadIniString(strSourceFile, QStringLiteral("frmLoadFile"), QStringLiteral("lblTitle"), text));
    btnCancel->setText(
        ReadIniString(strSourceFile, QStringLiteral("frmLoadFile"), QStringLiteral("btnCancel"), text));
}

// Expects a thread not yet started and takes it over: it is deleted when its completion is
// handled, so the caller must not use it afterwards. The pointer is set before exec, because the
// timer closes a dialog that has no thread. The answer is true when the completion message asked
// for the converter.
bool TfrmLoadFile::RunImport(TThreadLoadFiles* thread) {
    g_ThreadLoadFiles = thread;
    m_bOpenConvert = false;
    exec();
    return m_bOpenConvert;
}

void TfrmLoadFile::showEvent(QShowEvent* e) {
    LoadLang(g_strLangFile);
    QDialog::showEvent(e);
    wp::CentreOnOwner(this, parentWidget());
    m_shadow->FollowOwner();
    md::FollowScaleChanges(this, [this] { ScaleChanged(); });
    m_bOpenConvert = false;
    lblTip->clear();
    SetPbPosition(0);
    Timer1->start();
}

void TfrmLoadFile::Timer1Timer() {
    // Starts only a thread that has never run. With no thread the dialog closes at once, as no
    // completion would ever end exec.
    if (g_ThreadLoadFiles && !g_ThreadLoadFiles->isRunning() && !g_ThreadLoadFiles->isFinished())
        g_ThreadLoadFiles->start();
    else if (!g_ThreadLoadFiles)
        accept();
}

void TfrmLoadFile::SetPbPosition(int nPos) {
    nPos = std::clamp(nPos, 0, 100);
    m_nPercent = nPos;
    // With a track of 500 px, 37 percent gives 185 px. A fill of 4 px or less is not shown at all:
    // on a 400 px track 1 percent gives 4 and stays hidden, while 2 percent gives 8.
    const int w = nPos * imgPBBK->width() / 100;
    imgPBTop_Center->resize(w > 4 ? w : 0, imgPBBK->height());
    lblPercent->setText(QString::number(nPos) + QLatin1Char('%'));
}

void TfrmLoadFile::SetTip(const QString& fileName) {
    // Cutting in the middle keeps both the start of the name and its extension readable.
    lblTip->setText(
        lblTip->fontMetrics().elidedText(QFileInfo(fileName).fileName(), Qt::ElideMiddle, lblTip->width()));
}

void TfrmLoadFile::btnCancelClick() {
    // When Cancel answers false the dialog stays open and waits for the completion message.
    if (!g_ThreadLoadFiles || !g_ThreadLoadFiles->Cancel())
        return;
    // The worker waits inside a file and was let go: the import ends here, not when it returns.
    g_ThreadLoadFiles = nullptr;
    m_bOpenConvert = false;
    accept();
}

void TfrmLoadFile::reject() {
    // Escape and the window's close only ask the worker to stop; the completion closes us.
    if (g_ThreadLoadFiles) {
        btnCancelClick();
        return;
    }
    // Reached only with no import open, when nothing has to be waited for.
    QDialog::reject();
}

bool TfrmLoadFile::event(QEvent* e) {
    if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_FINISHLOADFILES) {
        if (m->wParam == 1)
            SetPbPosition(100);
        if (g_ThreadLoadFiles) {
            // The message can be handled while the thread is still leaving its run function, so it
            // is waited for before it is deleted.
            g_ThreadLoadFiles->wait();
            delete g_ThreadLoadFiles.data();
        }
        g_ThreadLoadFiles = nullptr;
        // Set before accept, since RunImport returns this flag as soon as exec ends.
        m_bOpenConvert = m->lParam != 0;
        accept();
        return true;
    }
    return QDialog::event(e);
}

void TfrmLoadFile::paintEvent(QPaintEvent*) {
    PaintRoundedSkin(this, QStringLiteral("ConvertBK.png"), 0, QColor(0x1B, 0x1C, 0x21));
}

void TfrmLoadFile::mousePressEvent(QMouseEvent* e) {
    // Keeps the distance from the window's corner to the mouse. A press at (130, 90) with the
    // frame at (100, 50) stores (30, 40); moving the mouse to (200, 100) then puts the frame at
    // (170, 60).
    m_ptDrag = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void TfrmLoadFile::mouseMoveEvent(QMouseEvent* e) {
    // Move events carry no single button, so the set of held buttons is tested.
    if (e->buttons() & Qt::LeftButton)
        move(e->globalPosition().toPoint() - m_ptDrag);
}
