// The borderless main window: its painted frame, dragging by its own surface,
// resizing by its edges, maximise and restore, the three splitters, and the
// reactions to display and DPI changes. The window system moves and resizes the
// window where it can (startSystemMove, startSystemResize); without a window
// manager the frame does it by hand, with the outline window for edge resizes.
#include "shell/MainFrm.h"

#include "core/DpiScale.h"
#include "core/FoundationGlobals.h"
#include "core/Log.h"
#include "shell/FrameRules.h"
#include "shell/MainLayoutRules.h"
#include "shell/NeighbourServices.h"
#include "shell/Satellites.h"
#include "shell/ShellGlobals.h"
#include "shell/WindowScaleFrm.h"
#include "timeline/TimelineView.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"
#include "widgets/StaleHover.h"
#include "widgets/WindowStartState.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>

namespace {
QRect workAreaOf(const QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1040);
}

const QImage& frameSkin() {
    static QString loadedFrom;
    static QImage skin;
    const QString file = g_strImagesDir + QStringLiteral("imgMainBk.bmp");
    if (file != loadedFrom) {
        loadedFrom = file;
        skin = QImage(file);
    }
    return skin;
}
} // namespace

// ------------------------------------------------------------------ painting

void TfrmMain::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage& skin = frameSkin();
    const int W = width(), H = height();
    if (skin.width() <= 8 || skin.height() <= 38) {
        p.fillRect(rect(), QColor(0x15, 0x13, 0x0F));
        return;
    }
    const int iw = skin.width(), ih = skin.height();
    const int t = ScaleSize(34);
    // Seven pieces of the skin picture, each stretched; the centre also covers the sides.
    const struct {
        QRect src, dst;
    } pieces[] = {
        {QRect(QPoint(4, 34), QPoint(iw - 4, ih - 4)), QRect(0, 0, W, H)},
        {QRect(0, 0, 4, 34), QRect(0, 0, 4, t)},
        {QRect(4, 0, iw - 8, 34), QRect(2, 0, W - 4, t)},
        {QRect(iw - 4, 0, 4, 34), QRect(W - 4, 0, 4, t)},
        {QRect(0, ih - 4, 4, 4), QRect(0, H - 4, 4, 4)},
        {QRect(4, ih - 4, iw - 8, 4), QRect(4, H - 4, W - 8, 4)},
        {QRect(iw - 4, ih - 4, 4, 4), QRect(W - 4, H - 4, 4, 4)},
    };
    for (const auto& piece : pieces)
        p.drawImage(piece.dst, skin, piece.src);
}

// ------------------------------------------------------------------ mouse on the frame

void TfrmMain::mousePressEvent(QMouseEvent* event) {
    FormMouseDown(event->position().toPoint(), event->globalPosition().toPoint());
    event->accept();
}

void TfrmMain::mouseMoveEvent(QMouseEvent* event) {
    FormMouseMove(event->position().toPoint(), event->globalPosition().toPoint());
    event->accept();
}

void TfrmMain::mouseReleaseEvent(QMouseEvent* event) {
    FormMouseUp();
    event->accept();
}

void TfrmMain::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    FormDblClick();
}

