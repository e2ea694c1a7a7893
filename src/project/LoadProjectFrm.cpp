#include "project/LoadProjectFrm.h"

#include "core/DpiScale.h"
#include "widgets/DialogKeys.h"
#include "widgets/FormSupport.h"
#include "widgets/ShadowFrm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace pj {

ProgressBarPieces LayoutProgressBar(int nPos, int trackWidth, int capWidth) {
    ProgressBarPieces p;
    p.percent = std::clamp(nPos, 0, 100);
    p.filled = p.percent * std::max(trackWidth, 0) / 100;
    if (p.filled > 4) {
        p.rightCapShown = true;
        p.leftCap = capWidth;
        p.middleLeft = capWidth;
        p.middleWidth = std::max(p.filled - 2 * capWidth, 0);
    } else {
        p.leftCap = p.filled;
        p.middleLeft = p.filled;
        p.middleWidth = 0;
    }
    return p;
}

int NextToolProgress(int current, bool* stop) {
    int next = current + 5;
    const bool done = next > 94;
    if (done)
        next = 95;
    if (stop)
        *stop = done;
    return next;
}

} // namespace pj

namespace {

// The track, with the filled middle piece painted over it.
class ProgressTrack : public QWidget {
public:
    explicit ProgressTrack(QWidget* parent) : QWidget(parent) {}
    int percent = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal r = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x3A, 0x40, 0x48));
        p.drawRoundedRect(rect(), r, r);
        // The caps are as wide as the bar is high; the middle piece reaches into them so
        // the fill keeps round ends.
        const pj::ProgressBarPieces pieces = pj::LayoutProgressBar(percent, width(), height() / 2);
        if (pieces.filled <= 0)
            return;
        p.setBrush(QColor(0x1E, 0x9B, 0xFF));
        p.drawRoundedRect(QRectF(0, 0, pieces.filled, height()), r, r);
    }
};

} // namespace

TfrmLoadProject::TfrmLoadProject(QWidget* owner, int nFunction) : QDialog(owner), m_nFunction(nFunction) {
    setObjectName(QStringLiteral("frmLoadProject"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);
    resize(ScaleByDpi(560), ScaleByDpi(240));

    lblTitle = new QLabel(this);
    lblTitle->setGeometry(ScaleByDpi(24), ScaleByDpi(16), ScaleByDpi(440), ScaleByDpi(28));
    lblTitle->setFont(YaHeiFont(ScaleByDpi(16), true));
    lblTitle->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    lblTip = new QLabel(this);
    lblTip->setGeometry(ScaleByDpi(30), ScaleByDpi(78), ScaleByDpi(500), ScaleByDpi(24));
    lblTip->setFont(YaHeiFont(ScaleByDpi(13)));
    lblTip->setStyleSheet(QStringLiteral("color:#C8C8C8;"));
    imgPBBK = new ProgressTrack(this);
    imgPBBK->setObjectName(QStringLiteral("imgPBBK"));
    imgPBBK->setGeometry(ScaleByDpi(30), ScaleByDpi(120), ScaleByDpi(440), ScaleByDpi(12));
    lblPercent = new QLabel(this);
    lblPercent->setGeometry(ScaleByDpi(480), ScaleByDpi(112), ScaleByDpi(60), ScaleByDpi(28));
    lblPercent->setFont(YaHeiFont(ScaleByDpi(13)));
    lblPercent->setStyleSheet(QStringLiteral("color:#FFFFFF;"));
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(ScaleByDpi(440), ScaleByDpi(184), ScaleByDpi(96), ScaleByDpi(32));
    btnCancel->setStyleSheet(
        QStringLiteral("QPushButton{color:#FFFFFF;background:#3A4048;border:none;border-radius:4px;}"
                       "QPushButton:hover{background:#4A525C;}QPushButton:pressed{background:#2E343B;}"));
    btnFrmClose = new QPushButton(QStringLiteral("\u2715"), this);
    btnFrmClose->setFocusPolicy(Qt::NoFocus); // the title row's box: Return never lands on it
    btnFrmClose->setObjectName(QStringLiteral("btnFrmClose"));
    btnFrmClose->setGeometry(ScaleByDpi(520), ScaleByDpi(12), ScaleByDpi(28), ScaleByDpi(28));
    btnFrmClose->setStyleSheet(QStringLiteral("QPushButton{color:#C8C8C8;background:transparent;border:none;}"
                                              "QPushButton:hover{color:#FFFFFF;}"));
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnFrmClose, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    // Escape cancels as the Cancel button does: the waiting window of a tool asks the tool to stop
    // (a plain reject would only hide the window and leave the tool starting).
    dlgkeys::SetDialogKeys(this, {}, [this] { btnCancelClick(); });

    // The loader starts on the event loop's next turn after the window shows: it reads on its
    // worker while the window paints, so waiting for the paint first only made every opening that
    // much later (half a second of a large project's 1.5 s).
    Timer1 = new QTimer(this);
    Timer1->setInterval(0);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    TimerLoadTextToVoice = new QTimer(this);
    TimerLoadTextToVoice->setInterval(50);
    connect(TimerLoadTextToVoice, &QTimer::timeout, this, [this] { TimerLoadTextToVoiceTimer(); });

    const QString section = QStringLiteral("frmLoadProject");
    if (m_nFunction == LoadProjectFile) {
        lblTitle->setText(FormText(section, QStringLiteral("lblTitle")));
        lblTip->setText(FormText(section, QStringLiteral("lblTip")));
        btnFrmClose->hide();
    } else {
        lblTitle->setText(FormText(section, QStringLiteral("lblTitle_TextToVoice")));
        lblTip->setText(m_nFunction == TextToVoice ? FormText(section, QStringLiteral("lblTip_TextToVoice"))
                                                   : FormText(section, QStringLiteral("lblTip_TextToVideo")));
    }
    btnCancel->setText(FormText(section, QStringLiteral("btnCancel")));
    SetPbPosition(0);
    // Shown, hidden and gone with this window.
    m_shadow = new TfrmShadow(this);
}

TfrmLoadProject::~TfrmLoadProject() = default;

void TfrmLoadProject::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CentreOnOwnerWindow(this);
    if (m_shadow)
        m_shadow->FollowOwner();
    SetPbPosition(0);
    if (m_nFunction == LoadProjectFile)
        Timer1->start();
    else
        TimerLoadTextToVoice->start();
}

