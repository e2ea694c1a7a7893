// The frame's controls: title bar, the four panels, the tool bar row and the menus
// the life cycle needs. The panels' own content comes with their subsystems.
#include "shell/MainFrm.h"

#include "project/ProjectAspect.h"

#include "clipedit/ClipEditPanel.h"
#include "clipedit/PipScaleRows.h"
#include "engine/EngineBridge.h"
#include "engine/PreviewFacade.h"
#include "engine/SinglePreview.h"
#include "player/PlayerGeometry.h"
#include "player/PlayerPanel.h"
#include "shell/ImportRow.h"
#include "shell/MainTimelineHost.h"
#include "shell/NeighbourServices.h"
#include "shell/TitleWords.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomPanel.h"

#include "core/DpiScale.h"
#include "core/ProductInfo.h"
#include "shell/LanguageFiles.h"
#include "shell/ShellGlobals.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

namespace {
// The object name doubles as the style selector: panel(this, "pnTitle", "#1B1814") yields
// "#pnTitle{background:#1B1814;}". The colour therefore stays on this widget and is not handed
// down to its children, but giving the widget another object name later would lose it.
QWidget* panel(QWidget* parent, const char* name, const char* colour) {
    auto* w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    // A plain QWidget paints a style sheet background only with this attribute set.
    w->setAttribute(Qt::WA_StyledBackground);
    w->setStyleSheet(
        QStringLiteral("#%1{background:%2;}").arg(QString::fromLatin1(name), QString::fromLatin1(colour)));
    return w;
}

// The label starts without text, so a caller that needs a caption sets it afterwards. Its rule has
// no selector, and a later setStyleSheet replaces it whole, as the logo does to get its own colour
// and size.
QLabel* label(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setStyleSheet(QStringLiteral("color:#DADADA;"));
    return l;
}

QPushButton* titleButton(QWidget* parent, const char* name, const QString& glyph) {
    auto* b = new QPushButton(glyph, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFlat(true);
    // Without a focus policy a click leaves the keyboard focus where it was, for instance in a
    // text field being edited.
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton{color:#DADADA;border:none;font-size:14px;}"
                                    "QPushButton:hover{background:#3A342B;}"));
    return b;
}

// The caption is left empty here, so the object name is what identifies the entry. The menu owns
// the action.
QAction* action(QMenu* menu, const char* name) {
    auto* a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(name));
    return a;
}
} // namespace

