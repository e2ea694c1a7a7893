#include "media/AddFileFailedFrm.h"

#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "media/ImportRules.h"
#include "widgets/FormSupport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

QString g_strFileToConvert;

TfrmAddFileFailed::TfrmAddFileFailed(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("frmAddFileFailed"));
    resize(ScaleByDpi(560), ScaleByDpi(280));
    const QString section = QStringLiteral("frmAddFileFailed");
    QString text;
    lblTitle = new QLabel(ReadIniString(g_strLangFile, section, QStringLiteral("lblTitle"), text), this);
    lblTitle->setGeometry(ScaleByDpi(20), ScaleByDpi(12), ScaleByDpi(520), ScaleByDpi(24));
    lblTitle->setFont(YaHeiFont(ScaleByDpi(14), true));
    lblTip = new QLabel(ReadIniString(g_strLangFile, section, QStringLiteral("lblTip"), text), this);
    lblTip->setGeometry(ScaleByDpi(20), ScaleByDpi(44), ScaleByDpi(520), ScaleByDpi(22));
    mmFileList = new QPlainTextEdit(this);
    mmFileList->setReadOnly(true);
    mmFileList->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmFileList->setGeometry(ScaleByDpi(20), ScaleByDpi(72), ScaleByDpi(520), ScaleByDpi(150));
    btnOK = new QPushButton(ReadIniString(g_strLangFile, section, QStringLiteral("btnOK"), text), this);
    btnOK->setGeometry(ScaleByDpi(460), ScaleByDpi(236), ScaleByDpi(80), ScaleByDpi(28));
    btnOpenConvert = new QPushButton(
        ReadIniString(g_strLangFile, QStringLiteral("frmMain"), QStringLiteral("strConvert"), text), this);
    btnOpenConvert->setGeometry(btnOK->geometry());
    btnOpenConvert->hide();
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOpenConvert, &QPushButton::clicked, this, &TfrmAddFileFailed::btnOpenConvertClick);
    setStyleSheet(QStringLiteral("QLabel{color:#C5C9D2;} QPlainTextEdit{color:#C5C9D2;background:#24262D;"
                                 "border:1px solid #3A3D46;} QPushButton{color:#C5C9D2;background:#2A2C33;"
                                 "border:1px solid #3A3D46;border-radius:4px;}"));
}

void TfrmAddFileFailed::AddFailedFile(const QString& strFile) {
    if (!md::IsShownInFailureList(strFile))
        return;
    ++m_nLines;
    mmFileList->appendPlainText(QStringLiteral("%1: %2").arg(m_nLines).arg(strFile));
    if (md::IsOfferedToConverter(strFile))
        m_strFileList.append(strFile);
}

QString TfrmAddFileFailed::ListText() const {
    return mmFileList->toPlainText();
}

void TfrmAddFileFailed::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    m_bOpenConvert = false;
    if (!m_strFileList.isEmpty()) {
        btnOpenConvert->show();
        btnOK->move(btnOpenConvert->x() - btnOK->width() - ScaleByDpi(10), btnOK->y());
    }
    if (parentWidget())
        move(parentWidget()->window()->geometry().center() - rect().center());
}

void TfrmAddFileFailed::btnOpenConvertClick() {
    if (!m_strFileList.isEmpty()) {
        const QString dir = GetTempWorkDir();
        if (!dir.isEmpty()) {
            const QString file = dir +
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                                 QStringLiteral(".txt");
            QSaveFile out(file);
            if (out.open(QIODevice::WriteOnly)) {
                out.write("\xEF\xBB\xBF");
                out.write(m_strFileList.join(QStringLiteral("\r\n")).toUtf8());
                out.write("\r\n");
                if (out.commit())
                    g_strFileToConvert = file;
            }
        }
    }
    m_bOpenConvert = true;
    accept();
}

void TfrmAddFileFailed::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage bk = SkinImage(QStringLiteral("MessageBK.png"));
    if (!bk.isNull())
        p.drawImage(rect(), bk);
    else
        p.fillRect(rect(), QColor(0x1B, 0x1C, 0x21));
}