void TfrmLoadProject::closeEvent(QCloseEvent* event) {
    TimerLoadTextToVoice->stop();
    QDialog::closeEvent(event);
}

void TfrmLoadProject::paintEvent(QPaintEvent*) {
    PaintRoundedSkin(this, QStringLiteral("ConvertBK.png"), 5);
}

void TfrmLoadProject::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_bDragging = true;
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void TfrmLoadProject::mouseMoveEvent(QMouseEvent* event) {
    if (m_bDragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
    }
}

void TfrmLoadProject::SetPbPosition(int nPos) {
    const pj::ProgressBarPieces pieces = pj::LayoutProgressBar(nPos, imgPBBK->width(), imgPBBK->height() / 2);
    // The loader's progress is asked for every tenth of a second and stands still while the
    // project is built: a bar as it is shown is not drawn again (the see-through window is drawn
    // whole with it).
    auto* track = static_cast<ProgressTrack*>(imgPBBK);
    if (pieces.percent == track->percent && !lblPercent->text().isEmpty())
        return;
    m_nPbPosition = pieces.percent;
    track->percent = pieces.percent;
    imgPBBK->update();
    lblPercent->setText(QStringLiteral("%1%").arg(pieces.percent));
}

void TfrmLoadProject::Timer1Timer() {
    Timer1->stop();
    if (startLoad)
        startLoad();
}

void TfrmLoadProject::TimerLoadTextToVoiceTimer() {
    bool stop = false;
    m_nPbPosition = pj::NextToolProgress(m_nPbPosition, &stop);
    if (stop)
        TimerLoadTextToVoice->stop();
    SetPbPosition(m_nPbPosition);
}

void TfrmLoadProject::reject() {
    if (m_nFunction == LoadProjectFile) {
        btnCancelClick();
        return;
    }
    QDialog::reject();
}

void TfrmLoadProject::btnCancelClick() {
    if (m_nFunction == LoadProjectFile) {
        // The window stays until the loader has stopped and closes it.
        m_bCancelLoad = true;
        btnCancel->setEnabled(false);
        if (cancelLoad)
            cancelLoad();
        return;
    }
    m_bCancelLoad = true;
    if (cancelRun)
        cancelRun();
    QDialog::reject();
}
