// Creation of the main window and the deferred start-up.
#include "shell/MainFrm.h"

#include "clipedit/ClipEditPanel.h"
#include "engine/EngineBridge.h"
#include "engine/EngineEnvironment.h"
#include "engine/EngineMessages.h"
#include "media/LocalMediaList.h"
#include "media/NetMaterialLoaders.h"
#include "media/NoNetworkTipFrm.h"
#include "media/StarterMaterials.h"
#include "player/PlayerPanel.h"
#include "project/ProjectSystemTexts.h"
#include "shell/MainTimelineHost.h"
#include "startpage/ToolLauncher.h"
#include "text/TextEditPanel.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomPanel.h"

#include "core/AllocatorRelease.h"
#include "core/CrashRestart.h"
#include "core/DataPaths.h"
#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/ProductInfo.h"
#include "core/UIStructAndFunction.h"
#include "keyhook/KeyHook.h"
#include "shell/FontList.h"
#include "shell/KeyRouting.h"
#include "shell/LanguageFiles.h"
#include "shell/MainLayoutRules.h"
#include "shell/NeighbourServices.h"
#include "shell/ProjectStore.h"
#include "shell/Satellites.h"
#include "shell/ShellGlobals.h"
#include "shell/SkinImages.h"
#include "shell/StartDecision.h"
#include "timeline/TimelineGlobals.h"
#include "widgets/PictureUtils.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QTimer>
#include <utility>

TfrmMain* frmMain = nullptr;

namespace {

// After the start page shows, the moment the memory the closed project still held is given back.
constexpr int kLateTrimMs = 3000;

QTimer* makeOneShot(QObject* owner, int interval) {
    auto* timer = new QTimer(owner);
    timer->setInterval(interval);
    return timer;
}

QRect workArea(const QWidget* w) {
    const QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1040);
}
} // namespace

// The deferred start-up's view of the world: files, the drafts record, the question
// and the start page, all through the window.
class TfrmMain::StartAdapter : public TStartEnv {
public:
    explicit StartAdapter(TfrmMain* form) : m_form(form) {}
    bool FileExists(const QString& path) override { return QFileInfo(path).isFile(); }
    bool GetLastIsExceptExit(QString& draftFile, QString& projectFile) override {
        const bool found = m_form->GetLastIsExceptExit();
        draftFile = g_strDraftFile;
        projectFile = g_strProjectFile;
        // A crash while the question is open restarts with the recorded paths.
        UpdateCrashRestartPaths(g_strDraftFile, g_strProjectFile);
        return found;
    }
    bool TakeCrashLoopNotice() override { return ::TakeCrashLoopNotice(CrashRecordFile()); }
    void ShowCrashLoopNotice() override {
        ShowMessageTip(m_form, m_form->tr2("frmMain", "strCrashRestartStopped"), MSGTIP_TYPE_OK);
    }
    int AskOpenDraft() override {
        return ShowMessageTip(m_form, m_form->tr2("frmMain", "strOpenDraftWhenCrash"), MSGTIP_TYPE_YESNO);
    }
    bool ShowStartGuide(QString& projectFile) override {
        const QString before = g_strProjectFile;
        g_strProjectFile.clear();
        const bool goOn = m_form->ShowStartGuide();
        projectFile = g_strProjectFile;
        if (!goOn || projectFile.isEmpty())
            g_strProjectFile = before;
        return goOn;
    }

private:
    TfrmMain* m_form;
};

