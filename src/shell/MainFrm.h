#pragma once
// The main window. Its method bodies live in the folder of the subsystem that owns
// them; this folder holds the life cycle (creation, deferred start-up, closing),
// the settings file and the language texts.
#include "project/ProjectCommands.h"
#include "shell/PanelLayout.h"
#include "shell/Shortcuts.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class TTimelineView;
class TTimelineZoomPanel;
class TMainTimelineHost;
namespace eb {
class EngineBridge;
}
class TStartEnv;
class TFMScrollBar;
class TfrmWindowScale;
class TLocalMediaList;
struct TAddVideoInfo;

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // Creates the window, still hidden, with everything that needs no engine and no
    // project. arguments: the command line without the program; the
    // deferred start-up reads it (a project to open, or "/restartbycrash" and paths).
    explicit TfrmMain(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // Creation and deferred start-up.
    void FormCreate();
    // Starts the deferred start-up; the main block calls it on the hidden window, which
    // shows itself once the editor is ready (showing it runs this too, once).
    void FormShow();
    void TimerStartDragFileTimer();
    void TimerReLoadTimer();
    void TimerLoadOtherTimer();
    // True when OpenGL is unusable and the user was told so (owner: the window given).
    bool CheckOpenGLEnv(QWidget* hWnd);

    // Closing.
    void popFile_ExitAppClick(QObject* Sender);
    void btnFrmCloseClick(QObject* Sender);
    bool FormCloseQuery();
    void FormClose();
    void FormDestroy();

    // Settings file.
    void GetConfigSetting();
    void SaveConfigSetting();

    // Language.
    void LoadLangMenuItem();
    void LoadLang(const QString& strSourceFile);
    void LanguageMenuItemClick(QAction* Sender);
    void SetLanguage(const QString& strLangName);
    void SetAppTitle();
    void ReposAllCtrlWhenChangeLang();

    // Services of neighbouring subsystems, at their least until those subsystems land.
    bool ShowStartGuide();
    void ReturnToStartGuide(int, int, const QString&);
    bool GetLastIsExceptExit();
    bool IsCanLoadNewProject(bool bSave);
    // Least project loading until the project files subsystem lands (LoadProject calls it).
    void LoadProjectFile(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently);
    void SaveOpenRecently(const QString& strFile, bool bSaveConver, bool bSaveRecently);
    void RefreshMenuRecently();
    void RecreateMainPlayCtrl();
    void RecreateSinglePlayCtrl();
    void ResizePlay();
    void CreateVirualVideo();
    void FreeVirualVideo();
    void CloseSingleMaterialPreview();
    void ClosePlayBar();
    void btnMaxClick(QObject* Sender);
    void FormResize();

    // Borderless frame, splitters, display changes (MainFrm_Frame.cpp) and panel
    // layout (MainFrm_Layout.cpp).
    void btnRestoreClick(QObject* Sender);
    void btnMinClick(QObject* Sender);
    void FormDblClick();
    void ChangeMaterialAndPlayerSize(int nMaterialWidth, int nPlayerWidth);
    void HandleDisplayChange();
    void HandleWindowMove();
    void HandleRetentionClose();
    void FormBeforeMonitorDpiChanged(double fNewDPI);
    void FormAfterMonitorDpiChanged(double fNewDPI);
    void SetCtrlWhenChangDPI();
    void ResizeTabBtn();
    void SetLeftTabImage(QLabel* label);
    void ShowPnConver();
    void InitAllScrollbar();
    void FreeAllScrollbar();
    panels::PanelRects panelRects() const;
    void setPanelRects(const panels::PanelRects& r);
    // Media library (MainFrm_Media.cpp): the import commands of the File menu and the library,
    // and the timeline's add path for tiles.
    void popAdd_FilesClick();
    void popAdd_FolderClick();
    void popAdd_SubtitleClick();
    void ImportMediaFiles(const QStringList& files);
    void ImportMediaFolder(const QString& folder);
    void AddMaterialsToTimeLine(const QList<TAddVideoInfo>& records, int nAddPos);
    TLocalMediaList* sbVideoList = nullptr; // the local media list of the library panel
    // Keyboard shortcuts (MainFrm_Shortcuts.cpp): the context of a key press as the
    // program stands, and the commands that a routed key runs.
    keys::Context shortcutContext() const;
    void runShortcut(keys::Command command);
    keys::Clocks m_keyClocks;

    QRect m_orgPos;       // restore rectangle (screen)
    QPoint m_ptMouseDown; // screen position of the tracked press
    int m_nMouseDownClientY = 0;
    bool m_bWindowScale = false;
    int m_nWindowScaleType = 1;
    int m_MoveHSplit_Count = 0;
    int m_nOldSbOptionV = 0, m_nOldSbOptionH = 0;
    QList<TFMScrollBar*>* m_ListSrcollbar = nullptr;
    QLabel* m_currentLeftTab = nullptr;

    // State the tests and the main block read.
    bool isEditing() const { return m_bEditing; }
    QTimer* TimerSaveDraft() const { return m_TimerSaveDraft; }

    // Fields of the window (names as the rest of the program knows them).
    QString m_strTaskName;
    QWidget* pnPlay = nullptr;
    QWidget* pnPlay_SingleMeterial = nullptr;
    bool m_bResizeForm = true;
    bool m_bNeedRecreateText = false;
    bool m_bEnableMove = true;
    bool m_bMax = false;
    bool m_bMouseDownSelected = false, m_bMouseDown = false, m_bMouseDownTime = false;
    bool m_bMouseDownVideoList = false, m_bMouseDblVideoList = false, m_bIsPlayMouseDown = false;
    int32_t m_nAspectRatio = 0;
    // The open project's settings as loaded (what the shell does not model is saved back).
    pj::ProjectSession m_ProjectSession;
    bool m_bIsSwitchMaxPlayer = false, m_bMaxPlayer = false, m_bSetFastForward = false;
    QSize m_szCustomFrame;
    int32_t m_nCustomFrameRate = 0, m_nCustomVideoRate = 0;
    int32_t m_nTabIndex = 0;
    int32_t m_npnMaterialWidthWhenMax = 0;
    QString m_strSelectedLang;

    // Controls.
    QWidget *pnTitle = nullptr, *pnMaterial = nullptr, *pnMaterial_Left = nullptr, *pnPlayCtrl = nullptr,
            *pnEdit = nullptr, *pnOption = nullptr, *pnOptionBtn = nullptr, *pnPlayHide = nullptr;
    QLabel *imgLogo = nullptr, *lblTitle = nullptr, *lblProjectName = nullptr, *lblExport = nullptr;
    QLabel *lblMenu_Edit = nullptr, *lblMenu_View = nullptr, *lblMenu_Export = nullptr,
           *lblMenu_Help = nullptr;
    QPushButton *imgMenu_FileMenu = nullptr, *btnShowMore = nullptr, *btnReturnHome = nullptr,
                *btnMin = nullptr, *btnMax = nullptr, *btnRestore = nullptr, *btnFrmClose = nullptr,
                *btnExport = nullptr;
    // The timeline area below the tool strip.
    TTimelineView* sbOption = nullptr;
    // The zoom buttons and slider at the left of the tool strip.
    TTimelineZoomPanel* pnZoom = nullptr;
    TMainTimelineHost* m_timelineHost = nullptr;
    eb::EngineBridge* m_engine = nullptr; // the timeline's engine and the preview in pnPlay
    QMenu *popFile = nullptr, *popShowMore = nullptr, *popShowMore_Pellan_Lang = nullptr;
    QAction *popFile_NewProject = nullptr, *popFile_OpenProject = nullptr, *popFile_SaveProject = nullptr,
            *popFile_ExitApp = nullptr, *popShowMore_LangItem = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Frame and layout helpers (MainFrm_Frame.cpp, MainFrm_Layout.cpp).
    enum class DragMode { None, TimelineSplit, ColumnSplit, RestoreFromMax, Move, EdgeScale };
    void FormMouseDown(QPoint client, QPoint screen);
    void FormMouseMove(QPoint client, QPoint screen);
    void FormMouseUp();
    void applyWindowSize();
    void createFrameControls();
    void layoutPanelContents();
    void followTimelineSplit(int y);
    void watchScreen();
    bool startMove();
    QSize m_szLaidOut;            // window size the panel rectangles belong to
    bool m_bPanelsPlaced = false; // the panels got their starting layout
    DragMode m_dragMode = DragMode::None;
    bool m_bMovePending = false; // a title-bar press that becomes a move once dragged
    QPoint m_ptMoveOffset;       // pointer offset inside the window for a move by hand
    QPointer<TfrmWindowScale> m_frmWindowScale;
    QMetaObject::Connection m_screenConnections[2];

    class ShutdownAdapter;
    class StartAdapter;

    void createControls();
    void createMediaLibrary();
    void layoutControls();
    void finishStartUp(bool bReopen, bool bOpen, const QString& openPath, bool bFirstStart);
    void openNewEmptyProject();
    // The editor as a new session finds it: rows freed and rebuilt, scroll 0, 60 s of
    // ruler, zoom 363. The first start and every return from the start page run it.
    void ResetTimelineForSession();
    void showNoNetworkNotice();
    QString tr2(const QString& section, const QString& key) const;

    QStringList m_arguments;
    QTimer *m_TimerStartDragFile = nullptr, *m_TimerReLoad = nullptr, *m_TimerLoadOther = nullptr,
           *m_TimerSaveDraft = nullptr;
    bool m_bShownOnce = false;
    bool m_bEditing = false;
    bool m_bExitRequested = false; // the exit command: close for good, not back to the start page
    bool m_bClosed = false;        // the close stage ran
    bool m_bDraftsMayGo = true;    // the close query saved the project (or had nothing to save)
    bool m_bKeyHookInstalled = false;
    bool m_bThumbnailThread = false;
    bool m_bDestroyed = false;
    QString m_strLangTexts; // language file the texts were loaded from
};

extern TfrmMain* frmMain;
