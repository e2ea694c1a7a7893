/*
 * Shows a waiting window while a tool program starts. The constructor builds the parts and leaves
 * both timers stopped; SetAnimationType then chooses the name and picture from a table indexed by
 * tool code, and showing the window starts the timers. One timer slides the bar, the other limits
 * the wait. The close button and the time limit only emit signals, so whoever owns the window must
 * connect to them and take it down.
 */
#include "startpage/StartToolsAnimationFrm.h"

#include "core/DpiScale.h"
#include "startpage/PageParts.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

namespace {
// An entry's position in the table below is its tool code, so the entries must stay in the order
// of TToolCode: code 4, kToolCutout, reads the fifth entry.
struct TToolLook {
    const char* key;
    const char* picture;
};
// Name key ([frmStartGuide]) and picture (skin "ToolsStart/") of each tool code.
constexpr TToolLook kLooks[] = {
    {"lblFunction_VideoSplit", "imgVideoSplit.png"},
    {"lblFunction_VideoJoin", "imgVideoJoin.png"},
    {"lblFunction_ScreenRecord", "imgScreenRecord.png"},
    {"lblFunctionAETemplate", "imgAETemplate.png"},
    {"lblFunction_Cutout", "imgVideoSegment.png"},
    {"lblFunctionConvert", "imgVideoConvert.png"},
    {"lblFunctionText2Voice", "imgText2Voice.png"},
    {"lblFunctionWatermarkRemove", "imgWatermarkRemove.png"},
    {"lblFunctionText2Video", "imgText2Video.png"},
    {"lblFunctionCompress", "imgVideoCompression.png"},
    {"lblFunctionAudioExtract", "imgVoiceExtract.png"},
    {"lblFunctionAddWatermark", "imgAddWatermark.png"},
    {"lblFunctionVideoToGIF", "imgVideoToGIF.png"},
    {"lblFunctionVideoCutting", "imgVideoCutting.png"},
};
} // namespace

TfrmStartToolsAnimation::TfrmStartToolsAnimation(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
    setObjectName(QStringLiteral("frmStartToolsAnimation"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#frmStartToolsAnimation{background:#202020;}"));
    // Fixed before the children are made, since rect(), width() and height() place them below.
    setFixedSize(ScaleByDpi(700), ScaleByDpi(240));
    // Created first, so it lies at the bottom of the stack and the texts, bar and close button
    // show above it.
    imgBK = new QLabel(this);
    imgBK->setGeometry(rect());
    imgBK->setScaledContents(true);
    lblToolsName = new QLabel(QStringLiteral("视频编辑"), this);
    lblToolsName->setObjectName(QStringLiteral("lblToolsName"));
    lblToolsName->setStyleSheet(QStringLiteral("color:white;font-size:%1px;").arg(ScaleByDpi(28)));
    lblToolsName->move(ScaleByDpi(87), ScaleByDpi(89));
    lblTip = new QLabel(FormText(QStringLiteral("frmMain"), QStringLiteral("lblOpenWait")), this);
    lblTip->setStyleSheet(QStringLiteral("color:#999999;font-size:%1px;").arg(ScaleByDpi(14)));
    lblTip->move(ScaleByDpi(88), ScaleByDpi(135));
    spLoadBK = new QWidget(this);
    spLoadBK->setAttribute(Qt::WA_StyledBackground);
    spLoadBK->setStyleSheet(QStringLiteral("background:#4D4D4D;"));
    spLoadBK->setGeometry(0, height() - ScaleByDpi(8), width(), ScaleByDpi(8));
    spLoad = new QWidget(this);
    spLoad->setAttribute(Qt::WA_StyledBackground);
    spLoad->setStyleSheet(QStringLiteral("background:#2588FF;"));
    // Starts wholly outside the left edge; at scale 1 the first tick moves it from -200 to -150
    // and 50 pixels come into view.
    spLoad->setGeometry(-ScaleByDpi(200), spLoadBK->y(), ScaleByDpi(200), ScaleByDpi(8));
    btnFrmClose =
        sp::MakePictureButton(this, "btnFrmClose", QStringLiteral("btnCloseApp_Normal.png"),
                              QStringLiteral("btnCloseApp_On.png"), QStringLiteral("btnCloseApp_Down.png"));
    btnFrmClose->setGeometry(width() - ScaleByDpi(22), ScaleByDpi(8), ScaleByDpi(14), ScaleByDpi(14));
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &TfrmStartToolsAnimation::cancelRequested);
    TimerLoad = new QTimer(this);
    // 25 steps a second; at scale 1 the bar passes through 18 positions, -150 to 700, in about 0.7
    // seconds.
    TimerLoad->setInterval(40);
    connect(TimerLoad, &QTimer::timeout, this, &TfrmStartToolsAnimation::TimerLoadTimer);
    TimerCloseSelf = new QTimer(this);
    TimerCloseSelf->setSingleShot(true);
    TimerCloseSelf->setInterval(12000);
    connect(TimerCloseSelf, &QTimer::timeout, this, &TfrmStartToolsAnimation::timedOut);
}

void TfrmStartToolsAnimation::SetAnimationType(int nType) {
    m_nAnimationType = nType;
    // The code is stored even when it is outside the table, and the background picture then stays
    // as it was. The cast keeps the comparison signed.
    if (nType < 0 || nType >= int(std::size(kLooks))) {
        lblToolsName->clear();
        return;
    }
    lblToolsName->setText(FormText(QStringLiteral("frmStartGuide"), QLatin1String(kLooks[nType].key)));
    // No layout manages the label, so it must be resized by hand or a longer name would be cut
    // off.
    lblToolsName->adjustSize();
    const QPixmap picture =
        sp::SkinPixmap(QStringLiteral("ToolsStart/") + QLatin1String(kLooks[nType].picture));
    // A picture that cannot be loaded leaves the previous background in place.
    if (!picture.isNull())
        imgBK->setPixmap(picture);
}

int TfrmStartToolsAnimation::NextBarLeft(int left, int barWidth, int windowWidth) {
    const int next = left + 50;
    // With a bar of 200 in a window of 700, left 650 goes to 700, which is not yet past the width;
    // the next step, 750, wraps to -150, so 50 pixels show at once.
    return next > windowWidth ? 50 - barWidth : next;
}

void TfrmStartToolsAnimation::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setWindowTitle(QApplication::applicationDisplayName());
    TimerLoad->start();
    // Starting a running timer begins its interval again, so each showing gets the full 12
    // seconds.
    TimerCloseSelf->start();
}

void TfrmStartToolsAnimation::TimerLoadTimer() {
    spLoad->move(NextBarLeft(spLoad->x(), spLoad->width(), width()), spLoad->y());
}