TfrmMain::TfrmMain(const QStringList& arguments, QWidget* parent) : QWidget(parent), m_arguments(arguments) {
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    pj::LearnWriterFactsAhead(); // every save writes them; the first would wait for them
    setWindowFlag(Qt::FramelessWindowHint);
    m_TimerStartDragFile = makeOneShot(this, 20);
    m_TimerReLoad = makeOneShot(this, 100);
    m_TimerLoadOther = makeOneShot(this, 800);
    m_TimerSaveDraft = makeOneShot(this, 300000);
    connect(m_TimerStartDragFile, &QTimer::timeout, this, &TfrmMain::TimerStartDragFileTimer);
    connect(m_TimerReLoad, &QTimer::timeout, this, &TfrmMain::TimerReLoadTimer);
    connect(m_TimerLoadOther, &QTimer::timeout, this, &TfrmMain::TimerLoadOtherTimer);
    connect(m_TimerSaveDraft, &QTimer::timeout, this, &TfrmMain::TimerSaveDraftTimer);
    m_netMaterials = new TNetMaterialLoaders(this);
    m_netMaterials->SetOnlineCheck(&IsNetworkConnected);
    m_netMaterials->SetAppVersion(g_strProductVersion);
    m_networkCheck = &IsNetworkConnected;
    // A download without a connection first shows the notice, whose refresh may find one.
    m_netMaterials->SetDownloadGate([this] {
        return EnsureNetworkWithNotice(this, m_networkCheck, tr2("frmMain", "lblNoNetworkTip"),
                                       tr2("frmMain", "btnRefreshNetWork"));
    });
    FormCreate();
}

