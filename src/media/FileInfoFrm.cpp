/*
 * Shows a file's details as rows of caption and value labels in a frameless dialog. The
 * constructor makes the labels through two helpers that also list them, in m_rows for the layout
 * and in m_captions for translation, so both jobs are loops over those lists. Loading a file or a
 * stored record yields a set of texts that show() puts into the labels and keeps, so that they can
 * be fitted again when the scale changes.
 */
#include "media/FileInfoFrm.h"

#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/SizeText.h"
#include "media/ScaleFollower.h"
#include "widgets/DialogKeys.h"
#include "widgets/FormSupport.h"
#include "widgets/ShadowFrm.h"
#include "widgets/TextMeasure.h"
#include "widgets/WindowPlacement.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

TfrmFileInfo::TfrmFileInfo(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("frmFileInfo"));
    lblTitle = new QLabel(this);
    btnFrmClose = new QPushButton(QStringLiteral("✕"), this);
    btnFrmClose->setFocusPolicy(Qt::NoFocus); // the title row's box: Return never lands on it
    btnFrmClose->setObjectName(QStringLiteral("btnFrmClose"));
    connect(btnFrmClose, &QPushButton::clicked, this, &QDialog::reject);
    // The order of these calls is the order on screen, since the layout walks m_rows from top to
    // bottom. A caption added here is translated without further code.
    auto row = [this](const char* captionKey) {
        auto* caption = new QLabel(this);
        m_captions.append({caption, QString::fromLatin1(captionKey)});
        auto* value = new QLabel(this);
        m_rows.append(qMakePair(caption, value));
        return value;
    };
    // The null value label marks the entry as a section title; layoutControls tests for it.
    auto section = [this](const char* key) {
        auto* title = new QLabel(this);
        m_captions.append({title, QString::fromLatin1(key)});
        m_rows.append(qMakePair(title, static_cast<QLabel*>(nullptr)));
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
    btnOK->setObjectName(QStringLiteral("btnOK"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    dlgkeys::SetDialogKeys(this, dlgkeys::Press(btnOK), dlgkeys::Press(btnFrmClose));
    setStyleSheet(QStringLiteral("QLabel{color:#C5C9D2;} QPushButton{color:#C5C9D2;background:#2A2C33;"
                                 "border:1px solid #3A3D46;border-radius:4px;}"));
    // Runs once all rows exist and before any texts are loaded, because show() cuts long texts to
    // the width the labels have at that moment.
    layoutControls();
    LoadLang(g_strLangFile);
    // The shadow is made with the dialog and kept 6 px up and left of it, 12 px larger.
    m_shadow = new TfrmShadow(this);
}

void TfrmFileInfo::layoutControls() {
    // The size comes first: the close box and the OK button below are placed from width() and
    // height().
    resize(ScaleByDpi(470), ScaleByDpi(640));
    lblTitle->setGeometry(ScaleByDpi(20), ScaleByDpi(12), ScaleByDpi(380), ScaleByDpi(26));
    lblTitle->setFont(YaHeiFont(ScaleByDpi(14), true));
    // The close box is centred on the title.
    btnFrmClose->setGeometry(width() - ScaleByDpi(40),
                             lblTitle->y() + (lblTitle->height() - ScaleByDpi(30)) / 2, ScaleByDpi(30),
                             ScaleByDpi(30));
    // y runs down the rows. Before scaling, the four file rows start at 56 and step by 34 to 192,
    // the video title then sits at 202 and its first row at 234.
    int y = ScaleByDpi(56);
    for (const auto& [caption, value] : m_rows) {
        if (!value) { // a section title
            y += ScaleByDpi(10);
            caption->setGeometry(ScaleByDpi(24), y, ScaleByDpi(400), ScaleByDpi(24));
            caption->setFont(YaHeiFont(ScaleByDpi(13), true));
            y += ScaleByDpi(32);
            continue;
        }
        caption->setGeometry(ScaleByDpi(36), y, ScaleByDpi(130), ScaleByDpi(24));
        caption->setFont(YaHeiFont(ScaleByDpi(12)));
        value->setGeometry(ScaleByDpi(170), y, ScaleByDpi(264), ScaleByDpi(24));
        value->setFont(YaHeiFont(ScaleByDpi(12)));
        y += ScaleByDpi(34);
    }
    btnOK->setGeometry((width() - ScaleByDpi(80)) / 2, height() - ScaleByDpi(52), ScaleByDpi(80),
                       ScaleByDpi(28));
    SetRoundWindowRegion(this, 9);
}

// The order matters: the new layout sets label widths and fonts, the texts are then cut to them,
// the resized dialog is centred again, and the shadow follows last, when size and position are
// final.
void TfrmFileInfo::ScaleChanged() {
    layoutControls();
    show(m_texts); // the ellipses follow the new widths
    wp::CentreOnOwner(this, parentWidget());
    m_shadow->FollowOwner();
    m_shadow->RefreshShadow();
}

void TfrmFileInfo::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    wp::CentreOnOwner(this, parentWidget());
    md::FollowScaleChanges(this, [this] { ScaleChanged(); });
}

// windowHandle() is null until the dialog has a native window, hence the test.
void TfrmFileInfo::mousePressEvent(QMouseEvent* e) {
    // The background drags the window.
    if (e->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
}

void TfrmFileInfo::LoadLang(const QString& strSourceFile) {
    const QString sectionName = QStringLiteral("frmFileInfo");
    QString text;
    lblTitle->setText(ReadIniString(strSourceFile, sectionName, QStringLiteral("lblTitle"), text));
    for (const auto& [label, key] : m_captions)
        label->setText(ReadIniString(strSourceFile, sectionName, key, text));
    btnOK->setText(ReadIniString(strSourceFile, sectionName, QStringLiteral("btnOK"), text));
    // This tip is read from the main window's section, not from the dialog's own.
    btnFrmClose->setToolTip(
        ReadIniString(strSourceFile, QStringLiteral("frmMain"), QStringLiteral("btnFrmClose_Hint"), text));
}

// Fills the labels; it does not open the dialog. ScaleChanged passes m_texts itself, so t may be
// the member, and assigning it to itself changes nothing.
void TfrmFileInfo::show(const md::FileInfoTexts& t) {
    m_texts = t;
    // Name and location can be longer than their labels, so they are cut with an ellipsis on the
    // right and the tooltip carries the full text.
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

// The engine is asked directly, so the caller waits for its answer. If it cannot read the file,
// name, location and size still appear, with a length of zero.
void TfrmFileInfo::LoadFileInfo(const QString& strFile) {
    show(md::FileInfoFromProbe(strFile, GetFileSize64(strFile), md::ProbeFileInfo(strFile)));
}

// The engine is not asked here, so the video and audio rows show the placeholder.
void TfrmFileInfo::LoadVideoInfo(const TAddVideoInfo& info) {
    show(md::FileInfoFromRecord(info, GetFileSize64(info.strPath)));
}

// The skin picture is stretched over the whole dialog; without it a flat dark fill is drawn.
void TfrmFileInfo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage bk = SkinImage(QStringLiteral("FileInfoBk.png"));
    if (!bk.isNull())
        p.drawImage(rect(), bk);
    else
        p.fillRect(rect(), QColor(0x1B, 0x1C, 0x21));
}
