#include "media/FileInfoFrm.h"

#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/SizeText.h"
#include "widgets/FormSupport.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

TfrmFileInfo::TfrmFileInfo(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("frmFileInfo"));
    resize(ScaleByDpi(470), ScaleByDpi(640));
    lblTitle = new QLabel(this);
    lblTitle->setGeometry(ScaleByDpi(20), ScaleByDpi(12), ScaleByDpi(380), ScaleByDpi(26));
    lblTitle->setFont(YaHeiFont(ScaleByDpi(14), true));
    btnFrmClose = new QPushButton(QStringLiteral("✕"), this);
    btnFrmClose->setGeometry(width() - ScaleByDpi(40), ScaleByDpi(10), ScaleByDpi(30), ScaleByDpi(30));
    connect(btnFrmClose, &QPushButton::clicked, this, &QDialog::reject);
    int y = ScaleByDpi(56);
    auto row = [&](const char* captionKey) {
        auto* caption = new QLabel(this);
        caption->setGeometry(ScaleByDpi(36), y, ScaleByDpi(130), ScaleByDpi(24));
        m_captions.append({caption, QString::fromLatin1(captionKey)});
        auto* value = new QLabel(this);
        value->setGeometry(ScaleByDpi(170), y, ScaleByDpi(264), ScaleByDpi(24));
        y += ScaleByDpi(34);
        return value;
    };
    auto section = [&](const char* key) {
        y += ScaleByDpi(10);
        auto* title = new QLabel(this);
        title->setGeometry(ScaleByDpi(24), y, ScaleByDpi(400), ScaleByDpi(24));
        title->setFont(YaHeiFont(ScaleByDpi(13), true));
        m_captions.append({title, QString::fromLatin1(key)});
        y += ScaleByDpi(32);
    };
    lblFileName = row("lblFileNameTip");
    lblLocation = row("lblLocationTip");
    lblLength = row("lblLengthTip");
    lblSize = row("lblSizeTip");
    section("lblVideoInfo");
    lblVCode = row("lblVCodeTip");
    lblFrameSize = row("lblFrameSizeTip");
    lblFrameRate = row("lblFrameRateTip");
    lblVBitRate = row("lblVBitRateTip");
    section("lblAudioInfo");
    lblACode = row("lblACodeTip");
    lblChannelCount = row("lblChannelCountTip");
    lblABitRate = row("lblABitRateTip");
    btnOK = new QPushButton(this);
    btnOK->setGeometry((width() - ScaleByDpi(80)) / 2, height() - ScaleByDpi(52), ScaleByDpi(80),
                       ScaleByDpi(28));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    setStyleSheet(QStringLiteral("QLabel{color:#C5C9D2;} QPushButton{color:#C5C9D2;background:#2A2C33;"
                                 "border:1px solid #3A3D46;border-radius:4px;}"));
    LoadLang(g_strLangFile);
}

void TfrmFileInfo::LoadLang(const QString& strSourceFile) {
    const QString sectionName = QStringLiteral("frmFileInfo");
    QString text;
    lblTitle->setText(ReadIniString(strSourceFile, sectionName, QStringLiteral("lblTitle"), text));
    for (const auto& [label, key] : m_captions)
        label->setText(ReadIniString(strSourceFile, sectionName, key, text));
    btnOK->setText(ReadIniString(strSourceFile, sectionName, QStringLiteral("btnOK"), text));
    btnFrmClose->setToolTip(
        ReadIniString(strSourceFile, QStringLiteral("frmMain"), QStringLiteral("btnFrmClose_Hint"), text));
}

void TfrmFileInfo::show(const md::FileInfoTexts& t) {
    m_texts = t;
    auto elide = [](QLabel* label, const QString& text) {
        label->setText(label->fontMetrics().elidedText(text, Qt::ElideRight, label->width()));
        label->setToolTip(text);
    };
    elide(lblFileName, t.name);
    elide(lblLocation, t.location);
    lblLength->setText(t.length);
    lblSize->setText(t.size);
    lblVCode->setText(t.vcode);
    lblFrameSize->setText(t.frameSize);
    lblFrameRate->setText(t.frameRate);
    lblVBitRate->setText(t.vbitRate);
    lblACode->setText(t.acode);
    lblChannelCount->setText(t.channels);
    lblABitRate->setText(t.abitRate);
}

void TfrmFileInfo::LoadFileInfo(const QString& strFile) {
    show(md::FileInfoFromProbe(strFile, GetFileSize64(strFile), md::ProbeFileInfo(strFile)));
}

void TfrmFileInfo::LoadVideoInfo(const TAddVideoInfo& info) {
    show(md::FileInfoFromRecord(info, GetFileSize64(info.strPath)));
}

void TfrmFileInfo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage bk = SkinImage(QStringLiteral("FileInfoBk.png"));
    if (!bk.isNull())
        p.drawImage(rect(), bk);
    else
        p.fillRect(rect(), QColor(0x1B, 0x1C, 0x21));
}