TfrmMain::~TfrmMain() {
    // A tool still running is ended now, while this window is whole: its end must not call
    // back into a window that is half gone (the launcher, our child, would otherwise end it
    // from QObject's destructor and show or hide us).
    if (m_toolLauncher) {
        disconnect(m_toolLauncher, nullptr, this, nullptr);
        m_toolLauncher->StopRun();
    }
    FormDestroy();
    DeleteMaterialPreviews();
    delete m_playerPanel; // it answers for the bridge's player calls: it goes first
    m_playerPanel = nullptr;
    delete m_engine; // lets go of pnPlay before the child widgets go
    m_engine = nullptr;
    FreeAllScrollbar();
    FreeSatelliteWindows();
    // The timeline view goes with its parent panel; the host must not outlive this window.
    if (TimelineHost::instance() == m_timelineHost)
        TimelineHost::setInstance(nullptr);
    delete m_timelineHost;
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::FormCreate() {
    // What opens beside a window is placed from where the window manager put it.
    wp::KeepWindowPositionsTrue();
    m_strTaskName = QStringLiteral("新建项目（视频剪辑）");
    resize(1280, 720);
    // Stays hidden (not merely transparent: X11 without a compositor ignores opacity)
    // until the deferred start-up has an editor to show.
    pnPlay = nullptr;
    pnPlay_SingleMeterial = nullptr;
    m_bResizeForm = true;

    g_nTitleBarHeight = static_cast<int32_t>(RoundHalfToEven(36 * g_fDPI));
    g_nMainLineHeight = static_cast<int32_t>(RoundHalfToEven(72 * g_fDPI));
    g_nPipLineHeight = static_cast<int32_t>(RoundHalfToEven(53 * g_fDPI));
    g_nOtherLineHeight = static_cast<int32_t>(RoundHalfToEven(34 * g_fDPI));

    g_strLogFile = GetDesktopDir() + "KorvelEditor.log";
    eb::RouteEngineMessagesToLog();
    g_nStartTick = GetTickCount();

    const QString userDir = ProductAppDataDir();
    const QString userSetIni = userDir + "set.ini";
    g_bWriteLog = IniFlagIsSet(userSetIni, "Install", "WriteLog");
    if (g_bWriteLog)
        initWriteLogLock();
    m_bFirstRun = IniFlagFirstTime(userSetIni, "Install", "FirstRun");
    if (m_bFirstRun)
        TrackTask(QStringLiteral("首次启动"), m_strTaskName);
    TrackTask(QStringLiteral("启动"), m_strTaskName);

    m_bNeedRecreateText = false;
    WriteLog(g_strProductVersion);
    QString debugFlag;
    ReadIniString(g_strProductIni, "Product", "bDebug", debugFlag, QStringLiteral("?"));
    WriteLog(QStringLiteral("是否是debug:") + debugFlag);

    m_bMouseDownSelected = m_bMouseDown = m_bMouseDownTime = false;
    m_bMouseDownVideoList = m_bMouseDblVideoList = m_bIsPlayMouseDown = false;
    g_strTempWorkDir = GetTempWorkDir();
    m_bIsSwitchMaxPlayer = m_bMaxPlayer = m_bSetFastForward = false;
    m_szCustomFrame = QSize(0, 0);
    m_nCustomFrameRate = m_nCustomVideoRate = 0;

    createControls();
    createAspectSelector();
    createProjectControls();
    RecreateMainPlayCtrl();
    pnPlay->setVisible(true);
    RecreateSinglePlayCtrl();

    // Minimum size against the work area.
    const QRect area = workArea(this);
    const TMinFormSize minSize = MinFormSizeFor(area.size(), size(), g_fDPI);
    g_nMinFormWidth = minSize.nMinWidth;
    g_nMinFormHeight = minSize.nMinHeight;
    resize(minSize.nFormWidth, minSize.nFormHeight);
    setMinimumSize(WindowMinimum(area.size(), QSize(g_nMinFormWidth, g_nMinFormHeight)));
    if (area.width() < 900)
        pnMaterial->resize(area.width() / 2, pnMaterial->height());

    g_strImagesDir = ProgramDataDir() + "Images/";
    if (g_strLangFile.isEmpty())
        g_strLangFile = ProgramDataDir() + "Lang/Chinese(Simplified).ini";
    QString company;
    ReadIniString(g_strProductIni, "Product", "Company Name", company);
    g_bMakerCompany = company.toUpper() == QLatin1String("PELLAN") ? -1 : 0;
    LoadSkinImages(this, g_strImagesDir);
    InitAllScrollbar();
    LoadLangMenuItem();
    LoadLang(g_strLangFile);
    if (g_ExportDialogFields.edSaveName.isEmpty())
        g_ExportDialogFields.edSaveName = g_strDefaultVideoName;

    const TLibraryColumn column =
        LibraryColumnFor(area.width(), g_fDPI, pnMaterial_Left->width(), pnMaterial->width(), 0, width());
    // The panels may already stand (the language texts lay the window out): the columns
    // are laid out again for this library width, then the resize rules fit them to the
    // window as it is now, which may be no larger than a small screen.
    if (m_bPanelsPlaced)
        ChangeMaterialAndPlayerSize(
            column.nLibraryWidth,
            std::max(width() - column.nLibraryWidth - pnEdit->width() - 8, ScaleSize(440)));
    else
        pnMaterial->resize(column.nLibraryWidth, pnMaterial->height());
    m_npnMaterialWidthWhenMax = pnMaterial->width();

    g_strUserLocaleLang = QLocale::system().name().section('_', 0, 0);
    // The text panels fill their font combo boxes from this list when they are built.
    const TFontList fonts = OrderFontList(QFontDatabase::families(), g_strUserLocaleLang);
    g_bHasYaHeiFont = fonts.hasYaHei;
    m_nTabIndex = 0;
    QApplication::setApplicationDisplayName(lblTitle->text());
    setWindowTitle(lblTitle->text());
    lblProjectName->clear();
    lblProjectName->setProperty("fullName", QString());
    layoutControls();
    FormResize();
}

void TfrmMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    forgetTitleButtonsHover();
    if (!m_bShownOnce && !event->spontaneous())
        FormShow();
}

void TfrmMain::FormShow() {
    if (m_bShownOnce)
        return;
    m_bShownOnce = true;
    // The players stay off-screen until a project is up.
    if (pnPlay)
        pnPlay->move(-1000, pnPlay->y());
    if (pnPlay_SingleMeterial)
        pnPlay_SingleMeterial->move(-1000, pnPlay_SingleMeterial->y());
    m_TimerStartDragFile->start();
}

