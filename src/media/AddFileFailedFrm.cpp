/*
 * Shows the files an import refused in a frameless dialog and can pass some of them on for
 * conversion. AddFailedFile fills the visible list and separately collects the convertible paths;
 * showEvent and layoutControls use that collection to decide whether the convert button appears
 * and where OK stands, so files are added before the dialog is shown. The convert button writes
 * the collected paths to a text file, leaves its name in g_strFileToConvert and accepts the
 * dialog, with m_bOpenConvert telling this apart from a plain OK.
 */
#include "media/AddFileFailedFrm.h"

#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/ProductInfo.h"
#include "core/WholeFileWriter.h"
#include "media/ImportRules.h"
#include "media/ScaleFollower.h"
#include "widgets/DialogKeys.h"
#include "widgets/FormSupport.h"
#include "widgets/ShadowFrm.h"
#include "widgets/WindowPlacement.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QWindow>

QString g_strFileToConvert;

TfrmAddFileFailed::TfrmAddFileFailed(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("frmAddFileFailed"));
    const QString section = QStringLiteral("frmAddFileFailed");
    QString text;
    lblTitle = new QLabel(ReadIniString(g_strLangFile, section, QStringLiteral("lblTitle"), text), this);
    lblTip = new QLabel(ReadIniString(g_strLangFile, section, QStringLiteral("lblTip"), text), this);
    mmFileList = new QPlainTextEdit(this);
    mmFileList->setReadOnly(true);
    mmFileList->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmFileList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOK = new QPushButton(ReadIniString(g_strLangFile, section, QStringLiteral("btnOK"), text), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOpenConvert = new QPushButton(
        ReadIniString(g_strLangFile, QStringLiteral("frmMain"), QStringLiteral("strConvert"), text), this);
    btnOpenConvert->setObjectName(QStringLiteral("btnOpenConvert"));
    // Stays hidden until showEvent finds collected paths.
    btnOpenConvert->hide();
    btnFrmClose = new QPushButton(QStringLiteral("✕"), this);
    btnFrmClose->setFocusPolicy(Qt::NoFocus); // the title row's box: Return never lands on it
    btnFrmClose->setObjectName(QStringLiteral("btnFrmClose"));
    lblConnect = new QLabel(ReadIniString(g_strLangFile, section, QStringLiteral("lblConnect"), text), this);
    lblConnect->setObjectName(QStringLiteral("lblConnect"));
    lblConnect->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter turns a mouse release on it into opening the
    // page.
    lblConnect->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnFrmClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOpenConvert, &QPushButton::clicked, this, &TfrmAddFileFailed::btnOpenConvertClick);
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnOK), dlgkeys::Press(btnFrmClose));
    setStyleSheet(QStringLiteral("QLabel{color:#C5C9D2;} QLabel#lblConnect{color:#3D8BFF;}"
                                 "QPlainTextEdit{color:#C5C9D2;background:#24262D;"
                                 "border:1px solid #3A3D46;} QPushButton{color:#C5C9D2;background:#2A2C33;"
                                 "border:1px solid #3A3D46;border-radius:4px;}"));
    layoutControls();
    m_shadow = new TfrmShadow(this);
}

// Runs again at every show and scale change, so each position is worked out afresh from the
// unscaled 560 x 280 design and never from the previous layout.
void TfrmAddFileFailed::layoutControls() {
    resize(ScaleByDpi(560), ScaleByDpi(280));
    lblTitle->setGeometry(ScaleByDpi(20), ScaleByDpi(12), ScaleByDpi(480), ScaleByDpi(24));
    lblTitle->setFont(YaHeiFont(ScaleByDpi(14), true));
    btnFrmClose->setGeometry(width() - ScaleByDpi(40), ScaleByDpi(9), ScaleByDpi(30), ScaleByDpi(30));
    lblTip->setGeometry(ScaleByDpi(20), ScaleByDpi(44), ScaleByDpi(520), ScaleByDpi(22));
    lblTip->setFont(YaHeiFont(ScaleByDpi(12)));
    mmFileList->setGeometry(ScaleByDpi(20), ScaleByDpi(72), ScaleByDpi(520), ScaleByDpi(150));
    mmFileList->setFont(YaHeiFont(ScaleByDpi(12)));
    QFont link = YaHeiFont(ScaleByDpi(12));
    link.setUnderline(true);
    lblConnect->setFont(link);
    // Measured after the underlined font is set, because the height found here centres the link in
    // the 28-high button row: at scale 1, a height of 16 puts it at 236 + 6 = 242.
    lblConnect->adjustSize();
    lblConnect->move(ScaleByDpi(20), ScaleByDpi(236) + (ScaleByDpi(28) - lblConnect->height()) / 2);
    for (QPushButton* b : {btnOK, btnOpenConvert})
        b->setFont(YaHeiFont(ScaleByDpi(12)));
    btnOpenConvert->setGeometry(ScaleByDpi(460), ScaleByDpi(236), ScaleByDpi(80), ScaleByDpi(28));
    // OK starts from the convert button's place on every run, so repeated layouts do not push it
    // further left. At scale 1 that is x 460; with files to convert it moves to 460 - 80 - 10 =
    // 370.
    btnOK->setGeometry(btnOpenConvert->geometry());
    // With files for the conversion tool, its button takes OK's place and OK moves left.
    if (!m_strFileList.isEmpty())
        btnOK->move(btnOpenConvert->x() - btnOK->width() - ScaleByDpi(10), btnOK->y());
}

