/*
 * Holds the fixed contents of the main window's menus as tables and answers lookups on them. Small
 * builder functions turn literals into item specs, build lists the items of one menu, and
 * MenuItems builds all the lists at its first call and then hands out references to them.
 * MainMenus.cpp turns the lists into Qt menus. A row points to its sub-menu by MenuId alone, and
 * the shortcuts are texts for display, so nothing here creates a Qt object or binds a key.
 */
#include "shell/MainMenuItems.h"

#include <QHash>

namespace menus {

namespace {

// Language section that item gives to a spec; inSection replaces it where a caption belongs to
// another form.
const QString kMain = QStringLiteral("frmMain");

// Leaves subMenu at None and argument at -1, which MainMenus::fill reads as no sub-menu and no
// argument. An empty shortcut means that the row gets no shortcut text.
ItemSpec item(const char* name, const char* key, const char* shortcut, Command command) {
    ItemSpec s;
    s.name = QString::fromLatin1(name);
    s.section = kMain;
    s.key = QString::fromLatin1(key);
    // UTF-8 and not Latin-1, because some shortcut texts hold arrow signs such as ←, which Latin-1
    // cannot express; names and keys are plain ASCII.
    s.shortcut = QString::fromUtf8(shortcut);
    s.command = command;
    return s;
}

// The command stays None because MainMenus::fill tests subMenu first and then reads neither
// command nor shortcut. The sub-menu must be one that the MainMenus constructor creates, as fill
// uses it without a null test.
ItemSpec arrow(const char* name, const char* key, MenuId subMenu) {
    ItemSpec s = item(name, key, "", Command::None);
    s.subMenu = subMenu;
    return s;
}

// Works on a copy of the spec, so it can wrap a call of item inside a list; the key and the
// command stay as they were.
ItemSpec inSection(ItemSpec s, const char* section) {
    s.section = QString::fromLatin1(section);
    return s;
}

// These rows share one command and differ by the code in argument. Zero is a valid code, so only a
// negative value can mark a missing argument.
ItemSpec aspect(const char* name, const char* key, int code) {
    ItemSpec s = item(name, key, "", Command::NewProject);
    s.argument = code;
    return s;
}

// Makes a fresh list at each call; MenuItems calls it once per menu and keeps the result. A new
// MenuId needs a case here and an entry in the loop of MenuItems, or its list stays empty.
QList<ItemSpec> build(MenuId menu) {
    switch (menu) {
    case MenuId::File:
        return {
            arrow("lbl_NewProject_Left", "popFile_NewProject", MenuId::NewProject),
            item("lbl_OpenProject_Left", "popFile_OpenProject", "Ctrl+O", Command::OpenProject),
            arrow("lbl_RecentProject_Left", "popFile_OpenLastProject", MenuId::RecentProjects),
            arrow("lbl_Import_Left", "popFile_Import", MenuId::Import),
            item("lbl_SaveProject_Left", "popFile_SaveProject", "Ctrl+S", Command::SaveProject),
            item("lbl_ExistProject_Left", "popFile_SaveAs", "Shift+Ctrl+S", Command::SaveAs),
            item("lbl_ArchiveProject_Left", "popFile_CompressProject", "Shift+Ctrl+A",
                 Command::CompressProject),
            item("lbl_Quit_Left", "popFile_ExitApp", "Alt+F4", Command::ExitApp),
        };
    // Some caption keys do not match the label name, such as btnReback_Hint for lbl_Reback_Left,
    // so neither can be derived from the other. The name becomes the action's object name, the key
    // finds the text.
    case MenuId::Edit:
        return {
            item("lbl_Reback_Left", "btnReback_Hint", "Ctrl+Z", Command::Undo),
            item("lbl_Recover_Left", "btnRecover_Hint", "Ctrl+Y", Command::Redo),
            item("lbl_Cut_Left", "popOption_Cut", "Ctrl+X", Command::Cut),
            item("lbl_Copy_Left", "popOption_Copy", "Ctrl+C", Command::Copy),
            item("lbl_Paste_Left", "popOption_Paste", "Ctrl+V", Command::Paste),
            item("lbl_Delete_Left", "popOption_Delete", "Del", Command::Delete),
            item("lbl_SelectedAll_Left", "popOption_SelectedAll", "Ctrl+A", Command::SelectAll),
            item("lbl_TimeLineSelectedAll_Left", "popOption_TimeLineSelectedAll", "",
                 Command::SelectAllOnTrack),
            item("lbl_UnSelectedAll_Left", "popOption_UnSelectedAll", "", Command::UnselectAll),
            item("lbl_Edit_Left", "popOption_Edit", "Alt+E", Command::EditItem),
            item("lbl_Crop_Left", "popOption_Crop", "Alt+C", Command::Crop),
            item("lbl_Mute_Left", "popOption_Mute", "", Command::Mute),
            item("lbl_SplitAudio_Left", "popOption_SplitAudio", "", Command::SplitAudio),
            item("lbl_Scale_Left", "popOption_Scale", "", Command::Scale),
            item("lbl_Mosaic_Left", "popOption_Mosaic", "", Command::Mosaic),
            item("lbl_Split_Left", "popOption_Split", "Ctrl+B", Command::Split),
            item("lbl_FreezeFrame_Left", "popOption_FreezeFrame", "Alt+S", Command::FreezeFrame),
            inSection(item("lbl_TextToVoice_Left", "lblFunctionText2Video", "", Command::TextToVoice),
                      "frmStartGuide"),
            item("lbl_ExportPart_Left", "popOption_ExportPart", "", Command::ExportPart),
            item("lbl_TimeLineMove_Left", "popOption_TimeLineMove", "", Command::TimeLineMove),
            inSection(item("lbl_AudioExtract_Left", "lblFunctionAudioExtract", "", Command::AudioExtract),
                      "frmStartGuide"),
        };
    // The braces give play a scope of its own; without them the later case labels would jump past
    // its initialisation, which C++ rejects.
    case MenuId::View: {
        ItemSpec play = item("lbl_Play_Left", "popView_Play", "", Command::PlayPause);
        // This shortcut text is looked up in the language data each time the menu is filled; fill
        // ignores the shortcut field once shortcutKey is set.
        play.shortcutKey = QStringLiteral("strShortCut_Space");
        return {
            play,
            item("lbl_StopPlay_Left", "popView_StopPlay", "Ctrl+/", Command::Stop),
            item("lbl_FullScreen_Left", "popView_FullScreen", "Alt+Enter", Command::FullScreen),
            item("lbl_BackFrame_Left", "popView_BackFrame", "←", Command::BackFrame),
            item("lbl_NextFrame_Left", "popView_NextFrame", "→", Command::NextFrame),
            item("lbl_PreEditPos_Left", "popView_PreEditPos", "↑", Command::PreEditPos),
            item("lbl_NextEditPos_Left", "popView_NextEditPos", "↓", Command::NextEditPos),
            arrow("lbl_GoTo_Left", "popView_Goto", MenuId::GoTo),
            arrow("lbl_ZoomTimeline_Left", "popView_ZoomTimeline", MenuId::Zoom),
        };
    }
    case MenuId::Help:
        return {
            item("lbl_HomePage_Left", "popHelp_ProductPage", "", Command::ProductPage),
            item("lbl_Problem_Left", "popHelp_FeedBack", "", Command::FeedBack),
        };
    // The codes are not positions: the first row has code 1 and the second code 0. Rows may change
    // places as long as each keeps its code.
    case MenuId::NewProject:
        return {
            aspect("lbl_NewProject916_Left", "popFile_NewProject_916", 1),
            aspect("lbl_NewProject169_Left", "popFile_NewProject_169", 0),
            aspect("lbl_NewProject43_Left", "popFile_NewProject_43", 2),
            aspect("lbl_NewProject34_Left", "popFile_NewProject_34", 4),
            aspect("lbl_NewProject11_Left", "popFile_NewProject_11", 3),
            aspect("lbl_NewProject67_Left", "popFile_NewProject_67", 5),
        };
    // MainMenus::fillRecent takes the first item without a test for an empty list, so this row
    // must stay. The project rows are added there and have no spec.
    case MenuId::RecentProjects:
        return {item("lbl_ClearHistory_Left", "popFile_ClearHistoryProject", "", Command::ClearRecent)};
    case MenuId::Import:
        return {
            item("lbl_AddFiles_Left", "popFile_AddFiles", "Ctrl+I", Command::ImportFiles),
            item("lbl_AddFolder_Left", "popFile_AddFolder", "", Command::ImportFolder),
        };
    case MenuId::GoTo:
        return {
            item("lbl_BackSecond_Left", "popView_BackSecond", "Shift+←", Command::BackSecond),
            item("lbl_NextSecond_Left", "popView_NextSecond", "Shift+→", Command::NextSecond),
            item("lbl_SelectedHome_Left", "popView_SelectedHome", "Shift+Home", Command::SelectedHome),
            item("lbl_SelectedEnd_Left", "popView_SelectedEnd", "Shift+End", Command::SelectedEnd),
            item("lbl_TimeLineHome_Left", "popView_TimeLineHome", "Home", Command::TimeLineHome),
            item("lbl_TimeLineEnd_Left", "popView_TimeLineEnd", "End", Command::TimeLineEnd),
        };
    // Ctrl+= belongs to ZoomOut and Ctrl+- to ZoomIn, since ZoomOut is the command that enlarges
    // the timeline.
    case MenuId::Zoom:
        return {
            item("lbl_ZoomOut_Left", "popView_ZoomOut", "Ctrl+=", Command::ZoomOut),
            item("lbl_ZoomIn_Left", "popView_ZoomIn", "Ctrl+-", Command::ZoomIn),
            item("lbl_ZoomAuto_Left", "popView_ZoomAuto", "Shift+Z", Command::ZoomAuto),
        };
    // The bar's rows come from MenuBarEntries instead. Naming both ids, without a default label,
    // lets a compiler's switch warning report a MenuId added later.
    case MenuId::None:
    case MenuId::Bar:
        break;
    }
    return {};
}

} // namespace

// The reference points into a constant table that lives until the program ends, so callers need no
// copy. C++ initialises a function's static once, even when several threads make the first call.
const QList<ItemSpec>& MenuItems(MenuId menu) {
    static const QHash<int, QList<ItemSpec>> all = [] {
        QHash<int, QList<ItemSpec>> h;
        for (MenuId m : {MenuId::File, MenuId::Edit, MenuId::View, MenuId::Help, MenuId::NewProject,
                         MenuId::RecentProjects, MenuId::Import, MenuId::GoTo, MenuId::Zoom})
            h.insert(int(m), build(m));
        return h;
    }();
    // Shared empty list for ids without an entry; a reference to a temporary list would dangle.
    static const QList<ItemSpec> none;
    const auto it = all.constFind(int(menu));
    return it == all.constEnd() ? none : *it;
}

// MainMenus::fill rebuilds the bar from this list in this order and uses the QMenu of each id
// without a null test, so a new entry also needs a menu created in the MainMenus constructor.
const QList<BarEntry>& MenuBarEntries() {
    static const QList<BarEntry> entries = {
        {QStringLiteral("lbl_File"), QStringLiteral("lblMenu_File"), MenuId::File},
        {QStringLiteral("lbl_Edit"), QStringLiteral("lblMenu_Edit"), MenuId::Edit},
        {QStringLiteral("lbl_View"), QStringLiteral("lblMenu_View"), MenuId::View},
        {QStringLiteral("lbl_Help"), QStringLiteral("lblMenu_Help"), MenuId::Help},
    };
    return entries;
}

// Compares exact, case-sensitive names: lbl_NewProject43_Left gives 2 and lbl_NewProject169_Left
// gives 0, so 0 is a hit and must not be taken for a failure.
int AspectCodeOfItem(const QString& itemName) {
    for (const ItemSpec& s : MenuItems(MenuId::NewProject))
        if (s.name == itemName)
            return s.argument;
    return -1;
}

// The names follow no single pattern (Undo gives btnRebackClick, Cut gives popOption_CutClick), so
// they are listed one by one instead of being put together from the enum.
QString CommandName(Command c) {
    static const QHash<int, QString> names = {
        {int(Command::None), QStringLiteral("none")},
        {int(Command::NewProject), QStringLiteral("popFixedSubRegion_NewProject")},
        {int(Command::OpenProject), QStringLiteral("popFile_OpenProjectClick")},
        {int(Command::OpenRecent), QStringLiteral("MenuRecently_lblClick")},
        {int(Command::ClearRecent), QStringLiteral("MenuClearRecentlyClick")},
        {int(Command::ImportFiles), QStringLiteral("popAdd_FilesClick")},
        {int(Command::ImportFolder), QStringLiteral("popAdd_FolderClick")},
        {int(Command::ImportSubtitle), QStringLiteral("popAdd_SubtitleClick")},
        {int(Command::SaveProject), QStringLiteral("popFile_SaveProjectClick")},
        {int(Command::SaveAs), QStringLiteral("popFile_SaveAsClick")},
        {int(Command::CompressProject), QStringLiteral("popFile_CompressProjectClick")},
        {int(Command::ExitApp), QStringLiteral("popFile_ExitAppClick")},
        {int(Command::Undo), QStringLiteral("btnRebackClick")},
        {int(Command::Redo), QStringLiteral("btnRecoverClick")},
        {int(Command::Cut), QStringLiteral("popOption_CutClick")},
        {int(Command::Copy), QStringLiteral("popOption_CopyClick")},
        {int(Command::Paste), QStringLiteral("popOption_PasteClick")},
        {int(Command::Delete), QStringLiteral("popOption_DeleteClick")},
        {int(Command::SelectAll), QStringLiteral("popOption_SelectedAllClick")},
        {int(Command::SelectAllOnTrack), QStringLiteral("popOption_TimeLineSelectedAllClick")},
        {int(Command::UnselectAll), QStringLiteral("popOption_UnSelectedAllClick")},
        {int(Command::EditItem), QStringLiteral("popOption_EditClick")},
        {int(Command::Crop), QStringLiteral("popOption_CropClick")},
        {int(Command::Mute), QStringLiteral("popOption_MuteClick")},
        {int(Command::SplitAudio), QStringLiteral("popOption_SplitAudioClick")},
        {int(Command::Scale), QStringLiteral("btnScaleClick")},
        {int(Command::Mosaic), QStringLiteral("popOption_MosaicClick")},
        {int(Command::Split), QStringLiteral("popOption_SplitClick")},
        {int(Command::FreezeFrame), QStringLiteral("popOption_FreezeFrameClick")},
        {int(Command::TextToVoice), QStringLiteral("popOption_TextToVoiceClick")},
        {int(Command::ExportPart), QStringLiteral("popOption_ExportPartClick")},
        {int(Command::TimeLineMove), QStringLiteral("popOption_TimeLineMoveClick")},
        {int(Command::AudioExtract), QStringLiteral("popOption_AudioExtractClick")},
        {int(Command::PlayPause), QStringLiteral("popView_PlayClick")},
        {int(Command::Stop), QStringLiteral("btnStopClick")},
        {int(Command::FullScreen), QStringLiteral("btnFullScreenClick")},
        {int(Command::BackFrame), QStringLiteral("popView_BackFrameClick")},
        {int(Command::NextFrame), QStringLiteral("popView_NextFrameClick")},
        {int(Command::PreEditPos), QStringLiteral("popView_PreEditPosClick")},
        {int(Command::NextEditPos), QStringLiteral("popView_NextEditPosClick")},
        {int(Command::BackSecond), QStringLiteral("popView_BackSecondClick")},
        {int(Command::NextSecond), QStringLiteral("popView_NextSecondClick")},
        {int(Command::SelectedHome), QStringLiteral("popView_SelectedHomeClick")},
        {int(Command::SelectedEnd), QStringLiteral("popView_SelectedEndClick")},
        {int(Command::TimeLineHome), QStringLiteral("popView_TimeLineHomeClick")},
        {int(Command::TimeLineEnd), QStringLiteral("popView_TimeLineEndClick")},
        {int(Command::ZoomOut), QStringLiteral("btnZoomOutClick")},
        {int(Command::ZoomIn), QStringLiteral("btnZoomInClick")},
        {int(Command::ZoomAuto), QStringLiteral("btnZoomAutoClick")},
        {int(Command::ProductPage), QStringLiteral("popHelp_ProductPageClick")},
        {int(Command::FeedBack), QStringLiteral("popHelp_FeedBackClick")},
        {int(Command::Contact), QStringLiteral("popShowMore_Pellan_ContactClick")},
        {int(Command::ReportBug), QStringLiteral("popShowMore_Pellan_ReportBugClick")},
        {int(Command::Homepage), QStringLiteral("popShowMore_Pellan_HomepageClick")},
        {int(Command::QQGroup), QStringLiteral("popShowMore_QQGroupClick")},
        {int(Command::About), QStringLiteral("popShowMore_AboutClick")},
    };
    // Every command of the enum has a row, so the question mark appears only for one added without
    // a row or for a value outside the enum.
    return names.value(int(c), QStringLiteral("?"));
}

} // namespace menus