void TfrmMain::TimerStartDragFileTimer() {
    m_TimerStartDragFile->stop();
    WriteLog(QStringLiteral("pnMaterial.Height===%1").arg(pnMaterial->height()));
    setAcceptDrops(true);
    if (!pnPlay)
        RecreateMainPlayCtrl();
    if (!pnPlay_SingleMeterial)
        RecreateSinglePlayCtrl();
    m_bThumbnailThread = true;
    if (imgNewCorner) // the settings' "clicked" flag has no say in it
        imgNewCorner->hide();
    GetConfigSetting();
    // Writes cut short by a kill in an earlier run left their temporary files: ours go.
    RemoveStaleSaveTemps(GetConfigDir(), g_strSaveDir);
    ResetTimelineForSession();
    btnMaxClick(nullptr);
    TrackTask(QStringLiteral("应用程序启动时间"), QString::number((GetTickCount() - g_nStartTick) / 1000.0));

    StartAdapter env(this);
    const TStartDecision d = DecideStart(m_arguments, env);
    g_strDraftFile = d.strDraftFile;
    g_strProjectFile = d.strProjectFile;
    UpdateCrashRestartPaths(g_strDraftFile, g_strProjectFile);
    if (!d.bGoOn) {
        m_bExitRequested = true;
        close();
        return;
    }
    if (d.bOpen && !d.bReopen)
        SaveOpenRecently(d.strOpenPath, false, true);
    finishStartUp(d.bReopen, d.bOpen, d.strOpenPath, true);
}

void TfrmMain::finishStartUp(bool bReopen, bool bOpen, const QString& openPath, bool bFirstStart) {
    WriteLog(QStringLiteral("StartLoadMaterialList"));
    if (sbVideoList)
        sbVideoList->StartLoadMaterialList();
    // The window becomes visible only now, with the editor ready behind it.
    showEditorWindow();
    m_bEditing = true;
    if (bFirstStart) {
        // The window has its final size only now: the resize rules run on it even when
        // no resize happened since the panels were first placed.
        FormResize();
        layoutControls();
    }
    // The notice must not hold up the start-up: it waits for no answer.
    if (!IsNetworkConnected())
        showNoNetworkNotice();
    // The online catalogue of every kind loads in the background (from its caches when offline);
    // our starter materials are put into those caches first, so every kind has tiles offline.
    InstallStarterMaterials(ProgramDataDir() + QStringLiteral("Materials/"),
                            GetConfigDir() + QStringLiteral("Net Materials/"));
    m_netMaterials->StartAllMaterial(false);

    // Our engine renders on the processor when OpenGL is missing, so an unusable
    // OpenGL environment is logged and start-up goes on.
    if (!eb::EngineOpenGLUsable())
        WriteLog(
            QStringLiteral("rdVECheckOpenGLEnv: OpenGL is not usable, the preview renders on the processor"));
    else
        WriteLog(QStringLiteral("rdVECheckOpenGLEnv"));

    m_bKeyHookInstalled = SetKeyBoardHook2(&ProcessKeyDown);

    if (bReopen) {
        QString path;
        if (!g_strDraftFile.isEmpty() && QFileInfo(g_strDraftFile).isFile())
            path = g_strDraftFile;
        else if (!g_strProjectFile.isEmpty() && QFileInfo(g_strProjectFile).isFile())
            path = g_strProjectFile;
        if (!path.isEmpty()) {
            LoadProject(path, true, true);
            MarkProjectChanged();
        } else {
            openNewEmptyProject();
        }
        // The project the start was asked to open follows the restored one, as a project handed
        // to the running editor does: through the gate, which keeps the restored work first.
        if (bOpen)
            queueProjectToOpen(openPath);
    } else if (bOpen && QFileInfo(openPath).isFile()) {
        g_strProjectFile = openPath;
        LoadProject(g_strProjectFile, false, true);
    } else {
        openNewEmptyProject();
    }
    UpdateCrashRestartPaths(g_strDraftFile, g_strProjectFile);
    m_TimerLoadOther->start();
    m_bNeedRecreateText = false;
}

void TfrmMain::openNewEmptyProject() {
    g_strProjectFile.clear();
    showProjectName(); // the title bar and the information panel: a project without a name
    CreateVirualVideo();
    DeleteFolder(GetDraftDir(false));
    m_TimerSaveDraft->setInterval(30000);
    m_TimerSaveDraft->start();
    ResizePlay();
    RefreshMenuRecently();
}

