/*
 * Runs one packing job behind a modal window, from its first show to the result. showEvent arms a
 * one-shot timer, TimerStartTimer gets the worker from the factory and starts it, and the done
 * message reaches WMCOMPRESSDONE, which waits for the worker, takes its outcome and deletes it. A
 * non-null m_ThreadCompressProject means that a job is in hand: cancelling, closing and rejecting
 * all test it and only ask the worker to stop. The constructor clears g_strCompressFile, so the
 * path has to be set between construction and the start timer's firing.
 */
#include "project/ArchiveProgressFrm.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/ProductInfo.h"
#include "project/SaveFailureLanguage.h"
#include "widgets/FormSupport.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"
#include "widgets/ShadowFrm.h"
#include "widgets/SkinButtonSet.h"
#include "widgets/TextMeasure.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <QWindow>

QString g_strCompressFile;

namespace {

const QString kArchiveSection = QStringLiteral("frmCompressProject");

int s(int n) {
    return ScaleByDpi(n);
}

QString text(const QString& key) {
    return FormText(kArchiveSection, key);
}

} // namespace

QString ArchiveFailureReason(const pj::ArchiveOutcome& outcome) {
    // The library's and the system's own words are English whatever the interface: they are in
    // the log; the user reads the file and the reason in the interface's words.
    if (outcome.failedFile.isEmpty())
        return {};
    // A file that could not be read gets a text of its own naming it; other failures are worded
    // from the system error and the file.
    if (outcome.reading)
        return FormText("frmCompressProject", "strCompressReadFailed")
            .replace(QStringLiteral("%s"), QDir::toNativeSeparators(outcome.failedFile));
    return pj::SaveFailureReason(outcome.systemError, outcome.failedFile, pj::SaveFailureTextsOfLanguage());
}

namespace {

// A solid piece of the progress bar: left cap, stretched middle, right cap.
QLabel* barPiece(QWidget* parent, const QString& colour) {
    auto* l = new QLabel(parent);
    l->setAutoFillBackground(true);
    l->setStyleSheet(QStringLiteral("background:%1;").arg(colour));
    return l;
}

QLabel* label(QWidget* parent, int pixelHeight, const QString& colour) {
    auto* l = new QLabel(parent);
    l->setFont(YaHeiFont(pixelHeight));
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour));
    return l;
}

} // namespace

