#include "startpage/TextToVoiceFrm.h"

#include "core/DpiScale.h"
#include "startpage/PageParts.h"
#include "widgets/DialogKeys.h"
#include "widgets/ForeignWindows.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"
#include "widgets/ShadowFrm.h"
#include "widgets/WindowPlacement.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

// A dialog window, not a plain one: the window system is told that it belongs to the editor
// (transient for it), so the manager keeps it above the editor when the editor is clicked or
// raised, as it does for every modal dialog.
TfrmTextToVoice::TfrmTextToVoice(QWidget* owner) : QWidget(owner, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmTextToVoice"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#frmTextToVoice{background:#535353;}"));
    setWindowModality(Qt::WindowModal);
    resize(ScaleByDpi(889), ScaleByDpi(575));
    lblTitle = new QLabel(QStringLiteral("文字转语音"), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(YaHeiFont(ScaleByDpi(14), true));
    lblTitle->setStyleSheet(QStringLiteral("color:#DADADA;background:transparent;"));
    lblTitle->move(ScaleByDpi(8), ScaleByDpi(8));
    lblTitle->installEventFilter(this);
    btnFrmClose =
        sp::MakePictureButton(this, "btnFrmClose", QStringLiteral("btnCloseApp_Normal.png"),
                              QStringLiteral("btnCloseApp_On.png"), QStringLiteral("btnCloseApp_Down.png"));
    btnFrmClose->setCursor(Qt::PointingHandCursor);
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &TfrmTextToVoice::btnFrmCloseClick);
    askToolToClose = AskForeignWindowToClose;
    // Escape on the frame's own row closes it as its close box does (the tool's window, which has
    // the keys while it is typed in, answers Escape itself the same way).
    dlgkeys::SetDialogKeys(this, {}, [this] { btnFrmCloseClick(); });
    m_shadow = new TfrmShadow(this);
}

TfrmTextToVoice::~TfrmTextToVoice() {
    releaseToolWindow();
}

int TfrmTextToVoice::TitleHeight() {
    return ScaleByDpi(34);
}

void TfrmTextToVoice::EmbedToolWindow(quintptr toolId, QWindow* tool, const QSize& toolSize) {
    releaseToolWindow();
    m_hTextToVoice = toolId;
    m_tool = tool;
    if (tool) {
        m_container = QWidget::createWindowContainer(tool, this);
        m_container->setObjectName(QStringLiteral("toolContainer"));
        m_container->setGeometry(0, TitleHeight(), toolSize.width(), toolSize.height());
        m_container->show();
    }
    resize(toolSize.width(), toolSize.height() + TitleHeight());
}

void TfrmTextToVoice::ShowModal(const QString& title) {
    lblTitle->setText(title);
    lblTitle->adjustSize();
    show();
    raise();
    activateWindow();
}

void TfrmTextToVoice::Collapse(bool collapse) {
    if (collapse) {
        hide(); // the shadow goes with it
        return;
    }
    if (!m_szOldSize.isValid())
        return;
    resize(m_szOldSize);
    show();
    raise();
}

void TfrmTextToVoice::btnFrmCloseClick() {
    if (m_hTextToVoice && askToolToClose)
        askToolToClose(m_hTextToVoice);
    close();
}

void TfrmTextToVoice::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    wp::CentreOnOwner(this, parentWidget());
    m_szOldSize = size();
}

void TfrmTextToVoice::closeEvent(QCloseEvent* event) {
    releaseToolWindow();
    QWidget::closeEvent(event);
}

void TfrmTextToVoice::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Anchored to the top right corner, as designed at (860, 10) in a frame 889 wide.
    btnFrmClose->setGeometry(width() - ScaleByDpi(29), ScaleByDpi(10), ScaleByDpi(14), ScaleByDpi(14));
    btnFrmClose->raise();
}

void TfrmTextToVoice::mousePressEvent(QMouseEvent* event) {
    // The frame has no title bar of the window system: its own title row moves it.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
}

bool TfrmTextToVoice::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblTitle && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmTextToVoice::releaseToolWindow() {
    // Out of this frame first when it still exists: the window system destroys the windows inside
    // a window that goes away, and this one belongs to another program. Deleting the container
    // then deletes only our handle on it.
    if (m_tool && m_hTextToVoice && ForeignWindowExists(m_hTextToVoice))
        m_tool->setParent(nullptr);
    delete m_container;
    m_container = nullptr;
    m_tool = nullptr;
    m_hTextToVoice = 0;
}