void TfrmAddFileFailed::ScaleChanged() {
    // The order matters: centring needs the new size, and the shadow follows the dialog's final
    // size and place.
    layoutControls();
    wp::CentreOnOwner(this, parentWidget());
    m_shadow->FollowOwner();
    m_shadow->RefreshShadow();
}

QString TfrmAddFileFailed::CustomerServiceUrl() {
    // The leading :: picks the global function; without it this method would call itself without
    // end.
    return ::CustomerServiceUrl();
}

bool TfrmAddFileFailed::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblConnect && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        QDesktopServices::openUrl(QUrl(CustomerServiceUrl()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// windowHandle() is null until the dialog has a native window, hence the check before the move is
// started.
void TfrmAddFileFailed::mousePressEvent(QMouseEvent* e) {
    // The background drags the window.
    if (e->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
}

// Files the rules keep out of the list take no number: of three files with the second kept out,
// the lines read "1: ..." and "2: ...". Such files are not collected for conversion either.
void TfrmAddFileFailed::AddFailedFile(const QString& strFile, const QString& reason) {
    if (!md::IsShownInFailureList(strFile))
        return;
    ++m_nLines;
    // The path is filled in last, so a "%1" or "%2" inside a file name is not taken for a
    // placeholder.
    QString line = QStringLiteral("%1: %2").arg(m_nLines).arg(strFile);
    if (!reason.isEmpty())
        line += QStringLiteral(" (") + reason + QLatin1Char(')');
    mmFileList->appendPlainText(line);
    if (md::IsOfferedToConverter(strFile))
        m_strFileList.append(strFile);
}

QString TfrmAddFileFailed::ListText() const {
    return mmFileList->toPlainText();
}

void TfrmAddFileFailed::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Reset at each show, so a press from an earlier showing is not mistaken for a new one.
    m_bOpenConvert = false;
    btnOpenConvert->setVisible(!m_strFileList.isEmpty());
    layoutControls();
    wp::CentreOnOwner(this, parentWidget());
    m_shadow->FollowOwner();
    md::FollowScaleChanges(this, [this] { ScaleChanged(); });
}

void TfrmAddFileFailed::btnOpenConvertClick() {
    if (!m_strFileList.isEmpty()) {
        const QString dir = GetTempWorkDir();
        if (!dir.isEmpty()) {
            // The name is appended directly, so the directory must end with a separator. The time
            // stamp down to milliseconds keeps successive lists apart.
            const QString file = dir +
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                                 QStringLiteral(".txt");
            // A UTF-8 byte order mark, then one path per line with CRLF, the last line included:
            // two files give the mark, a, CRLF, b, CRLF.
            const QByteArray bytes =
                "\xEF\xBB\xBF" + m_strFileList.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
            // The global is set only after the whole file was written, so it does not name a list
            // whose writing failed.
            if (WriteFileWhole(file, bytes))
                g_strFileToConvert = file;
        }
    }
    // Set before accept(), so it is in place once the dialog closes. It records the press alone
    // and is set even when no list file was written; g_strFileToConvert carries the file.
    m_bOpenConvert = true;
    accept();
}

void TfrmAddFileFailed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Without the skin picture the dialog gets a plain dark ground, which the light label colours
    // need to stay readable.
    const QImage bk = SkinImage(QStringLiteral("MessageBK.png"));
    if (!bk.isNull())
        p.drawImage(rect(), bk);
    else
        p.fillRect(rect(), QColor(0x1B, 0x1C, 0x21));
}