void TfrmMain::TimerReLoadTimer() {
    m_TimerReLoad->stop();
    g_nStartTick = GetTickCount();
    if (!pnPlay)
        RecreateMainPlayCtrl();
    if (!pnPlay_SingleMeterial)
        RecreateSinglePlayCtrl();
    GetConfigSetting();
    ResetTimelineForSession();
    // The project left is freed by now (its virtual video on the way back, its rows and steps
    // just above): its decoded pictures and the memory freed with it go back before the page shows.
    eb::ReleaseClosedProjectMemory();
    // The closed project's save (its snapshot, freed on the save's worker) and the subtitle pictures
    // still on their way end after the page shows: a second trim gives back what they held too
    // (a 30,000-cue project left about 100 MB more on the start page without it).
    QTimer::singleShot(kLateTrimMs, this, [] { ReturnFreeMemoryToSystem(); });
    btnMaxClick(nullptr);

    StartAdapter env(this);
    const TStartDecision d = DecideAfterReturn(env);
    if (!d.bGoOn) {
        m_bExitRequested = true;
        close();
        return;
    }
    if (d.bOpen)
        SaveOpenRecently(d.strOpenPath, false, true);
    finishStartUp(false, d.bOpen, d.strOpenPath, false);
}

void TfrmMain::ResetTimelineForSession() {
    if (!sbOption)
        return;
    // Nothing of the previous project may carry over: its undo and redo steps and the copied
    // items name items that are about to go, and the selection with them.
    // An open property panel is committed and lets go of its item first: the steps freed next
    // would otherwise gain one that names a freed item.
    if (m_timelineHost)
        m_timelineHost->CloseEdit(true);
    {
        // The subtitle rows are dropped whole below, not first brought in line with the tracks
        // as the emptied undo stacks would have them (a pass over every row for nothing).
        std::function<void()> edited;
        if (m_timelineHost)
            edited = std::exchange(m_timelineHost->subtitleRows.edited, nullptr);
        sbOption->editor().FreeActionSteps();
        if (m_timelineHost)
            m_timelineHost->subtitleRows.edited = std::move(edited);
    }
    sbOption->editor().ClearCopyList();
    g_SelectVideoTimeLineItem = nullptr;
    // The subtitle rows name items of the rows freed next, so they go first. Every edit, undo and
    // redo brings them in line with the tracks, so they name no item the steps above held.
    ForgetSubtitleRows();
    // Free every row, then build the fixed rows of an empty project.
    sbOption->rows().FreeTimeLineItem();
    m_ProjectSession.settings = pj::ProjectSettings();
    g_nTotalTime = 0;
    g_nSeekTime = 0;
    sbOption->CreateTimeLineItem();
    // Play head and scroll home first: a zoom keeps the play head where it is on screen.
    sbOption->SetBtnSlipPos(0, false, true);
    sbOption->RefreshImgTimeLine(tl::kEmptyProjectLength, true);
    if (sbOption->ZoomLevel() == tl::kZoomNewProject)
        sbOption->RefreshImgTime(tl::kZoomNewProject, sbOption->TotalEditTime(), true, false);
    else if (pnZoom)
        pnZoom->tbTimeZoom->setValue(tl::kZoomNewProject); // its change handler redraws
    else
        sbOption->tbTimeZoomChange(tl::kZoomNewProject);
    sbOption->horizontalScrollBar()->setValue(0);
    SetOptionBtnStatus(); // the tool bar of an empty timeline
}

void TfrmMain::TimerLoadOtherTimer() {
    m_TimerLoadOther->stop();
    // The text-effect tiles; the blend and mask tile lists load here once their subsystems exist.
    if (m_textEdit)
        m_textEdit->LoadTextEffectList(g_strImagesDir + QStringLiteral("TextEffect/"));
}

void TfrmMain::showNoNetworkNotice() {
    ShowNoticeTip(this, tr2("frmMain", "strNoNetwork"));
}

QString TfrmMain::tr2(const QString& section, const QString& key) const {
    QString value;
    return ReadIniString(g_strLangFile, section, key, value);
}