TfrmCompressProject::TfrmCompressProject(QWidget* owner, WorkerFactory factory)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), m_factory(std::move(factory)) {
    // A path set before construction is lost here; the factory is given whatever the variable
    // holds when the start timer fires.
    g_strCompressFile.clear();
    setObjectName(QStringLiteral("frmCompressProject"));
    setModal(true);
    resize(s(560), s(240));
    setStyleSheet(QStringLiteral("TfrmCompressProject{background:white;}"));

    imgBK = new QLabel(this);
    imgBK->setGeometry(rect());
    imgBK->setScaledContents(true);
    imgBK->setPixmap(FittedSkinPicture(QStringLiteral("ConvertBK.png"), size()));
    // The background fills the window and is created first, so later widgets lie above it. Presses
    // that reach it go to eventFilter, which moves the window.
    imgBK->installEventFilter(this);

    lblTitle = label(this, s(16), QStringLiteral("#E6E8EC"));
    lblTitle->setText(text(QStringLiteral("lblTitle")));
    lblTitle->move(s(20), s(12));
    lblTitle->adjustSize();

    btnFrmClose = new TRdImageButton(this);
    btnFrmClose->setGeometry(width() - s(40), s(6), s(30), s(30));
    btnFrmClose->SetStretch(true);
    LoadSkinButtonSet(btnFrmClose, QStringLiteral("btnCloseApp"), false);

    lblTip = label(this, s(14), QStringLiteral("#C5C9D2"));
    lblTip->setGeometry(s(40), s(60), s(480), s(44));
    lblTip->setWordWrap(true);

    imgPBBK = new QLabel(this);
    imgPBBK->setGeometry(s(40), s(116), s(420), s(6));
    // The skin's progress picture has its fill drawn in: the empty track is a plain colour.
    imgPBBK->setStyleSheet(QStringLiteral("background:#3A3D46;"));
    imgPBTop = barPiece(this, QStringLiteral("#3D8BFF"));
    imgPBTop_Center = barPiece(this, QStringLiteral("#3D8BFF"));
    imgPBTop_Right = barPiece(this, QStringLiteral("#5AA2FF"));
    for (QLabel* l : {imgPBTop, imgPBTop_Center, imgPBTop_Right})
        l->setGeometry(imgPBBK->x(), imgPBBK->y(), s(3), imgPBBK->height());

    lblPercent = label(this, s(14), QStringLiteral("#C5C9D2"));
    lblPercent->setGeometry(imgPBBK->geometry().right() + s(12), imgPBBK->y() - s(8), s(70), s(22));

    lblSavePath = label(this, s(13), QStringLiteral("#5AA2FF"));
    // Shares its place with the progress bar (y 112 to 134 against 116 to 122, unscaled), so the
    // two must not be visible together; WMCOMPRESSDONE hides the bar before it shows this label.
    lblSavePath->setGeometry(s(40), s(112), s(480), s(22));
    lblSavePath->setCursor(Qt::PointingHandCursor);
    lblSavePath->installEventFilter(this);
    lblSavePath->hide();

    lblSendFile = label(this, s(13), QStringLiteral("#5AA2FF"));
    lblSendFile->setText(text(QStringLiteral("strSendFile")));
    lblSendFile->setGeometry(s(40), s(140), s(480), s(22));
    lblSendFile->setCursor(Qt::PointingHandCursor);
    lblSendFile->installEventFilter(this);
    lblSendFile->hide();

    // The picture set and the caption key are independent: the cancel button wears the btnOK set,
    // and the folder button the btnCancel set.
    auto makeButton = [this](const QString& set, const QString& key) {
        auto* b = new TRdImageButton(this);
        b->resize(s(100), s(32));
        b->SetStretch(true);
        LoadSkinButtonSet(b, set, true);
        b->SetFont(YaHeiFont(s(14)), QColor(0xFFFFFF));
        b->SetCaption(text(key));
        b->SetCaptionAlign(taCenter);
        return b;
    };
    btnCancel = makeButton(QStringLiteral("btnOK"), QStringLiteral("btnCancel"));
    btnCancel->move(width() - s(40) - btnCancel->width(), s(182));
    btnOpenFolder = makeButton(QStringLiteral("btnCancel"), QStringLiteral("btnOpenFolder"));
    btnOpenFolder->resize(s(120), btnOpenFolder->height());
    // Laid out from the right, after the resize because the place depends on the width. Unscaled,
    // the cancel button is at 560 - 40 - 100 = 420 and this one at 420 - 16 - 120 = 284.
    btnOpenFolder->move(btnCancel->x() - s(16) - btnOpenFolder->width(), btnCancel->y());
    btnOpenFolder->hide();

    connect(btnCancel, &TRdImageButton::OnClick, this, &TfrmCompressProject::btnCancelClick);
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &TfrmCompressProject::btnCancelClick);
    connect(btnOpenFolder, &TRdImageButton::OnClick, this, &TfrmCompressProject::btnOpenFolderClick);

    TimerStart = new QTimer(this);
    TimerStart->setInterval(100);
    // A single shot after 100 ms lets the window appear before the worker is created.
    TimerStart->setSingleShot(true);
    connect(TimerStart, &QTimer::timeout, this, &TfrmCompressProject::TimerStartTimer);
    TimerProgress = new QTimer(this);
    TimerProgress->setInterval(500);
    // Progress is polled from the GUI thread; the pointer is null before the start and again after
    // the done message.
    connect(TimerProgress, &QTimer::timeout, this, [this] {
        if (m_ThreadCompressProject)
            SetPbPosition(m_ThreadCompressProject->GetProgress());
    });

    m_shadow = new TfrmShadow(this);
    SetPbPosition(0);
}

TfrmCompressProject::~TfrmCompressProject() {
    // A window destroyed during a job stops the worker and waits for its end, because a running
    // thread must not be deleted.
    if (m_ThreadCompressProject) {
        m_ThreadCompressProject->StopCompress();
        m_ThreadCompressProject->wait();
        delete m_ThreadCompressProject;
    }
    delete m_shadow;
}

