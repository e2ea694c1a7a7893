#pragma once
// The main window's menus as data: the entries of the menu bar (File, Edit, View, Help),
// the items of each drop-down and sub-menu with their caption keys, their fixed shortcut
// texts and the command each runs, and the aspect codes of the new-project sub-menu.
// MenuEnableRules.h decides which items show and which are enabled; MainMenus.h builds
// the Qt menus from both; TfrmMain::OnMenuCommand carries the commands out.
#include <QList>
#include <QString>

namespace menus {

// Every command a menu item of the main window runs, named after its handler.
enum class Command {
    None,
    // File
    NewProject,      // popFixedSubRegion_NewProject (argument: the aspect code)
    OpenProject,     // popFile_OpenProjectClick
    OpenRecent,      // MenuRecently_lblClick (argument: the project path)
    ClearRecent,     // MenuClearRecentlyClick
    ImportFiles,     // popAdd_FilesClick
    ImportFolder,    // popAdd_FolderClick
    ImportSubtitle,  // popAdd_SubtitleClick
    SaveProject,     // popFile_SaveProjectClick
    SaveAs,          // popFile_SaveAsClick
    CompressProject, // popFile_CompressProjectClick
    ExitApp,         // popFile_ExitAppClick
    // Edit (and the clip context menu)
    Undo,             // btnRebackClick
    Redo,             // btnRecoverClick
    Cut,              // popOption_CutClick
    Copy,             // popOption_CopyClick
    Paste,            // popOption_PasteClick
    Delete,           // popOption_DeleteClick
    SelectAll,        // popOption_SelectedAllClick
    SelectAllOnTrack, // popOption_TimeLineSelectedAllClick
    UnselectAll,      // popOption_UnSelectedAllClick
    EditItem,         // popOption_EditClick
    Crop,             // popOption_CropClick
    Mute,             // popOption_MuteClick
    SplitAudio,       // popOption_SplitAudioClick
    Scale,            // btnScaleClick
    Mosaic,           // popOption_MosaicClick
    Split,            // popOption_SplitClick
    FreezeFrame,      // popOption_FreezeFrameClick
    TextToVoice,      // popOption_TextToVoiceClick
    ExportPart,       // popOption_ExportPartClick
    TimeLineMove,     // popOption_TimeLineMoveClick
    AudioExtract,     // popOption_AudioExtractClick
    // View
    PlayPause,    // popView_PlayClick
    Stop,         // btnStopClick
    FullScreen,   // btnFullScreenClick
    BackFrame,    // popView_BackFrameClick
    NextFrame,    // popView_NextFrameClick
    PreEditPos,   // popView_PreEditPosClick
    NextEditPos,  // popView_NextEditPosClick
    BackSecond,   // popView_BackSecondClick
    NextSecond,   // popView_NextSecondClick
    SelectedHome, // popView_SelectedHomeClick
    SelectedEnd,  // popView_SelectedEndClick
    TimeLineHome, // popView_TimeLineHomeClick
    TimeLineEnd,  // popView_TimeLineEndClick
    ZoomOut,      // btnZoomOutClick: enlarges the timeline
    ZoomIn,       // btnZoomInClick: shrinks it
    ZoomAuto,     // btnZoomAutoClick
    // Help and "more"
    ProductPage, // popHelp_ProductPageClick
    FeedBack,    // popHelp_FeedBackClick
    Contact,     // popShowMore_Pellan_ContactClick
    ReportBug,   // popShowMore_Pellan_ReportBugClick
    Homepage,    // popShowMore_Pellan_HomepageClick
    QQGroup,     // popShowMore_QQGroupClick
    About,       // popShowMore_AboutClick
};

// The handler's name, for the log.
QString CommandName(Command c);

// The menus of the custom main menu.
enum class MenuId { None, Bar, File, Edit, View, Help, NewProject, RecentProjects, Import, GoTo, Zoom };

// One item of a drop-down or sub-menu.
struct ItemSpec {
    QString name;     // the caption label's name, e.g. "lbl_Copy_Left"
    QString section;  // language section of the caption
    QString key;      // language key of the caption
    QString shortcut; // the fixed shortcut text; "" for none
    Command command = Command::None;
    MenuId subMenu = MenuId::None; // an arrow item opens this sub-menu instead
    int argument = -1;             // the aspect code of a new-project item
    // The shortcut text is the language text of this key ("strShortCut_Space").
    QString shortcutKey;
};

// Items of a menu in the order shown before the enable rules hide any (the recent
// projects are built at run time: MenuItems gives only their clear-history item).
const QList<ItemSpec>& MenuItems(MenuId menu);

// The menu bar's entries: File, Edit, View, Help with their caption keys.
struct BarEntry {
    QString name; // "lbl_File" ...
    QString key;  // "lblMenu_File" ...
    MenuId menu;
};
const QList<BarEntry>& MenuBarEntries();

// The project aspect code (m_nAspectRatio) of a new-project item, -1 for other names.
int AspectCodeOfItem(const QString& itemName);

} // namespace menus
