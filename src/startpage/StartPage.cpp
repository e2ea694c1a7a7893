#include "startpage/StartPage.h"

#include "core/DialogFolders.h"
#include "core/DpiScale.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "project/RecentLists.h"
#include "startpage/HistoryCommands.h"
#include "startpage/ImageHistory.h"
#include "startpage/PageParts.h"
#include "startpage/StartPageRules.h"
#include "widgets/FormSupport.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"
#include "widgets/ShadowFrm.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

TStartPage::TStartPage(QWidget* owner, TStartPageContext context)
    : QDialog(owner), m_ctx(std::move(context)) {
    setWindowFlag(Qt::FramelessWindowHint);
    setModal(true);
    setWindowTitle(QApplication::applicationDisplayName());
    // Shown, moved and gone with the page.
    m_shadow = new TfrmShadow(this);
}

TStartPage::~TStartPage() = default;

QString TStartPage::Text(const char* key) {
    return FormText(QStringLiteral("frmStartGuide"), QLatin1String(key));
}

QString TStartPage::recentList() const {
    return pj::RecentListFile(m_ctx.configDir);
}

void TStartPage::InstallSampleOnFirstRun() {
    if (!m_ctx.bFirstRun)
        return;
    if (m_ctx.saveDir.isEmpty())
        m_ctx.saveDir = m_ctx.defaultSaveDir;
    sp::InstallSampleProject(m_ctx.sampleDir, m_ctx.saveDir, recentList());
}

QString TStartPage::draftList() const {
    return pj::DraftListFile(m_ctx.configDir);
}

QString TStartPage::coverList() const {
    return m_ctx.configDir + QStringLiteral("RecentlyConver.js");
}

void TStartPage::OpenHandedProject(const QString& path) {
    projectFile = path;
    m_bRet = true;
    accept();
}

void TStartPage::ChooseNewProject(int aspect) {
    WriteLog(QStringLiteral("Start page: new project, aspect %1").arg(aspect));
    aspectRatio = aspect;
    projectFile.clear();
    m_bRet = true;
    accept();
}

void TStartPage::OpenProjectDialog() {
    QString filter = FormText(QStringLiteral("msgMain"), QStringLiteral("strProjectFilter"));
    // The language's filter is "<text>|<pattern>"; Qt wants "<text>".
    filter = filter.section(u'|', 0, 0);
    if (!filter.contains(u'('))
        filter = QStringLiteral("*.pve");
    const QString file = QFileDialog::getOpenFileName(
        this, QString(), DialogStartFolder({LastDialogFolder(QStringLiteral("project")), m_ctx.saveDir}),
        filter);
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    RememberDialogFolder(QStringLiteral("project"), file);
    OpenHandedProject(file);
}

bool TStartPage::OpenListed(TImageHistory* tile, const QString& listFile) {
    if (!tile || !tile->bChangeStatus)
        return false;
    if (QFileInfo(tile->strHistoryFilePath).isFile()) {
        OpenHandedProject(tile->strHistoryFilePath);
        return true;
    }
    // Gone since the list was read: said, and the line goes (the file system is not touched).
    TfrmMessageTip box(this);
    box.SetCaption(Text("lblTipsText"), Text("lblTipsTitle"));
    box.SetType(MSGTIP_TYPE_OK);
    box.SetShowIconAndClose(false, false);
    box.exec();
    sp::ForgetListedProject(listFile, tile->strHistoryFilePath);
    return false;
}

void TStartPage::ReportOutcome(const sp::TCommandResult& result) {
    const char* key = nullptr;
    switch (result.outcome) {
    case sp::TOutcome::Done:
        return;
    case sp::TOutcome::Refused:
        key = "strRenameInvalid";
        break;
    case sp::TOutcome::Exists:
        key = "strNameExists";
        break;
    case sp::TOutcome::Missing:
        key = "lblTipsText";
        break;
    case sp::TOutcome::Failed:
        key = "strFileOperationFailed";
        break;
    case sp::TOutcome::ListFailed:
        key = "strListNotWritten";
        break;
    }
    WriteLog(QStringLiteral("Start page command: %1 (%2)").arg(QLatin1String(key), result.path));
    ShowMessageTip(this, Text(key), MSGTIP_TYPE_OK);
}