QString TfrmCompressProject::GetZipSavePath(QWidget* owner, const QString& strOldPath) {
    QFileDialog dialog(owner, text(QStringLiteral("strSaveCompresstTitle")), strOldPath,
                       QStringLiteral("7z File(*.7z)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets .7z.
    dialog.setDefaultSuffix(QStringLiteral("7z"));
    // The offscreen platform has no native file dialog, so Qt's own one is used there.
    dialog.setOption(QFileDialog::DontUseNativeDialog, QApplication::platformName() == "offscreen");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

// Draws a percentage, clamped to 0..100, by placing the three bar pieces and writing one decimal.
// Unscaled, the track is 420 px wide: 50 fills 210 px, with a left cap of 3, a middle of 204 and
// the right cap at offset 207. At 0.5 only 2 px are filled, so the left piece alone stands for
// them.
void TfrmCompressProject::SetPbPosition(float nPos) {
    if (nPos > 100)
        nPos = 100;
    if (nPos < 0)
        nPos = 0;
    const int filled = int(imgPBBK->width() * double(nPos) / 100.0);
    const int capW = s(3);
    const int x = imgPBBK->x(), y = imgPBBK->y(), h = imgPBBK->height();
    if (filled > 4) {
        imgPBTop_Right->show();
        imgPBTop->setGeometry(x, y, capW, h);
        // The caps grow with the DPI while the threshold of 4 does not: with 6 px caps and 5 px
        // filled the middle would be -7 wide, hence the floor of 0.
        imgPBTop_Center->setGeometry(x + capW, y, std::max(0, filled - 2 * capW), h);
        imgPBTop_Right->setGeometry(x + filled - capW, y, capW, h);
    } else {
        imgPBTop_Right->hide();
        imgPBTop_Center->setGeometry(x, y, 0, h);
        imgPBTop->setGeometry(x, y, filled, h);
    }
    imgPBTop->setVisible(filled > 0);
    lblPercent->setText(QString::asprintf("%.1f", double(nPos)) + '%');
}

void TfrmCompressProject::showEvent(QShowEvent* event) {
    wp::CentreOnOwner(this, parentWidget());
    SetRoundWindowRegion(this, 5);
    QDialog::showEvent(event);
    if (m_shadow)
        m_shadow->FollowOwner();
    // Showing the window again starts no second job while one is running or after a success; after
    // a failure it does start a new one.
    if (!m_ThreadCompressProject && !m_bRet)
        TimerStart->start();
}

void TfrmCompressProject::TimerStartTimer() {
    TimerStart->stop();
    if (m_ThreadCompressProject || !m_factory)
        return;
    m_ThreadCompressProject = m_factory(g_strCompressFile);
    if (!m_ThreadCompressProject) {
        // No worker means an immediate failure; with no outcome to read, only the general failure
        // text appears.
        WMCOMPRESSDONE(false);
        return;
    }
    // Set before start, since the worker may need to ask as soon as it runs.
    m_ThreadCompressProject->SetAskOtherPath([this] { return AskOtherPath(); });
    m_ThreadCompressProject->start();
    TimerProgress->start();
}

// Tells the user that space ran out, then asks for another archive path. The notice has a single
// button and its answer is not read; only the save dialog counts, and cancelling that returns an
// empty path.
QString TfrmCompressProject::AskOtherPath() {
    TfrmMessageTip box(this);
    box.SetCaption(text(QStringLiteral("strNotEnoughSpace")), QApplication::applicationDisplayName());
    box.SetType(MSGTIP_TYPE_OK);
    box.exec();
    return GetZipSavePath(this, QString());
}

bool TfrmCompressProject::event(QEvent* e) {
    // The worker's end arrives as a message event; a wParam of 1 means success and any other value
    // failure. Other events go on to QDialog.
    if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_COMPRESSDONE) {
        WMCOMPRESSDONE(m->wParam == 1);
        return true;
    }
    return QDialog::event(e);
}

// Ends the job and shows its result. It is also called directly when no worker could be made, so
// everything taken from the worker sits behind the null test.
void TfrmCompressProject::WMCOMPRESSDONE(bool bDone) {
    TimerProgress->stop();
    bool cancelled = false;
    QString error;
    if (m_ThreadCompressProject) {
        // The message can arrive while the thread is still finishing; its results are read and the
        // object deleted only after it has ended.
        m_ThreadCompressProject->wait();
        cancelled = m_ThreadCompressProject->Cancelled();
        error = ArchiveFailureReason(m_ThreadCompressProject->Outcome());
        // The worker may have moved to another path after the space question.
        g_strCompressFile = m_ThreadCompressProject->SaveFile();
        delete m_ThreadCompressProject;
        // Must be null before the close() below, because closeEvent refuses to close while a
        // worker is set.
        m_ThreadCompressProject = nullptr;
    }
    // A cancel outranks success: a job that finished although it was cancelled does not set
    // m_bRet.
    if (bDone && !cancelled) {
        m_bRet = true;
        btnOpenFolder->show();
        for (QWidget* w : {static_cast<QWidget*>(lblPercent), static_cast<QWidget*>(imgPBBK),
                           static_cast<QWidget*>(imgPBTop), static_cast<QWidget*>(imgPBTop_Center),
                           static_cast<QWidget*>(imgPBTop_Right)})
            w->hide();
        // The same button now confirms: with no worker left, btnCancelClick simply closes the
        // window.
        btnCancel->SetCaption(text(QStringLiteral("btnOK")));
        lblSavePath->setText(QDir::toNativeSeparators(g_strCompressFile));
        lblSavePath->show();
        lblSendFile->show();
        lblTip->setText(text(QStringLiteral("strCompressSuccess")));
    } else {
        // A cancelled job passes through here too, but its window closes just below. After a real
        // failure the bar stays at its last position under the text.
        QString tip = text(QStringLiteral("strCompressFailed"));
        if (!error.isEmpty())
            tip += '\n' + error;
        lblTip->setText(tip);
        btnCancel->SetCaption(text(QStringLiteral("btnOK")));
    }
    if (cancelled)
        close();
}

void TfrmCompressProject::btnCancelClick() {
    if (m_ThreadCompressProject) {
        // The done message closes the window once the partial archive is gone.
        m_ThreadCompressProject->StopCompress();
        // Shows that the cancel was taken. The close button and the Escape key can still get here,
        // and then only repeat the stop request.
        btnCancel->SetEnabled(false);
        return;
    }
    close();
}

void TfrmCompressProject::btnOpenFolderClick() {
    const QFileInfo archive(g_strCompressFile);
    // The archive may have been moved or deleted since it was written; then the click does
    // nothing.
    if (!archive.isFile())
        return;
    // The file manager opens the archive's folder (there is no portable "select the file").
    QDesktopServices::openUrl(QUrl::fromLocalFile(archive.absolutePath()));
}

void TfrmCompressProject::lblSendFileClick() {
    QDesktopServices::openUrl(QUrl(CustomerServiceUrl()));
}

// Gives the plain labels their mouse behaviour: a left press on the background drags the window,
// and one on either link label acts as a click. Handled presses return true and go no further.
bool TfrmCompressProject::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == imgBK) {
            // The window has no system frame to drag, so the platform is asked to move it; the
            // handle is null until the native window exists.
            if (QWindow* w = windowHandle())
                w->startSystemMove();
            return true;
        }
        if (watched == lblSavePath) {
            btnOpenFolderClick();
            return true;
        }
        if (watched == lblSendFile) {
            lblSendFileClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmCompressProject::closeEvent(QCloseEvent* event) {
    // The window waits for the worker's one done message; a running job is cancelled first.
    if (m_ThreadCompressProject) {
        btnCancelClick();
        // Keeps the window open for now; after a cancel, WMCOMPRESSDONE calls close() again once
        // the worker is gone.
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// The Escape key reaches a dialog here without a close event, so the running job needs the same
// guard as in closeEvent.
void TfrmCompressProject::reject() {
    if (m_ThreadCompressProject) {
        btnCancelClick();
        return;
    }
    QDialog::reject();
}