void TfrmMain::FormMouseDown(QPoint client, QPoint screen) {
    // The press acts by what lies under it, as the hover shows it.
    FormMouseMove(client, screen);
    const Qt::CursorShape shape = cursor().shape();
    m_nMouseDownClientY = client.y();
    if (shape == Qt::SplitVCursor || shape == Qt::SplitHCursor) {
        if (g_bIsRecording)
            return;
        m_bMouseDown = true;
        m_ptMouseDown = screen;
        m_dragMode = shape == Qt::SplitVCursor ? DragMode::TimelineSplit : DragMode::ColumnSplit;
        if (m_dragMode == DragMode::TimelineSplit && sbOption) {
            m_nOldSbOptionV = sbOption->verticalScrollBar()->value();
            m_nOldSbOptionH = sbOption->horizontalScrollBar()->value();
        }
        return;
    }
    if (!m_bEnableMove) {
        // Maximised: a drag from the title bar may restore the window.
        m_bMouseDown = true;
        m_ptMouseDown = screen;
        m_dragMode = DragMode::RestoreFromMax;
        return;
    }
    const Qt::Edges edges = frame::EdgesOf(m_nWindowScaleType);
    if (edges) {
        // The window system sizes the window by its minimum: raised to the edge-drag minimum
        // until the drag is over (seen at the next hover without a button down).
        const QSize area = workAreaOf(this).size();
        setMinimumSize(EdgeResizeMinimum(area, QSize(g_nMinFormWidth, g_nMinFormHeight)));
        if (windowHandle() && windowHandle()->startSystemResize(edges)) {
            m_bSystemResize = true;
            return;
        }
        setMinimumSize(WindowMinimum(area, QSize(g_nMinFormWidth, g_nMinFormHeight)));
        m_bMouseDown = true;
        m_bWindowScale = true;
        m_dragMode = DragMode::EdgeScale;
        m_frmWindowScale = new TfrmWindowScale(this, workAreaOf(this));
        m_frmWindowScale->m_nType = m_nWindowScaleType;
        m_frmWindowScale->m_ptMouseDown = screen;
        m_frmWindowScale->show();
        return;
    }
    // The title area moves the window once the pointer is dragged, so that a
    // double-click still reaches the window.
    m_bMouseDown = true;
    m_bMovePending = true;
    m_ptMouseDown = screen;
    m_ptMoveOffset = screen - pos();
    m_dragMode = DragMode::Move;
}

bool TfrmMain::startMove() {
    return windowHandle() && windowHandle()->startSystemMove();
}

void TfrmMain::FormMouseMove(QPoint client, QPoint screen) {
    if (m_bSystemResize && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        m_bSystemResize = false;
        setMinimumSize(WindowMinimum(workAreaOf(this).size(), QSize(g_nMinFormWidth, g_nMinFormHeight)));
    }
    if (!m_bMouseDown) {
        // Hover: splitters first, then the edge zones.
        Qt::CursorShape shape = Qt::ArrowCursor;
        const int X = client.x(), Y = client.y();
        auto onColumnSplitter = [X, Y](const QWidget* right) {
            return Y >= right->y() && Y <= right->y() + right->height() && X >= right->x() - 10 &&
                   X <= right->x();
        };
        if (Y >= pnOption->y() - 4 && Y <= pnOption->y()) {
            shape = Qt::SplitVCursor;
        } else if (onColumnSplitter(pnPlayCtrl)) {
            m_MoveHSplit_Count = 1;
            shape = Qt::SplitHCursor;
        } else if (onColumnSplitter(pnEdit)) {
            m_MoveHSplit_Count = 2;
            shape = Qt::SplitHCursor;
        }
        m_nWindowScaleType = frame::kHitClient;
        if (shape == Qt::ArrowCursor) {
            m_nWindowScaleType = frame::HitCodeAt(X, Y, width(), height());
            shape = frame::CursorOf(m_nWindowScaleType);
        }
        if (cursor().shape() != shape)
            setCursor(shape);
        return;
    }

    switch (m_dragMode) {
    case DragMode::RestoreFromMax: {
        if (!frame::DragRestoreStarts(m_ptMouseDown, screen, m_nMouseDownClientY, g_nTitleBarHeight))
            return;
        const double relX = width() > 0 ? double(screen.x() - x()) / width() : 0.5;
        m_orgPos = frame::DragRestoreRect(m_orgPos, screen.y(), m_nMouseDownClientY);
        m_bEnableMove = true;
        m_bMouseDown = false;
        btnRestoreClick(nullptr);
        // The restored window stays under the pointer, which keeps its place on the title bar.
        QRect g = geometry();
        if (!g.contains(screen)) {
            g.moveLeft(screen.x() - int(relX * g.width()));
            g.moveTop(screen.y() - std::min(m_nMouseDownClientY, g_nTitleBarHeight - 1));
            setGeometry(g);
            m_orgPos = g;
        }
        if (!startMove()) {
            m_bMouseDown = true;
            m_bMovePending = false;
            m_ptMoveOffset = screen - pos();
            m_dragMode = DragMode::Move;
        } else {
            m_dragMode = DragMode::None;
        }
        return;
    }
    case DragMode::TimelineSplit:
        followTimelineSplit(client.y());
        return;
    case DragMode::ColumnSplit: {
        const frame::Columns c =
            frame::DragColumnSplit(m_MoveHSplit_Count, client.x(), width(), pnMaterial->width(),
                                   pnPlayCtrl->width(), pnPlayCtrl->x(), pnEdit->width(), g_fDPI);
        ChangeMaterialAndPlayerSize(c.material, c.player);
        return;
    }
    case DragMode::EdgeScale:
        if (m_bWindowScale && m_frmWindowScale && m_frmWindowScale->isVisible())
            m_frmWindowScale->SetMousePos(screen.x(), screen.y());
        return;
    case DragMode::Move:
        if (m_bMovePending) {
            if ((screen - m_ptMouseDown).manhattanLength() < QApplication::startDragDistance())
                return;
            m_bMovePending = false;
            if (startMove()) {
                m_bMouseDown = false;
                m_dragMode = DragMode::None;
                return;
            }
        }
        move(screen - m_ptMoveOffset);
        return;
    case DragMode::None:
        return;
    }
}