void TStartPage::showEvent(QShowEvent* event) {
    // The page opens centred on its screen, and after a tool run where it stood. The place is
    // asked for, not left to the window manager: a manager that places a window itself need not
    // say where, and the page's pop-ups and dialogs, placed from where Qt believes it stands, would
    // open away from it. Once shown, its place is checked against the window system's.
    if (!event->spontaneous()) {
        if (!m_hasPlace) {
            QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
            m_place = s ? wp::CentredOn(s->availableGeometry(), wp::FrameSize(this)) : pos();
            m_hasPlace = true;
        }
        wp::PlaceWindow(this, nullptr, [this] { return m_place; });
    }
    QDialog::showEvent(event);
    placeShadow();
    watchScreen();
}

void TStartPage::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        // Where its frame stands now, moved by the user or by a change of display: from the
        // manager's frame widths as the window has them, not from those the widget keeps (they
        // may be the 1x1 frame read while the manager built it, and the page would come back a
        // title bar lower, since it is put back by its frame).
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        m_place = frame.left() >= 0 && frame.top() >= 0
                      ? geometry().topLeft() - QPoint(frame.left(), frame.top())
                      : pos();
    }
    QDialog::hideEvent(event);
}

void TStartPage::watchScreen() {
    QWindow* window = windowHandle();
    if (!window)
        return;
    for (const QMetaObject::Connection& c : std::as_const(m_screenConnections))
        disconnect(c);
    m_screenConnections.clear();
    m_screenConnections << connect(window, &QWindow::screenChanged, this, [this] {
        watchScreen();
        DisplayChanged();
    });
    if (QScreen* s = window->screen()) {
        m_screenConnections << connect(s, &QScreen::availableGeometryChanged, this,
                                       &TStartPage::DisplayChanged);
        m_screenConnections << connect(s, &QScreen::logicalDotsPerInchChanged, this,
                                       &TStartPage::DisplayChanged);
    }
}

void TStartPage::DisplayChanged() {
    QScreen* s = windowHandle() ? windowHandle()->screen() : screen();
    if (!s)
        return;
    // The program-wide factor follows the page's display, as the main window's does.
    ApplyDisplay(s->availableGeometry(), std::max(1.0, s->logicalDotsPerInch() / 96.0));
}

void TStartPage::ApplyDisplay(const QRect& workArea, double dpi) {
    g_fDPI = dpi;
    const QRect target = sp::DisplayChangeGeometry(workArea, g_fDPI, geometry());
    if (target != geometry())
        setGeometry(target); // the resize lays the page out
    placeShadow();
    sp::LoadTitleButtonPictures({btnShowMore, btnMin, btnFrmClose});
    LoadToolTilePictures();
    RebuildLists();
}

void TStartPage::MakeTitleButtons(int size) {
    const sp::TTitleButtons tb = sp::MakeTitleButtons(this, size);
    btnShowMore = tb.more;
    btnMin = tb.min;
    btnFrmClose = tb.close;
    connect(btnFrmClose, &TRdImageButton::OnClick, this, &QDialog::reject);
    connect(btnMin, &TRdImageButton::OnClick, this, &QWidget::showMinimized);
    connect(btnShowMore, &TRdImageButton::OnClick, this, [this] {
        if (showMore)
            showMore(btnShowMore);
    });
}

void TStartPage::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    placeShadow();
}

void TStartPage::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeShadow();
}

void TStartPage::placeShadow() {
    if (m_shadow && isVisible())
        m_shadow->FollowOwner();
}

void TStartPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TStartPage::mousePressEvent(QMouseEvent* event) {
    // A press on the background moves the window.
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
    QDialog::mousePressEvent(event);
}

void TStartPage::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void TStartPage::mouseReleaseEvent(QMouseEvent* event) {
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}
