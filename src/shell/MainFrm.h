#pragma once
// The main window. Its method bodies live in the folder of the subsystem that owns
// them; this folder holds the life cycle (creation, deferred start-up, closing),
// the settings file and the language texts.
#include "core/UIStructAndFunction.h"
#include "project/DraftSaver.h"
#include "project/ProjectCommands.h"
#include "project/ProjectSaveQueue.h"
#include "shell/MenuEnableRules.h"
#include "shell/PanelLayout.h"
#include "shell/SaveNote.h"
#include "shell/Shortcuts.h"
#include "text/SubtitleStyles.h"
#include "text/TextStyleModel.h"
#include "textctrl/TextCtrl.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class TStartPage;
class TToolLauncher;
class TThreadRunSubFunction;
class TfrmTextToVoice;
class TVoiceToTextRun;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QTimer;
class TTimelineView;
class TTimelineZoomPanel;
class TMainTimelineHost;
namespace eb {
class EngineBridge;
class SinglePreview;
class InContextPreview;
} // namespace eb
namespace ce {
class TClipEditPanel;
}
namespace tx {
class TTextEditPanel;
class TextPictureStore;
} // namespace tx
namespace vp {
class TPlayerPanel;
}
class TStartEnv;
class TFMScrollBar;
class TfrmWindowScale;
class TAspectPopup;
class TRdImageButton;
class TImageVideo;
namespace menus {
class MainMenus;
class RecentProjectsCache;
} // namespace menus
class TfrmLoadProject;
class TProjectInfoPanel;
class TLocalMediaList;
class TNetMaterialLoaders;
class TNetMaterialPanel;
class TSubtitlePanel;
class TSubtitlePictureJob;
struct TNewSubtitleItem;
struct SubtitleStyleTile;
struct TTimeLineItem;
struct TAddVideoInfo;
class TImageVideo;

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
    // Closes the project and shows the start page; it starts the screen recorder or the converter
    // (with strFileToConvert) at once when asked.
    void ReturnToStartGuide(int bRestartScreenRecord, int bRestartVideoConvert,
                            const QString& strFileToConvert);
    bool GetLastIsExceptExit();
    bool IsCanLoadNewProject(bool bSave);
    // The waiting window (over a dimmed window) while a large project is saved or freed; it
    // closes when the returned handle goes. Null for a small project or a hidden window.
    std::shared_ptr<void> WaitingForLargeProject();
    // The same window whatever the project's size, while a save is waited for (null when the
    // window is hidden or a waiting window shows already).
    std::shared_ptr<void> WaitingForProjectSave();
    // Least project loading until the project files subsystem lands (LoadProject calls it).
    void LoadProjectFile(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently);
    void SaveOpenRecently(const QString& strFile, bool bSaveConver, bool bSaveRecently);
    void RefreshMenuRecently();

    // Project commands (MainFrm_Project.cpp). The File menu calls these.
    // New project with an aspect code (0 16:9, 1 9:16, 2 4:3, 3 1:1, 4 3:4, 5 6:7).
    void popFixedSubRegion_NewProject(int nNewObj);
    void popFile_OpenProjectClick(QObject* Sender); // asks for a file, then OpenProjectFile
    void popFile_SaveProjectClick(QObject* Sender);
    void popFile_SaveAsClick(QObject* Sender); // asks for a file, then SaveProjectAs
    // Opens a project file through the gate; false when the open project could not be
    // saved (the user was told) or the file does not exist. A file the loader would refuse
    // (unreadable, damaged, past the limits) is refused first, with a message, and the open
    // project stays open; that counts as handled (true), as a load ending in a refusal does.
    bool OpenProjectFile(const QString& strFile);
    // Writes the project to file, which becomes the project file. Waited: the window stays busy
    // (not frozen) until it is written; false when it failed (told). Not waited (the File menu):
    // the write runs on while the user works on, true once it is started, and its end is shown
    // when it comes (a failure told then).
    enum class SaveWait { Yes, No };
    bool SaveProjectAs(const QString& strFile, SaveWait wait = SaveWait::Yes);
    // Saves run on a worker (the snapshot is taken on this thread when the save is asked for).
    // True while one asked for has not ended; WaitForProjectSave waits for every one to end and be
    // reported, the window busy meanwhile (its waiting animation runs, input waits).
    bool IsProjectSaving() const;
    void WaitForProjectSave();
    // Opens a project of the recent list; clears the recent list.
    void MenuRecentlyClick(const QString& strFile);
    void MenuClearRecentlyClick();
    // The recent-projects submenu's paths: newest first, existing files only, at most 10.
    QStringList RecentProjectList() const;
    // Renames the project file (results: 0 done, 1 move failed, 2 name taken, 3 refused
    // name, 4 no file yet) and commits a rename typed in the title bar.
    int ChangeProjectName(QString& strProjectFile, const QString& strNewName);
    void lblProjectNameClick();
    void CommitProjectRename();
    // Empties the timeline and the engine timeline.
    void FreeAllData();
    // Drafts.
    void TimerSaveDraftTimer();
    void RestartAutoSave();
    // Waits for a draft being written (before a save, a load or the exit).
    void WaitForDraftWorker();
    bool IsDraftWorkerRunning() const;
    // The project information panel in the property area.
    void ReturnProjectInfoView();
    void SetProjectRatioAndFPS(int nWidth, int nHeight, float fFps);
    TProjectInfoPanel* ProjectInfoPanel() const { return pnEdit_ProjectMsg; }
    // The clip property panel in pnEdit (edit mode).
    ce::TClipEditPanel* ClipEditPanel() const { return m_clipEdit; }
    // The text panel in pnEdit (a text item's texts as windows over the player).
    tx::TTextEditPanel* TextEditPanel() const { return m_textEdit; }
    // The load progress window while a project loads (tests and the start page).
    TfrmLoadProject* LoadProjectWindow() const;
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
    // The window shown again, un-minimised, in front, its title buttons without a stale hover box.
    void showEditorWindow();
    void forgetTitleButtonsHover();
    void FormDblClick();
    void ChangeMaterialAndPlayerSize(int nMaterialWidth, int nPlayerWidth);
    void HandleDisplayChange();
    void HandleWindowMove();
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
    // Files, folders and ".pve" projects dropped on the window.
    void HandleDropFiles(const QStringList& paths);
    void AddMaterialsToTimeLine(const QList<TAddVideoInfo>& records, int nAddPos);
    TLocalMediaList* sbVideoList = nullptr;        // the local media list of the library panel
    TNetMaterialLoaders* m_netMaterials = nullptr; // the online catalogue's loaders and per-kind state
    // Library tabs (MainFrm_Library.cpp). Tab indexes: 0 media, 1 filters, 2 text, 3 overlays,
    // 4 transitions, 5 stickers, 6 music and sound effects, 7 video effects.
    static constexpr int kLibraryTabCount = 8;
    // Chooses the tab of the sender (a tab's picture, shape, label or badge); others do nothing.
    void btnTabVideoClick(QObject* Sender);
    void ChooseLibraryTab(int nTab);
    QWidget* LibraryTabPanel(int nTab) const;
    // Colours of the strip: the current tab, the others, and the hovered one (-1: none).
    void paintLibraryTabStrip(int hoverTab = -1);
    // The online panel of a kind (null for the media tab).
    TNetMaterialPanel* NetMaterialPanel(int kind) const;
    // A tile of an online kind onto the timeline (double click, its add icon) and its preview.
    void AddNetMaterialToTimeLine(int kind, int index);
    void PreviewNetMaterial(int kind, int index);
    // Random transitions between all clips of the main row, from the transition tiles.
    void btnRandomTransClick();
    // Starts the download of every tile of the current tab that is not on disk.
    void btnDownloadAllClick();
    // The media tab's sub-tabs (MainFrm_MediaTabs.cpp): 0 local files, 1 openings, 2 backgrounds;
    // the online ones load their kind the first time they are chosen.
    void btnTabLocalVideoClick();
    void btnTabVideoHeadClick();
    void btnTabBackGroundClick();
    int MediaSubTab() const { return m_nMediaSubTab; }
    // The check that asks whether there is an internet connection before a download (the
    // system's by default); without one the no-network notice is shown first.
    void SetNetworkCheck(std::function<bool()> check) { m_networkCheck = std::move(check); }
    // Renames the online labels and tiles for the current language.
    void ReloadNetMaterialLang();
    void RefreshMaterialFromNetWhenChangLang();
    // Frees every online tile and label (after their loaders and downloads stopped).
    void FreeAllMaterialCtrl();
    // Keyboard shortcuts (MainFrm_Shortcuts.cpp): the context of a key press as the
    // program stands, and the commands that a routed key runs.
    keys::Context shortcutContext() const;
    void runShortcut(keys::Command command);
    keys::Clocks m_keyClocks;

    // Project archive (MainFrm_Archive.cpp): File > pack the project with its media.
    void PackProject();
    // Aspect mode (MainFrm_Aspect.cpp): the selector under the player and its pop-up.
    QSize GetDefaultFrameSize() const;
    void lblAspectRatioClick();
    void popProjectAspectPopup();
    void popProjectAspect_169Click(int32_t nAspect);
    void ChangeProjectAspectWhenEdit(int32_t nAspect, QSize szCustomSize);
    void createAspectSelector();
    void layoutAspectSelector();
    QLabel *lblAspectRatio = nullptr, *imgAspectRatio = nullptr;
    TAspectPopup* popProjectAspect = nullptr;
    // Menus (MainFrm_Menus.cpp): the custom main menu behind imgMenu_FileMenu, the clip
    // context menu, the "more" menu, the timeline tool bar and their commands.
    menus::EditorState menuEditorState() const;
    // Runs a menu command: the handler its subsystem set (MenuCommands.h), else the
    // window's own stand-in, else it is logged as not connected yet.
    void OnMenuCommand(menus::Command command, const QVariant& argument = {});
    void imgMenu_FileMenuClick();
    void btnShowMoreClick();
    // The project name centred in the title bar's free strip, cut with an ellipsis when wider.
    void ReposlblProjectNameLeftAndWidth();
    // The about window, modal over the dimmed start page (when visible) or this window.
    void popShowMore_AboutClick();
    void SetOptionBtnStatus();
    // Export and its captions enabled exactly while a track holds an item.
    void RefreshExportState();
    void SetbtnSplitStatus(int64_t nTime);
    void SetUndoRedoState(bool bCanUndo, bool bCanRedo);
    // The tool-bar buttons' hints in the current language, with their shortcuts.
    void SetOptionButtonHints();
    // The set-time command of the tool bar for the selected item (TfrmSetTime); true when the
    // dialog was confirmed.
    bool btnSetTimeClick();
    menus::MainMenus* mainMenus() const { return m_mainMenus; }
    TRdImageButton *btnReback = nullptr, *btnRecover = nullptr, *btnRemove = nullptr, *btnEdit = nullptr,
                   *btnSplit = nullptr, *btnCrop = nullptr, *btnScale = nullptr, *btnMosaic = nullptr,
                   *btnFreezeFrame = nullptr, *btnSetTime = nullptr;
    // The tool bar's keyframe pair (add shown while no keyframe is selected, delete while one is).
    TRdImageButton *btnKeyFrame = nullptr, *btn_DelKeyFrame = nullptr;

    QRect m_orgPos;       // restore rectangle (screen)
    QPoint m_ptMouseDown; // screen position of the tracked press
    int m_nMouseDownClientY = 0;
    bool m_bWindowScale = false;
    bool m_bSystemResize = false; // the window system is sizing the window by an edge
    int m_nWindowScaleType = 1;
    int m_MoveHSplit_Count = 0;
    int m_nOldSbOptionV = 0, m_nOldSbOptionH = 0;
    QList<TFMScrollBar*>* m_ListSrcollbar = nullptr;
    QLabel* m_currentLeftTab = nullptr;

    // Microphone recording (MainFrm_Record.cpp): the tool bar's record button opens the recording
    // window; its start runs the countdown, then the recording onto a new music track.
    void btnRecordAudioClick();
    void btnStartRecordAudioClick();
    void SetRecordAudioCutdownPos();
    void WMCUTDOWNFINISH();
    // The growing item of a take that started at nStart on the timeline.
    void CreateRecordAudioItem(const QString& strFile, int64_t nStart);
    void WMRecordAudioProgress();
    // Ends a countdown or a recording (Sender: the control that asked; null from the guard).
    void btnStopRecordAudioClick(QObject* Sender);
    // Asks to end a running recording before another command; false when the user keeps it.
    bool btnCloseEdit_RecordAudioClick();
    // True while a recording or a countdown runs; with bIsClose it is stopped first.
    bool GetbRecordAudioIsShow(bool bIsClose);
    // The guard of commands that need the timeline to themselves (edit, crop, mosaic, export,
    // the tool launchers): while a recording, its countdown or the recording window is there, asks
    // through btnCloseEdit_RecordAudioClick; true when the command may go on.
    bool RecordingAllowsCommand();
    TRdImageButton* btnRecordAudio = nullptr;

    // Export (MainFrm_Export.cpp): the Export button's command; ShowExport opens the export dialog
    // (whole project, or its subtitles) and is what the File menu's export item calls.
    void btnExportClick(QObject* Sender = nullptr);
    void ShowExport(bool bSubtitles = false);
    // "Export selected part": the selected clips, each to its own file (nothing without a selection).
    void ShowExportPart();
    // Sound extraction of the selected timeline item and of the media tile whose menu is open:
    // an MP3 of the clip's sound, written with progress and result (MainFrm_Export.cpp).
    void popOption_AudioExtractClick();
    void popMaterialOption_AudioClick();

    // Tool programs (MainFrm_Tools.cpp): the launcher of the start pages' tiles and of the
    // recorder, converter and sound-extraction commands; one tool runs at a time.
    TToolLauncher* toolLauncher() const { return m_toolLauncher; }
    // Starts a tool from the main window (the display flag and the code's suffix are added);
    // false when nothing was started.
    bool StartupSoftwareWithThread(const QString& exe, QStringList args, int code);
    // A start page's tool tile (classic page: codes 0..13; tabbed page: its five tiles).
    void RunStartPageTool(TStartPage* page, int code, bool tabbed);
    void btnRecordClick();
    void btnVideoConvertClick();
    QPushButton *btnRecord = nullptr, *btnVideoConvert = nullptr, *btnText2Video = nullptr;
    QLabel *lblRecord = nullptr, *lblVideoConvert = nullptr, *lblText2Video = nullptr;
    // The "new" corner mark on the text-to-video button; the deferred start-up hides it.
    QLabel* imgNewCorner = nullptr;

    // Speech and text hand-offs (MainFrm_Speech.cpp). Voice to text recognises the selected
    // clip's sound and imports the cues at the clip's start; text to voice and text to video run
    // their tools and take the audio file, or the project, they make.
    void btnVoiceToTextClick();
    void btnTextToVoiceClick();
    void StartTextToVoice(const QString& words);
    // Says which tool program is missing from the program folder (over owner, else this window).
    void tellToolMissing(const QString& exe, QWidget* owner = nullptr);
    QString GetTextToVoiceSrcFile(const QString& words);
    void btnText2VideoClick();
    void WMFINISHTEXTTOVOICE();
    void WMFINISHTEXTTOVIDEO();
    void WMCLOSESTARTTEXTTOVOICE(bool collapse);
    bool isRunningTextToVoice() const { return m_bRunTextToVoice; }
    bool isRunningTextToVideo() const { return m_bRunTextToVideo; }
    // The frame the tool's window is embedded in (null until the first embedding).
    TfrmTextToVoice* textToVoiceHost() const { return m_frmTextToVoice; }
    TRdImageButton *btnVoiceToText = nullptr, *btnTextToVoice = nullptr;
    // Their hidden captions beside them in the tool strip; the pointer on a button or its caption
    // colours the caption, a click on a caption runs its enabled button.
    QLabel *lblVoiceToText = nullptr, *lblTextToVoice = nullptr;
    QLabel* lblSplitText = nullptr; // the split button's hidden caption (lights it, splits on a click)

    // Text windows over the player and text captions (MainFrm_Text.cpp).
    QSize GetFullScreenSizeByRatio() const;
    // The texts of a text item's style file (the item is only read; see tx::GetTextDefaultImage).
    bool GetTextDefaultImage(const TImageVideo& item, TArrTextInfo& texts, int* selectedText = nullptr);
    QString GetTextImage(const QString& strTextConfig, TTextInfo& pInfo, QString& strBigImg, int nWidth,
                         int nHeight);
    void SaveTextInfo(TArrTextInfo& DestTextInfo, bool bFreeTextHandle);
    // Draws the pictures the text items lack (all of their pictures when forced) and hands them to
    // the items through the timeline's editor, whose one announcement makes their captions again;
    // the pictures they replace are deleted.
    void RefreshTextsInTimeLine(const QList<TImageVideo*>& items, bool bForceGetImg);
    void RefreshTextInTimeLine(TImageVideo* item, bool bForceGetImg = false) {
        RefreshTextsInTimeLine({item}, bForceGetImg);
    }
    // The text panel's or the subtitle panel's windows over the player show the item's texts while
    // it is edited there; its captions are hidden meanwhile.
    bool TextWindowStandsIn(const TImageVideo* item) const;
    // The texts of many items (an opened project, an aspect change): those with pictures get their
    // captions again at once, the others are queued to the picture job, which draws them off this
    // thread from the play-head on and hands each batch's pictures over as they come.
    void RefreshTextsInBackground(const QList<TImageVideo*>& items);
    // Every text item's pictures drawn (in the background) where missing and their captions made
    // again, when an open or a resize asked for it.
    void ResizeAllTextInTimeLine();
    void SetTextWndVisible(HTEXTWND hWnd, bool bShow);
    void UpdateArrTextInfoToEditCtrl(HTEXTWND hWnd, const TArrTextInfo& texts);
    // The text item's windows over the player: created (the old set destroyed first), its texts
    // pushed in and the four handlers set. False when the style file gives no window.
    bool CreateEditTextWnd(TImageVideo* item);
    void FreeTextWnds(); // both sets, when the edit panel closes
    HTEXTWND hEditTextWnd = nullptr;
    HTEXTWND hSubtitleWnd = nullptr;
    // Subtitles (MainFrm_Subtitle.cpp): the subtitle panel over pnEdit and its list, inserting
    // a subtitle at the play head (T), the current subtitle's live window, styles, applying a
    // style to all, and subtitle files coming in.
    TSubtitlePanel* SubtitlePanel() const { return m_subtitlePanel; }
    // The text library tab's "insert a new subtitle" and "load a subtitle file" (MainFrm_Library.cpp).
    TRdImageButton *btnAddNewSubtitle = nullptr, *btnLoadSubtitleFile = nullptr;
    // Their caption font and widths for the current language, then the tab's header again.
    void fitTextLibraryButtons();
    void btnAddNewSubtitleClick(bool bInsert);
    TImageVideo* btnAddNewSubtitleInEditClick();
    // The Edit command, a click or a double-click on a subtitle: the panel opens (nothing
    // inserted) with that subtitle's row current and its window over the player.
    void OpenSubtitleForEditing(TImageVideo* item);
    // The player seeks to a subtitle's start as a click on the ruler does.
    void ShowSubtitleInPlayer(TImageVideo* item);
    void btnAddNewSubtitle_OKClick();
    void btnLoadSubtitleFileInEditClick();
    // Imports the cues of a subtitle file from nStartTimeLine (µs), each at its own time (one that
    // meets a subtitle goes to a further subtitle track, and the user is told how many did), as
    // one undo step; false (and said) when nothing came in.
    bool ImportSRT(const QString& file, int64_t nStartTimeLine, bool bAddToLocalList);
    void SetCurrentSubtitleItem(TNewSubtitleItem* row);
    void SaveSubtitleInfo(TImageVideo* item);
    void ApplySubtitleInfoToAll(TImageVideo* source);
    void SubtitleItemMouseDown(TNewSubtitleItem* row);
    void SubtitleItemTimerClick(TNewSubtitleItem* row);
    void SubtitleStyleClicked(int index);
    void btnSaveSubtitleStyleClick();
    void DeleteUserSubtitleStyle(int tileIndex);
    void edSubtitlePosChange(QPoint centre);
    void btnResetSubtitlePosClick();
    // The position fields show the centre of the item's subtitle (its window's while it is open).
    void UpdateSubtitleXYCenterToCtrl(TImageVideo* item);
    // The subtitle window's four handlers, with the row as their user pointer (MainFrm_Text.cpp).
    void SetSubtitleWndEvents(TNewSubtitleItem* row);
    // The name of a style being saved as a preset (null: cancelled); a dialog by default.
    std::function<QString()> subtitleStyleName;
    // The colour of a text or subtitle style field, opened with colour (false: cancelled); the
    // colour dialog by default.
    std::function<bool(uint32_t& colour)> pickTextColour;
    // The subtitle panel's style fields show text 0 of the item (nil: the empty fields).
    void UpdateSubtitleInfoToCtrl(TImageVideo* item);
    int g_nEditTextIndex = -1;
    bool g_bIsSettingFontSize = false;

    // State the tests and the main block read.
    bool isEditing() const { return m_bEditing; }
    // Projects handed over by second starts and not opened yet, oldest first.
    QStringList handedOverProjectsWaiting() const;
    // The job that draws the pictures of texts and subtitles (its queue tells what is left).
    const TSubtitlePictureJob* SubtitlePictures() const { return m_subtitlePictures; }
    // Text pictures kept by what they draw, shared by the job and the windows that draw at once.
    const tx::TextPictureStore* TextPictures() const { return m_textPictureStore.get(); }
    std::shared_ptr<tx::TextPictureStore> TextPictureStoreShared() const { return m_textPictureStore; }
    // The start page while it is shown, else nullptr.
    TStartPage* startPage() const;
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
    // The player panel: control bar, progress bar, transport, overlay, full screen, volume.
    vp::TPlayerPanel* m_playerPanel = nullptr;
    // The single-material player in pnPlay_SingleMeterial and the in-place preview on the timeline.
    eb::SinglePreview* m_singlePreview = nullptr;
    eb::InContextPreview* m_inContext = nullptr;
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
    void createMenus();
    void createOptionButtons();
    void layoutOptionButtons();
    void popOptionAt(const QPoint& viewportPos, const QPoint& globalPos);
    menus::MainMenus* m_mainMenus = nullptr;
    menus::RecentProjectsCache* m_recentProjects = nullptr;
    void createPlayerPanel();   // MainFrm_Player.cpp
    void createClipEditPanel(); // MainFrm_ClipEdit.cpp
    void createSubtitlePanel(); // MainFrm_Subtitle.cpp
    TSubtitlePanel* m_subtitlePanel = nullptr;
    QList<sub::UserStyle> m_userStyles;
    void SyncSubtitleRows();
    // Drops every subtitle row (and the open subtitle window) while the items they name still exist:
    // before a project's items are freed.
    void ForgetSubtitleRows();
    void UpdateApplyToAllState();
    TTimeLineItem* SubtitleTrack(bool bCreate);
    QString DefaultSubtitleStyleTile() const;
    QString subtitleFontName() const;
    TImageVideo* AddSubtitleToTimeLine(const QString& styleTile, TTimeLineItem* track, int64_t nTotalTime,
                                       int64_t nStartTime, const QString& words);
    void CreateSubtitleEditCtrl(TNewSubtitleItem* row);
    void placeSubtitleWindow(const std::function<SLIDE_RECT(const SLIDE_RECT&)>& place);
    void LoadTextStyleList();
    void RefreshTextStyleLanguage(QList<SubtitleStyleTile>& tiles) const;
    void SubtitleMemoChange(TNewSubtitleItem* row, const QString& text);
    // The subtitle panel's style fields act on the current subtitle's window through this model:
    // the undo step, the window's record, the item's text 0.
    std::unique_ptr<tx::TextStyleModel> m_subtitleStyle;
    bool textColourDialog(uint32_t& colour); // MainFrm_TextEdit.cpp
    static QStringList textFontNames();      // the installed fonts, the user's language's first
    void subtitleStyleEdited(int prop, int value, const QString& font);
    void subtitleSizeApplied();
    // The texts a new subtitle of the style tile starts with (its words left to the caller).
    TArrTextInfo subtitleTemplateTexts(const QString& styleTile);
    void applySubtitleStyleTile(TTextInfo& text, const QString& styleTile) const;
    // Texts and subtitles get their pictures off the GUI thread; their captions follow each batch.
    TSubtitlePictureJob* m_subtitlePictures = nullptr;
    std::shared_ptr<tx::TextPictureStore> m_textPictureStore;
    void createMaterialChangeCommands(); // MainFrm_MaterialChange.cpp: Crop, Scale, Mosaic
    void runMaterialChange(int mode);
    ce::TClipEditPanel* m_clipEdit = nullptr;
    void createTextEditPanel(); // MainFrm_TextEdit.cpp
    tx::TTextEditPanel* m_textEdit = nullptr;
    void ResizePlayerPanel();
    void PlayerVirtualVideoCreated();
    void PlayerClosePlayBar();
    bool IsPlayerMaximised() const;
    void createMaterialPreviews();
    void DeleteMaterialPreviews();
    void SinglePlayerRecreated();
    void PreviewLibraryMaterial(const TAddVideoInfo& record);
    void PlayLibraryPreview();
    void createMediaLibrary();
    void createLibraryTabs();
    void createTextLibraryButtons();
    void layoutLibraryTabs();
    void refreshTimelineAfterAdd();
    bool m_bRandomTransRunning = false;
    QWidget* m_libraryPanels[kLibraryTabCount] = {};
    // The media tab's sub-tab buttons and its openings and backgrounds panels.
    void createMediaSubTabs();
    void chooseMediaSubTab(int nSubTab);
    void layoutMediaSubTabs(const QRect& area);
    int m_nMediaSubTab = 0;
    QWidget* m_mediaSubTabBar = nullptr;
    TNetMaterialPanel* m_mediaNetPanels[2] = {}; // openings, backgrounds
    TNetMaterialPanel* makeNetMaterialPanel(int kind, const QString& name);
    std::function<bool()> m_networkCheck;
    void createRecordAudio(); // MainFrm_Record.cpp
    // Closes the recording window and its dimming layer without asking (the take has ended).
    void closeRecordAudioWindow();
    void layoutControls();
    void finishStartUp(bool bReopen, bool bOpen, const QString& openPath, bool bFirstStart);
    void openNewEmptyProject();
    // The editor as a new session finds it: rows freed and rebuilt, scroll 0, 60 s of
    // ruler, zoom 363. The first start and every return from the start page run it.
    void ResetTimelineForSession();
    void showNoNetworkNotice();
    QString tr2(const QString& section, const QString& key) const;
    // Tool programs (MainFrm_Tools.cpp).
    void createToolButtons();
    void layoutToolButtons();
    void toolBeforeRun(TThreadRunSubFunction* run);
    void toolReady(TThreadRunSubFunction* run);
    void toolAfterRun(TThreadRunSubFunction* run, int outcome);
    void takeToolLanguage(TStartPage* page);
    // The common steps of the main window's tool commands: pause, save, toast, usage event.
    void prepareForTool(const QString& task);
    QString toolDisplayFlag() const;
    // Sound extraction through the converter (a timeline item's sound first goes to a temporary
    // MP3); false when the converter is not installed.
    bool extractSoundWithTool(const TImageVideo* item, const QString& tileFile);
    TToolLauncher* m_toolLauncher = nullptr;
    QPointer<TStartPage> m_toolPage; // the start page hidden for a tool run
    bool m_bPageToolEnded = false;
    int m_pageToolOutcome = 0;
    // The ended start-page tool's exit status (the tabbed page reads it as a language); -1 when
    // it crashed and so said nothing.
    int m_pageToolExit = -1;
    QString m_strText2VideoResultIni; // the start page's text-to-video result file
    // The main window's text-to-voice and text-to-video runs (MainFrm_Speech.cpp): the waiting
    // window from the start until the tool is up, then the tool's window in the host frame.
    void showToolWait(int code);
    void embedToolWindow(TThreadRunSubFunction* run);
    void showTextToVoiceHost(quintptr toolId, const QSize& toolSize, int code);
    void closeToolHost();
    QString m_strText2VoiceResultIni, m_strMainText2VideoResultIni;
    bool m_bRunTextToVoice = false, m_bRunTextToVideo = false;
    QPointer<TfrmLoadProject> m_frmToolWait;     // the waiting window while such a tool starts
    TfrmTextToVoice* m_frmTextToVoice = nullptr; // the frame the tool's window is embedded in
    QPointer<TVoiceToTextRun> m_voiceToText;     // the running voice-to-text run

    QStringList m_arguments;
    QTimer *m_TimerStartDragFile = nullptr, *m_TimerReLoad = nullptr, *m_TimerLoadOther = nullptr,
           *m_TimerSaveDraft = nullptr;
    bool m_bShownOnce = false;
    bool m_bEditing = false;
    bool m_bExitRequested = false; // the exit command: close for good, not back to the start page
    QPointer<TStartPage> m_startPage;
    // A project handed over by a second start, kept until it can be opened: while the start-up
    // runs, a load is under way or a dialog of ours works on the open project. The latest wins.
    QString m_strHandedOverProject;
    QTimer* m_TimerHandedOver = nullptr;
    void openHandedOverProject();
    // Opens path once the editor is free, after the projects handed over before it.
    void queueProjectToOpen(const QString& path);
    bool m_bFirstRun = false;       // the first run for this user: the start page installs the sample
    bool m_bClosingToStart = false; // a project closed back to the start page is listed as a draft
    bool m_bClosed = false;         // the close stage ran
    bool m_bDraftsMayGo = true;     // the close query saved the project (or had nothing to save)
    bool m_bKeyHookInstalled = false;
    bool m_bThumbnailThread = false;
    bool m_bDestroyed = false;
    QString m_strLangTexts; // language file the texts were loaded from

    // Project files (MainFrm_Project.cpp).
    void createProjectControls();
    void layoutProjectControls();
    pj::ProjectSession& projectSession(); // folders and settings as the window stands
    // Saves the open project to path through the project library's one writer and waits for it;
    // on success the file becomes the project file, is listed as recent and the drafts go. False:
    // not saved.
    bool saveProjectTo(const QString& path, pj::SaveTarget target);
    // The same save, not waited for: the snapshot now, the write on the save worker; after gets
    // whether it was written, once the bookkeeping of the save is done (this thread).
    void startProjectSave(const QString& path, pj::SaveTarget target, std::function<void(bool)> after);
    // The end of a save on this thread: the changed flag, the bookkeeping and the save note.
    bool projectSaveEnded(const QString& path, const pj::SaveOutcome& out, uint64_t editsAtSnapshot,
                          bool bListRecently);
    // The file a plain save writes: the last one asked for while saves run, else the project's.
    QString plainSaveFile() const;
    std::unique_ptr<pj::ProjectSaveQueue> m_projectSaves = std::make_unique<pj::ProjectSaveQueue>();
    QString m_lastAskedSaveFile; // the file of the last save asked for
    int m_saveWaits = 0;         // WaitForProjectSave runs (the close command waits for it)
    // After saveProjectTo failed: keeps the content as a draft when one can be written, shows the
    // project as not saved in the title bar, and tells the user why and whether a draft is kept.
    void ReportSaveFailed();
    // After the project could not be saved for leaving it: Save as, leave without saving (true
    // for both once done), or stay (false).
    bool AskToLeaveUnsaved();
    QString askSaveAsFile();           // the Save as dialog's file, empty when cancelled
    pj::SaveOutcome m_lastSaveFailure; // why the last failed save failed
    QString m_lastSaveFailedFile;      // and which file it was writing
    void showProjectName();
    void buildLoadedProject(const pj::ProjectDocument& doc);
    // The end of a load in two steps: the project's rows, texts and timing finished while the load
    // still counts as under way (in slices), then the window's state once it no longer does.
    void finishLoadedProject(const pj::LoadResult& result);
    void finishLoad(const pj::LoadResult& result, bool bLoadDraftProject, bool bAddToRecently);
    // The save note in the title bar, shown from what m_saveNote says (its language text, "%s"
    // the time), so that a language switch shows it in the new language.
    void refreshSaveTip();
    // The project changed: the note follows (an undo or redo may bring back "saved").
    void noteProjectChanged();
    int undoDepth() const;
    // The project as it compares with its file's content (a function of a snapshot: its bytes
    // without the play head's place and the timeline's zoom, which are no edit).
    SaveNote::Content projectContent(pj::ProjectDocument doc) const;
    SaveNote::Content projectContentNow();
    // A compare of the project with its file, once a burst of changes is over.
    void compareWithFileLater();
    bool m_fileCompareQueued = false;
    // The export name follows the language while it is a default name of any language.
    void followLanguageInExportName();
    SaveNote m_saveNote;
    std::unique_ptr<pj::DraftTicker> m_draftTicker;
    bool m_draftFailureTold = false;  // the failing drafts were told; again after one is written
    bool m_draftFailureQuiet = false; // a draft whose failure the caller tells itself
    QPointer<TfrmLoadProject> m_frmLoadProject;
    TProjectInfoPanel* pnEdit_ProjectMsg = nullptr;
    QWidget* pnAutoSave = nullptr;
    QLabel *lblSaveTip = nullptr, *imgSaveOK = nullptr;
    QLineEdit* edProjectName = nullptr;
};

extern TfrmMain* frmMain;
// The growing item of the running recording (null when none).
extern TImageVideo* g_imgRecordAudio;