void TfrmMain::followTimelineSplit(int y) {
    const frame::TimelineSplit split =
        frame::DragTimelineSplit(y, height(), sbOption ? sbOption->y() : 0, height(), g_fDPI);
    const panels::PanelRects before = panelRects();
    const panels::PanelRects after = panels::ApplyTimelineSplit(before, split);
    if (after.option == before.option)
        return;
    setPanelRects(after);
    layoutPanelContents();
    if (sbOption) {
        sbOption->ReposeTimeLineItem();
        sbOption->ReposeLeftOption();
        sbOption->SetImgSlipLeft(sbOption->GetImgSlipLeft());
    }
}

void TfrmMain::FormMouseUp() {
    m_bMouseDown = false;
    m_bMovePending = false;
    if (pnPlay && !pnPlay->isVisible())
        pnPlay->show();
    if (!m_bMax)
        m_bEnableMove = true;
    if (m_dragMode == DragMode::TimelineSplit && sbOption) {
        // The split may have clamped the scroll positions; a saved one comes back.
        if (m_nOldSbOptionV > 0)
            sbOption->verticalScrollBar()->setValue(m_nOldSbOptionV);
        if (m_nOldSbOptionH > 0)
            sbOption->horizontalScrollBar()->setValue(m_nOldSbOptionH);
        m_nOldSbOptionV = m_nOldSbOptionH = 0;
    }
    m_dragMode = DragMode::None;
    if (m_bWindowScale) {
        m_bWindowScale = false;
        if (m_frmWindowScale) {
            setGeometry(m_frmWindowScale->m_FrmMainRectNew);
            applyWindowSize();
            m_frmWindowScale->close();
        }
    }
}

void TfrmMain::FormDblClick() {
    if (m_bMax) {
        btnRestoreClick(btnRestore);
        m_bEnableMove = false;
    } else {
        btnMaxClick(nullptr);
    }
    // The release that ends the double-click allows moving again when not maximised.
    QMetaObject::invokeMethod(
        this, [this] { FormMouseUp(); }, Qt::QueuedConnection);
}

// ------------------------------------------------------------------ maximise, restore, minimise

void TfrmMain::btnMaxClick(QObject*) {
    m_bMax = true;
    m_bEnableMove = false;
    const QRect area = workAreaOf(this);
    const bool hidden = !isVisible() || windowOpacity() < 1.0;
    m_orgPos = frame::RestoreRectOnMaximise(geometry(), area, hidden);
    WriteLog(QStringLiteral("pnMaterial.Width===%1").arg(pnMaterial->width()));
    setGeometry(area);
    applyWindowSize();
    if (m_npnMaterialWidthWhenMax > 0 && m_npnMaterialWidthWhenMax != pnMaterial->width())
        ChangeMaterialAndPlayerSize(m_npnMaterialWidthWhenMax,
                                    frame::PlayerWidthOnMaximise(width(), m_npnMaterialWidthWhenMax, g_fDPI));
    btnMax->hide();
    btnRestore->show();
    DropStaleHover(btnRestore);
}