// Builds the whole window once, and the order matters: a panel must exist before its children, and
// the host, engine and timeline view before the calls that are handed them. Positions are not
// final here; layoutControls sets those of the title bar.
void TfrmMain::createControls() {
    setAttribute(Qt::WA_StyledBackground);
    // The background rule takes effect only while the window's own object name is frmMain.
    setStyleSheet(QStringLiteral("#frmMain{background:#15130F;} QToolTip{color:#C4C4C4;background:#1F1F1F;"
                                 "border:1px solid #444444;}"));

    pnTitle = panel(this, "pnTitle", "#1B1814");
    imgLogo = label(pnTitle, "imgLogo");
    imgLogo->setText(QStringLiteral("◆"));
    imgLogo->setStyleSheet(QStringLiteral("color:#FF8728;font-size:16px;"));
    lblTitle = label(pnTitle, "lblTitle");
    lblTitle->setText(g_strProductShortName.isEmpty() ? QStringLiteral("Vantelo") : g_strProductShortName);
    imgMenu_FileMenu = titleButton(pnTitle, "imgMenu_FileMenu", QStringLiteral("☰"));
    lblMenu_Edit = label(pnTitle, "lblMenu_Edit");
    lblMenu_View = label(pnTitle, "lblMenu_View");
    lblMenu_Export = label(pnTitle, "lblMenu_Export");
    lblMenu_Help = label(pnTitle, "lblMenu_Help");
    lblProjectName = label(pnTitle, "lblProjectName");
    btnShowMore = titleButton(pnTitle, "btnShowMore", QStringLiteral("⋯"));
    btnReturnHome = titleButton(pnTitle, "btnReturnHome", QStringLiteral("⌂"));
    btnMin = titleButton(pnTitle, "btnMin", QStringLiteral("—"));
    btnMax = titleButton(pnTitle, "btnMax", QStringLiteral("□"));
    btnRestore = titleButton(pnTitle, "btnRestore", QStringLiteral("❐"));
    // Maximise and restore share one place in the title bar, and the window starts with maximise
    // showing. btnMaxClick and btnRestoreClick swap the two.
    btnRestore->hide();
    btnFrmClose = titleButton(pnTitle, "btnFrmClose", QStringLiteral("✕"));

    pnMaterial = panel(this, "pnMaterial", "#24201A");
    pnMaterial_Left = panel(pnMaterial, "pnMaterial_Left", "#2D2821");
    pnMaterial_Left->resize(ScaleByDpi(64), 10);
    // No member keeps these captions; other code can reach them only through their object names
    // under pnMaterial_Left.
    for (const char* name : {"lblTabVideo", "lblTabText", "lblTabFilter", "lblTabOverLay", "lblTabTrans",
                             "lblTabAnimation", "lblTabMusic", "lblTabVideoEffect"})
        label(pnMaterial_Left, name)->setAlignment(Qt::AlignCenter);
    label(pnMaterial, "lblAddTip")->setAlignment(Qt::AlignCenter);
    createMediaLibrary();
    CreateImportRow(this);
    createRecordAudio();
    createToolButtons();

    pnPlayCtrl = panel(this, "pnPlayCtrl", "#24201A");
    pnPlayHide = new QWidget(pnPlayCtrl);
    pnPlayHide->setObjectName(QStringLiteral("pnPlayHide"));
    pnEdit = panel(this, "pnEdit", "#24201A");
    label(pnEdit, "lbl_ProjectMsgView");
    pnOption = panel(this, "pnOption", "#24201A");
    pnOptionBtn = panel(pnOption, "pnOptionBtn", "#2D2821");
    btnExport = titleButton(pnOptionBtn, "btnExport", QStringLiteral("⇪"));
    lblExport = label(pnOptionBtn, "lblExport");
    connect(btnExport, &QPushButton::clicked, this, [this] { btnExportClick(btnExport); });
    lblExport->setAttribute(Qt::WA_TransparentForMouseEvents); // a click on the caption exports too
    // The host has to exist before createClipEditPanel, which hands it the new panel without a
    // null check.
    m_timelineHost = new TMainTimelineHost(this);
    m_timelineHost->onProjectChanged = [this] { noteProjectChanged(); };
    TimelineHost::setInstance(m_timelineHost);
    m_engine = new eb::EngineBridge(this);
    TimelineEngine::setInstance(m_engine);
    // The timeline's play-head follows the preview (the engine is not sought again from here).
    connect(m_engine, &eb::EngineBridge::playHeadMoved, this, [this](qint64 t) {
        // The connection is made before the timeline view is created a few lines below, hence the
        // check.
        if (sbOption)
            sbOption->SetBtnSlipPos(t, true, false);
    });
    sbOption = new TTimelineView(pnOption);
    sbOption->setObjectName(QStringLiteral("sbOption"));
    m_timelineHost->setTimelineView(sbOption);
    m_engine->MirrorTimeline(&sbOption->editor()); // the preview reads the editor's rows
    // Needs pnEdit as parent and the host from above. The panel's hooks look up the editor, player
    // and engine when they are called, so the player may still be made later.
    createClipEditPanel();
    createSubtitlePanel();
    pnZoom = new TTimelineZoomPanel(sbOption, pnOptionBtn);
    createPlayerPanel();
    createTextEditPanel();

    // The File menu's caption holders (the menu button opens the custom main menu, createMenus)
    // and the "more" menu with the language sub-menu.
    popFile = new QMenu(this);
    popFile->setObjectName(QStringLiteral("popFile"));
    popFile_NewProject = action(popFile, "popFile_NewProject");
    popFile_OpenProject = action(popFile, "popFile_OpenProject");
    popFile_SaveProject = action(popFile, "popFile_SaveProject");
    popFile->addSeparator();
    popFile_ExitApp = action(popFile, "popFile_ExitApp");
    // Exit sets m_bExitRequested before closing, which makes closeEvent run the closing stages.
    // Without that flag a close only leads back to the start page.
    connect(popFile_ExitApp, &QAction::triggered, this, [this] { popFile_ExitAppClick(popFile_ExitApp); });

    popShowMore = new QMenu(this);
    popShowMore->setObjectName(QStringLiteral("popShowMore"));
    popShowMore_Pellan_Lang = new QMenu(popShowMore);
    // The sub-menu carries the suffix "Menu" because the action that opens it takes the plain name
    // below; a search by name can then tell the two apart.
    popShowMore_Pellan_Lang->setObjectName(QStringLiteral("popShowMore_Pellan_LangMenu"));
    popShowMore_LangItem = popShowMore->addMenu(popShowMore_Pellan_Lang);
    popShowMore_LangItem->setObjectName(QStringLiteral("popShowMore_Pellan_Lang"));
    action(popShowMore, "popShowMore_About");
    connect(btnShowMore, &QPushButton::clicked, this, &TfrmMain::btnShowMoreClick);

    // The close and home buttons share one handler and both lead to the start page, after a
    // question if a recording is running. The sender only decides whether a home click is tracked.
    connect(btnFrmClose, &QPushButton::clicked, this, [this] { btnFrmCloseClick(btnFrmClose); });
    connect(btnReturnHome, &QPushButton::clicked, this, [this] { btnFrmCloseClick(btnReturnHome); });
    connect(btnMin, &QPushButton::clicked, this, [this] { btnMinClick(btnMin); });
    connect(btnMax, &QPushButton::clicked, this, [this] { btnMaxClick(btnMax); });
    connect(btnRestore, &QPushButton::clicked, this, [this] { btnRestoreClick(btnRestore); });
    createFrameControls();
    createLibraryTabs(); // after the strip's pictures and shapes exist
    createMenus();
    CreateTitleWords(this); // after the menus and the player's View menu exist
}