void TfrmMain::btnRestoreClick(QObject*) {
    const QRect area = workAreaOf(this);
    m_orgPos = frame::RestoreRect(m_orgPos.isValid() ? m_orgPos : area, area);
    m_npnMaterialWidthWhenMax = pnMaterial->width();
    m_bMax = false;
    WriteLog(QStringLiteral("pnMaterial.Height===%1").arg(pnMaterial->height()));
    setGeometry(m_orgPos);
    applyWindowSize();
    m_bEnableMove = true;
    btnMax->show();
    btnRestore->hide();
    FormResize();
    ResizeTabBtn();
    DropStaleHover(btnMax);
}

void TfrmMain::btnMinClick(QObject*) {
    showMinimized();
}

void TfrmMain::showEditorWindow() {
    // A window minimised before it was hidden for the start page would come back as an icon: the
    // project just opened from the page must be seen.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        AskToStartNormal(this);
    show();
    raise();
    activateWindow();
    forgetTitleButtonsHover();
}

void TfrmMain::forgetTitleButtonsHover() {
    // Shown again (from the start page, restored from the task bar) under a resting pointer, the
    // button last pressed is no longer under it.
    for (QWidget* b : {static_cast<QWidget*>(btnMin), static_cast<QWidget*>(btnMax),
                       static_cast<QWidget*>(btnRestore), static_cast<QWidget*>(btnFrmClose),
                       static_cast<QWidget*>(btnReturnHome), static_cast<QWidget*>(btnShowMore)})
        DropStaleHover(b);
}

// ------------------------------------------------------------------ displays

void TfrmMain::watchScreen() {
    for (auto& c : m_screenConnections)
        disconnect(c);
    QScreen* s = screen();
    if (!s)
        return;
    m_screenConnections[0] =
        connect(s, &QScreen::availableGeometryChanged, this, [this] { HandleDisplayChange(); });
    m_screenConnections[1] = connect(s, &QScreen::logicalDotsPerInchChanged, this, [this](qreal dpi) {
        FormBeforeMonitorDpiChanged(dpi / 96.0);
        FormAfterMonitorDpiChanged(dpi / 96.0);
        HandleDisplayChange();
    });
    // A change of screen is seen by the move handler, which calls this again.
}

void TfrmMain::HandleDisplayChange() {
    const QRect area = workAreaOf(this);
    const TMinFormSize minSize = MinFormSizeFor(area.size(), size(), g_fDPI);
    g_nMinFormWidth = minSize.nMinWidth;
    g_nMinFormHeight = minSize.nMinHeight;
    setMinimumSize(WindowMinimum(area.size(), QSize(g_nMinFormWidth, g_nMinFormHeight)));

    m_bResizeForm = false;
    if (m_bMax) {
        setGeometry(area);
        // The restore rectangle: half the work area (at least the minimum size), toward its top-left.
        const QSize half(std::max(area.width() / 2, minimumWidth()),
                         std::max(area.height() / 2, minimumHeight()));
        m_orgPos = QRect(area.topLeft() +
                             QPoint((area.width() - half.width()) / 4, (area.height() - half.height()) / 4),
                         half);
    } else {
        QSize s = size();
        if (s.width() > area.width())
            s.setWidth(area.width() - 20);
        if (s.height() > area.height())
            s.setHeight(area.height() - 20);
        setGeometry(QRect(
            area.topLeft() + QPoint((area.width() - s.width()) / 2, (area.height() - s.height()) / 2), s));
    }
    applyWindowSize();
    m_bResizeForm = true;
    SetCtrlWhenChangDPI();

    setPanelRects(panels::ApplyTimelineSplit(panelRects(), frame::DisplayChangeSplit(height(), g_fDPI)));
    ResizeTabBtn();
    if (sbOption) {
        sbOption->ReposeTimeLineItem();
        sbOption->ReposeLeftOption();
        sbOption->SetImgSlipLeft(sbOption->GetImgSlipLeft());
    }
    ChangeMaterialAndPlayerSize(pnMaterial->width(), pnPlayCtrl->width());
    if (m_bMax && (width() > area.width() || height() > area.height())) {
        m_bResizeForm = false;
        resize(std::min(width(), area.width()), std::min(height(), area.height()));
        applyWindowSize();
        m_bResizeForm = true;
    }
    FormResize();
}

void TfrmMain::FormBeforeMonitorDpiChanged(double fNewDPI) {
    // Qt scales by the device pixel ratio; the factor on top of it never shrinks the layout.
    g_fDPI = std::max(1.0, fNewDPI);
}

void TfrmMain::FormAfterMonitorDpiChanged(double fNewDPI) {
    g_fDPI = std::max(1.0, fNewDPI);
    SetCtrlWhenChangDPI();
    // Only these picture buttons follow a scale change: their caption offsets and, at high
    // density, their "@2x" pictures fitted to each button's own size. Everything else keeps
    // its pictures until the next start.
    struct Reload {
        const char* button;
        int captionLeft;
        const char* pictures; // file stem in the skin folder
        bool disabledToo;
    };
    static const Reload reloads[] = {
        {"btnAddNewSubtitle", 35, "btnAddNewSubtitle", false},
        {"btnAddNewSubtitleInEdit", -1, "btnAddNewSubtitle", false},
        {"btnLoadSubtitleFile", 30, nullptr, false},
        {"btnRandomTrans", 35, "btnRandomTrans", true},
    };
    for (const Reload& r : reloads) {
        auto* button = findChild<TRdImageButton*>(QLatin1String(r.button));
        if (!button)
            continue;
        if (r.captionLeft >= 0)
            button->SetCaptionLeft(ScaleByDpi(r.captionLeft));
        if (g_fDPI <= 1 || !r.pictures)
            continue;
        const QString stem = g_strImagesDir + QLatin1String(r.pictures);
        QPixmap picture;
        const int w = button->width(), h = button->height();
        if (LoadScaledPicture(picture, w, h, stem + QLatin1String("_Normal@2x.png")))
            button->SetPicNormal(picture);
        if (LoadScaledPicture(picture, w, h, stem + QLatin1String("_On@2x.png")))
            button->SetPicMouseOn(picture);
        if (LoadScaledPicture(picture, w, h, stem + QLatin1String("_Down@2x.png")))
            button->SetPicMouseDown(picture);
        if (r.disabledToo && LoadScaledPicture(picture, w, h, stem + QLatin1String("_Disable@2x.png")))
            button->SetPicDisabled(picture);
    }
}

void TfrmMain::SetCtrlWhenChangDPI() {}

void TfrmMain::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // The window moved under a resting pointer (a maximise or restore lands here once the window
    // system has placed it): the title buttons are told where the pointer is now.
    forgetTitleButtonsHover();
    HandleWindowMove();
}

void TfrmMain::HandleWindowMove() {
    static QPointer<QScreen> lastScreen;
    if (screen() != lastScreen) {
        const bool first = lastScreen.isNull();
        lastScreen = screen();
        watchScreen();
        if (!first && lastScreen) {
            FormBeforeMonitorDpiChanged(lastScreen->logicalDotsPerInch() / 96.0);
            FormAfterMonitorDpiChanged(lastScreen->logicalDotsPerInch() / 96.0);
        }
    }
    if (g_bIsRecording && frmHalfTransLayer && frmHalfTransLayer->isVisible())
        frmHalfTransLayer->ShowOverRect(this, QRect(pnOption->mapTo(this, QPoint(0, 0)), pnOption->size()));
    if (sbOption)
        sbOption->SetImgSlipLeft(sbOption->GetImgSlipLeft());
}