void TfrmMain::layoutControls() {
    // Nothing can be placed before createControls has run.
    if (!pnTitle)
        return;
    const int w = width();
    const int titleH = g_nTitleBarHeight;
    pnTitle->setGeometry(0, 0, w, titleH);

    // Title bar: logo, title and menus from the left; window buttons from the right.
    auto centreV = [titleH](QWidget* c) { c->move(c->x(), (titleH - c->height()) / 2); };
    // Each item is sized before it is moved, since centring uses its height and the next item
    // starts from its right edge. QRect::right() is x + width - 1: a logo at 12 and 16 wide ends
    // at 27, so with a gap of 8 the title starts at 35.
    imgLogo->adjustSize();
    imgLogo->move(ScaleByDpi(12), 0);
    centreV(imgLogo);
    lblTitle->adjustSize();
    lblTitle->move(imgLogo->geometry().right() + ScaleByDpi(8), 0);
    centreV(lblTitle);
    imgMenu_FileMenu->resize(ScaleByDpi(30), ScaleByDpi(26));
    imgMenu_FileMenu->move(lblTitle->geometry().right() + ScaleSize(20), 0);
    centreV(imgMenu_FileMenu);
    int x = imgMenu_FileMenu->geometry().right() + ScaleSize(16);
    // Widths come from the current captions, so a change of language needs this layout again.
    for (QLabel* l : {lblMenu_Edit, lblMenu_View, lblMenu_Export, lblMenu_Help}) {
        l->adjustSize();
        l->move(x, lblTitle->y());
        x = l->geometry().right() + ScaleSize(16);
    }

    const QSize box(ScaleByDpi(36), titleH);
    int right = w;
    // Placed from the right edge inwards. With w = 1200 and a box 36 wide, close lands at 1164,
    // maximise at 1128 and minimise at 1092; with gaps of 10 and 18, "more" then lands at 1046 and
    // home at 992.
    for (QPushButton* b : {btnFrmClose, btnMax, btnMin}) {
        b->resize(box);
        right -= box.width();
        b->move(right, 0);
    }
    btnRestore->setGeometry(btnMax->geometry());
    btnShowMore->resize(box);
    btnShowMore->move(btnMin->x() - btnMin->width() - ScaleByDpi(10), 0);
    btnReturnHome->resize(box);
    btnReturnHome->move(btnShowMore->x() - ScaleByDpi(18) - btnReturnHome->width(), 0);
    layoutToolButtons();

    // The four panels keep their own geometry (MainFrm_Layout.cpp); their content follows.
    layoutPanelContents();
}

void TfrmMain::RecreateMainPlayCtrl() {
    // The engine draws into the player: it lets go of the old one first and takes the new one.
    if (m_engine)
        m_engine->SetPreviewSink(nullptr);
    delete pnPlay;
    pnPlay = eb::CreatePlayerView(pnPlayCtrl);
    pnPlay->setObjectName(QStringLiteral("pnPlay"));
    // The player panel is handed both players again, because the pointer it was given before now
    // refers to a deleted widget.
    if (m_playerPanel)
        m_playerPanel->SetPlayer(pnPlay, pnPlay_SingleMeterial);
    // The new player gets its size before the engine is given it to draw into.
    ResizePlay();
    if (m_engine)
        m_engine->SetPreviewSink(eb::PlayerViewSink(pnPlay));
}

void TfrmMain::RecreateSinglePlayCtrl() {
    // The single-material engine lets go of the old picture before it goes.
    if (m_singlePreview)
        m_singlePreview->SetPlayer(nullptr, 0, 0);
    delete pnPlay_SingleMeterial;
    pnPlay_SingleMeterial = eb::CreatePlayerView(pnPlayCtrl);
    pnPlay_SingleMeterial->setObjectName(QStringLiteral("pnPlay_SingleMeterial"));
    pnPlay_SingleMeterial->setAttribute(Qt::WA_StyledBackground);
    pnPlay_SingleMeterial->setStyleSheet(QStringLiteral("background:black;"));
    // Both players share pnPlayCtrl as parent; this one starts hidden so that it does not cover
    // the timeline's player.
    pnPlay_SingleMeterial->hide();
    if (m_playerPanel)
        m_playerPanel->SetPlayer(pnPlay, pnPlay_SingleMeterial);
    ResizePlay();
    SinglePlayerRecreated();
}

// The panel is laid out first because everything after it reads the resulting size of pnPlay. The
// checks let this run while the engine, player or clip panel does not exist yet.
void TfrmMain::ResizePlay() {
    // The player keeps the project's aspect inside the panel (MainFrm_Player.cpp).
    ResizePlayerPanel();
    if (m_engine && pnPlay)
        m_engine->SetPlayerSize(pnPlay->width(), pnPlay->height(),
                                vp::PlayerFrameRatio(m_nAspectRatio, m_szCustomFrame));
    SinglePlayerRecreated(); // its size
    if (m_clipEdit && m_clipEdit->pipRows())
        m_clipEdit->pipRows()->PlayerResized();
}
