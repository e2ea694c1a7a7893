// The main menu's data and rules without a window: item lists per menu, the enable
// rules over the editor's state, the shortcut texts, the aspect codes, the recent list
// and the help links.
#include "core/MemIniFile.h"
#include "core/ProductInfo.h"
#include "shell/HelpLinks.h"
#include "shell/LanguageFiles.h"
#include "shell/MainMenuItems.h"
#include "shell/MenuEnableRules.h"
#include "shell/RecentProjects.h"
#include "shell/ShortcutText.h"
#include "support/ShellTestSupport.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringConverter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace MenuRulesShellTest_cpp {

using namespace menus;

namespace {

// Keeps the menu's order, so comparing the result with a QStringList checks the sequence of the
// items as well as which ones are there.
QStringList names(const QList<ItemSpec>& items) {
    QStringList out;
    for (const ItemSpec& s : items)
        out << s.name;
    return out;
}

// Rows the rules leave out do not reach this list, so it tells a hidden item from one that is
// shown but disabled.
QStringList shownNames(const QList<ShownItem>& items) {
    QStringList out;
    for (const ShownItem& s : items)
        out << s.spec.name;
    return out;
}

// The pointer leads into the caller's list and is good only as long as that list lives; a call on
// a temporary list must use it within the same expression. Null means the menu does not show the
// item, so tests compare it with null for presence and dereference it only where the item is
// expected.
const ShownItem* shown(const QList<ShownItem>& items, const QString& name) {
    for (const ShownItem& s : items)
        if (s.spec.name == name)
            return &s;
    return nullptr;
}

// One second in timeline units, which are microseconds: 5 * S is 5000000.
constexpr int64_t S = 1000000;

// A timeline item on a row of its own.
struct Item {
    // Declared before img, so it is destroyed after it; img is given this row's address in the
    // constructor.
    TTimeLineItem row;
    TImageVideo img;
    // The kind of the material and the type of its row are separate, because they can differ: a
    // transition is built with Material_TYPE_TRANS on a video row.
    Item(int kind, int rowType) {
        row.nType = rowType;
        img.SetMaterialType(kind);
        img.SetTimeLineItem(&row);
        // The item runs from 2 s to 5 s, so it lies inside the 10 s timeline that stateWith sets
        // up.
        TVideoItem v;
        v.nStartTimeLine = 2 * S;
        v.nEndTimeLine = 5 * S;
        img.RefreshVideoInfo(v);
        // These flags are integers with -1 for true; the mute test sets bMute the same way.
        img.AddVideoInfo.bHasAudioTrack = -1;
    }
};

// Starts from a state in which every edit button and undo, redo and paste are allowed, so a test
// can switch off one thing and see its effect. The state keeps only the pointer, so the selected
// item must outlive it. Null gives a filled project with nothing selected, and hasSelection is
// derived from the pointer so that the two agree.
EditorState stateWith(const TImageVideo* selected) {
    EditorState st;
    st.projectHasItem = true;
    st.totalTime = 10 * S;
    st.edit.selected = selected;
    st.edit.hasSelection = selected != nullptr;
    // The "project has an item" flag exists both in the editor state and in its edit part; a test
    // that empties the project has to clear both.
    st.edit.projectHasItem = true;
    st.edit.canUndo = st.edit.canRedo = st.edit.canPaste = true;
    st.edit.btnScale = st.edit.btnSplit = st.edit.btnFreezeFrame = true;
    return st;
}

} // namespace

TEST(MainMenuItems, ItemListsPerMenu) {
    // These are the full lists before any rule is applied. The Edit menu has 21 items here, while
    // ShownItems gives 11 of them when nothing is selected.
    EXPECT_EQ(names(MenuItems(MenuId::File)),
              QStringList({"lbl_NewProject_Left", "lbl_OpenProject_Left", "lbl_RecentProject_Left",
                           "lbl_Import_Left", "lbl_SaveProject_Left", "lbl_ExistProject_Left",
                           "lbl_ArchiveProject_Left", "lbl_Quit_Left"}));
    EXPECT_EQ(names(MenuItems(MenuId::Edit)),
              QStringList({"lbl_Reback_Left",        "lbl_Recover_Left",
                           "lbl_Cut_Left",           "lbl_Copy_Left",
                           "lbl_Paste_Left",         "lbl_Delete_Left",
                           "lbl_SelectedAll_Left",   "lbl_TimeLineSelectedAll_Left",
                           "lbl_UnSelectedAll_Left", "lbl_Edit_Left",
                           "lbl_Crop_Left",          "lbl_Mute_Left",
                           "lbl_SplitAudio_Left",    "lbl_Scale_Left",
                           "lbl_Mosaic_Left",        "lbl_Split_Left",
                           "lbl_FreezeFrame_Left",   "lbl_TextToVoice_Left",
                           "lbl_ExportPart_Left",    "lbl_TimeLineMove_Left",
                           "lbl_AudioExtract_Left"}));
    EXPECT_EQ(names(MenuItems(MenuId::View)),
              QStringList({"lbl_Play_Left", "lbl_StopPlay_Left", "lbl_FullScreen_Left", "lbl_BackFrame_Left",
                           "lbl_NextFrame_Left", "lbl_PreEditPos_Left", "lbl_NextEditPos_Left",
                           "lbl_GoTo_Left", "lbl_ZoomTimeline_Left"}));
    EXPECT_EQ(names(MenuItems(MenuId::Help)), QStringList({"lbl_HomePage_Left", "lbl_Problem_Left"}));
    EXPECT_EQ(names(MenuItems(MenuId::Import)), QStringList({"lbl_AddFiles_Left", "lbl_AddFolder_Left"}));
    EXPECT_EQ(names(MenuItems(MenuId::GoTo)),
              QStringList({"lbl_BackSecond_Left", "lbl_NextSecond_Left", "lbl_SelectedHome_Left",
                           "lbl_SelectedEnd_Left", "lbl_TimeLineHome_Left", "lbl_TimeLineEnd_Left"}));
    EXPECT_EQ(names(MenuItems(MenuId::Zoom)),
              QStringList({"lbl_ZoomOut_Left", "lbl_ZoomIn_Left", "lbl_ZoomAuto_Left"}));
    // The bar has no items of its own under MenuItems; its entries come from MenuBarEntries.
    EXPECT_TRUE(MenuItems(MenuId::Bar).isEmpty());
    EXPECT_EQ(MenuBarEntries().size(), 4);
}

TEST(MainMenuItems, ShortcutsCommandsAndSubMenus) {
    struct Case {
        MenuId menu;
        const char* name;
        const char* shortcut;
        Command command;
        // An item either carries out a command or opens a sub menu: the rows that name a sub menu
        // have Command::None and no shortcut.
        MenuId sub;
    };
    const Case cases[] = {
        {MenuId::File, "lbl_NewProject_Left", "", Command::None, MenuId::NewProject},
        {MenuId::File, "lbl_OpenProject_Left", "Ctrl+O", Command::OpenProject, MenuId::None},
        {MenuId::File, "lbl_RecentProject_Left", "", Command::None, MenuId::RecentProjects},
        {MenuId::File, "lbl_ExistProject_Left", "Shift+Ctrl+S", Command::SaveAs, MenuId::None},
        {MenuId::File, "lbl_ArchiveProject_Left", "Shift+Ctrl+A", Command::CompressProject, MenuId::None},
        {MenuId::File, "lbl_Quit_Left", "Alt+F4", Command::ExitApp, MenuId::None},
        {MenuId::Edit, "lbl_Delete_Left", "Del", Command::Delete, MenuId::None},
        {MenuId::Edit, "lbl_Split_Left", "Ctrl+B", Command::Split, MenuId::None},
        {MenuId::Edit, "lbl_FreezeFrame_Left", "Alt+S", Command::FreezeFrame, MenuId::None},
        {MenuId::Edit, "lbl_SplitAudio_Left", "", Command::SplitAudio, MenuId::None},
        {MenuId::View, "lbl_StopPlay_Left", "Ctrl+/", Command::Stop, MenuId::None},
        {MenuId::View, "lbl_BackFrame_Left", "←", Command::BackFrame, MenuId::None},
        {MenuId::View, "lbl_NextEditPos_Left", "↓", Command::NextEditPos, MenuId::None},
        {MenuId::View, "lbl_ZoomTimeline_Left", "", Command::None, MenuId::Zoom},
        {MenuId::GoTo, "lbl_BackSecond_Left", "Shift+←", Command::BackSecond, MenuId::None},
        {MenuId::Import, "lbl_AddFiles_Left", "Ctrl+I", Command::ImportFiles, MenuId::None},
        {MenuId::Zoom, "lbl_ZoomOut_Left", "Ctrl+=", Command::ZoomOut, MenuId::None},
        {MenuId::Zoom, "lbl_ZoomIn_Left", "Ctrl+-", Command::ZoomIn, MenuId::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemSpec* found = nullptr;
        for (const ItemSpec& s : MenuItems(c.menu))
            if (s.name == QLatin1String(c.name))
                found = &s;
        ASSERT_TRUE(found);
        // Read as UTF-8 because the arrow shortcuts lie outside Latin-1; the item names are plain
        // ASCII.
        EXPECT_EQ(found->shortcut, QString::fromUtf8(c.shortcut));
        EXPECT_EQ(found->command, c.command);
        EXPECT_EQ(found->subMenu, c.sub);
    }
    // Play/pause shows the language's name of the space key.
    EXPECT_EQ(MenuItems(MenuId::View).constFirst().shortcutKey, QStringLiteral("strShortCut_Space"));
}

TEST(MainMenuItems, EveryCaptionKeyIsInEveryShippedLanguage) {
    EnsureTestApp();
    const QDir dir(LanguageDir());
    for (const QString& lang : {QStringLiteral("English.ini"), QStringLiteral("Chinese(Simplified).ini")}) {
        ASSERT_TRUE(dir.exists(lang)) << lang.toStdString();
        const MemIniFile ini(dir.filePath(lang));
        QList<std::pair<QString, QString>> keys;
        // The menus are listed by hand, without Bar, whose captions are added from MenuBarEntries
        // below. A new menu has to be added here, or its captions go unchecked.
        for (MenuId m : {MenuId::File, MenuId::Edit, MenuId::View, MenuId::Help, MenuId::NewProject,
                         MenuId::RecentProjects, MenuId::Import, MenuId::GoTo, MenuId::Zoom})
            for (const ItemSpec& s : MenuItems(m)) {
                keys.append({s.section, s.key});
                // Only an item whose shortcut is worded by the language has a shortcutKey. It is
                // looked up in frmMain, whatever section the item's caption comes from.
                if (!s.shortcutKey.isEmpty())
                    keys.append({QStringLiteral("frmMain"), s.shortcutKey});
            }
        for (const BarEntry& e : MenuBarEntries())
            keys.append({QStringLiteral("frmMain"), e.key});
        for (const auto& [section, key] : keys)
            EXPECT_NE(ini.readString(section, key), QStringLiteral("???"))
                << lang.toStdString() << " " << section.toStdString() << "/" << key.toStdString();
    }
}

TEST(MainMenuItems, AspectCodesOfTheNewProjectItems) {
    const QList<std::pair<const char*, int>> expected = {
        {"lbl_NewProject916_Left", 1}, {"lbl_NewProject169_Left", 0}, {"lbl_NewProject43_Left", 2},
        {"lbl_NewProject34_Left", 4},  {"lbl_NewProject11_Left", 3},  {"lbl_NewProject67_Left", 5},
    };
    QList<int> inOrder;
    // The six items share one command and differ only in the argument, which carries the aspect
    // code. The codes do not follow the menu order: the first item has 1 and the second 0.
    for (const ItemSpec& s : MenuItems(MenuId::NewProject)) {
        EXPECT_EQ(s.command, Command::NewProject);
        inOrder << s.argument;
    }
    EXPECT_EQ(inOrder, QList<int>({1, 0, 2, 4, 3, 5}));
    for (const auto& [name, code] : expected)
        EXPECT_EQ(AspectCodeOfItem(QString::fromLatin1(name)), code) << name;
    // An unknown or empty name gives -1. Zero is a real code, that of lbl_NewProject169_Left, so a
    // caller must compare with -1 and not test for zero.
    EXPECT_EQ(AspectCodeOfItem(QStringLiteral("lbl_OpenProject_Left")), -1);
    EXPECT_EQ(AspectCodeOfItem(QString()), -1);
}

TEST(MenuEnableRules, EmptyProjectDisablesPackAndPlayback) {
    EditorState st; // nothing on the timeline, length 0, stopped
    const QList<ShownItem> file = ShownItems(MenuId::File, st);
    ASSERT_EQ(file.size(), 8);
    // The expected value is worked out from the command, so exactly the pack item must be disabled
    // and the other seven enabled.
    for (const ShownItem& i : file)
        EXPECT_EQ(i.enabled, i.spec.command != Command::CompressProject) << i.spec.name.toStdString();
    // The length stays 0 here, which shows that packing depends on the project having an item and
    // not on its duration.
    st.projectHasItem = true;
    EXPECT_TRUE(shown(ShownItems(MenuId::File, st), "lbl_ArchiveProject_Left")->enabled);
}

TEST(MenuEnableRules, ViewStatesByPlayTypeLengthAndStatus) {
    struct Case {
        int playType;
        int64_t single, total;
        int status;
        // Play needs a length above 0 of whatever is played: total for play type 0, single for
        // play type 1. In the last row total is 5 s, yet play is off because single is 0. For type
        // 0, stop is on only while playing (status 1); for type 1 it is on even at status 0. The
        // frame and edit position steps need type 0 and a total above 0.
        bool play, stop, frames;
    };
    const Case cases[] = {
        {0, 0, 0, 0, false, false, false},       // empty project
        {0, 0, 5 * S, 0, true, false, true},     // stopped
        {0, 0, 5 * S, 1, true, true, true},      // playing
        {0, 0, 5 * S, 2, true, false, true},     // paused
        {1, 3 * S, 5 * S, 0, true, true, false}, // single material with a length
        {1, 0, 5 * S, 0, false, true, false},    // single material of length 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.playType << " " << c.single << " " << c.total << " " << c.status);
        EditorState st;
        st.playType = c.playType;
        st.singleMaterialLength = c.single;
        st.totalTime = c.total;
        st.playStatus = c.status;
        const QList<ShownItem> view = ShownItems(MenuId::View, st);
        ASSERT_EQ(view.size(), 9);
        EXPECT_EQ(shown(view, "lbl_Play_Left")->enabled, c.play);
        EXPECT_EQ(shown(view, "lbl_StopPlay_Left")->enabled, c.stop);
        for (const char* n :
             {"lbl_BackFrame_Left", "lbl_NextFrame_Left", "lbl_PreEditPos_Left", "lbl_NextEditPos_Left"})
            EXPECT_EQ(shown(view, n)->enabled, c.frames) << n;
        // These three are expected in every row of the table, the empty project included, so they
        // depend on none of the four inputs.
        EXPECT_TRUE(shown(view, "lbl_FullScreen_Left")->enabled);
        EXPECT_TRUE(shown(view, "lbl_GoTo_Left")->enabled);
        EXPECT_TRUE(shown(view, "lbl_ZoomTimeline_Left")->enabled);
    }
}

TEST(MenuEnableRules, GoToStates) {
    Item clip(Material_TYPE_VIDEO, Material_TYPE_VIDEO);
    struct Case {
        int playType;
        int64_t total;
        bool selected;
        // Stepping by seconds needs play type 0 and a length. The ends of the selected item need
        // only a selection, even at length 0 as in the second row. The timeline's ends need only a
        // length, so they stay on for play type 1.
        bool seconds, selectedEnds, timelineEnds;
    };
    const Case cases[] = {
        {0, 0, false, false, false, false},
        {0, 0, true, false, true, false},
        {0, 5 * S, false, true, false, true},
        {1, 5 * S, true, false, true, true},
    };
    for (const Case& c : cases) {
        EditorState st;
        st.playType = c.playType;
        st.totalTime = c.total;
        // Only the pointer is set, not hasSelection as in stateWith, so these rules are tested on
        // the pointer alone.
        st.edit.selected = c.selected ? &clip.img : nullptr;
        const QList<ShownItem> g = ShownItems(MenuId::GoTo, st);
        ASSERT_EQ(g.size(), 6);
        // Checked by position, in pairs: 0 and 1 step by a second, 2 and 3 go to the selected
        // item's ends, 4 and 5 to the timeline's ends. Changing the order of the Go To menu means
        // changing these indexes.
        EXPECT_EQ(g[0].enabled, c.seconds);
        EXPECT_EQ(g[1].enabled, c.seconds);
        EXPECT_EQ(g[2].enabled, c.selectedEnds);
        EXPECT_EQ(g[3].enabled, c.selectedEnds);
        EXPECT_EQ(g[4].enabled, c.timelineEnds);
        EXPECT_EQ(g[5].enabled, c.timelineEnds);
    }
}

TEST(MenuEnableRules, EditWithNothingSelected) {
    // Split is allowed by its button flag in this state, so finding it disabled below comes from
    // the lack of a selection.
    EditorState st = stateWith(nullptr);
    st.edit.canPaste = false;
    const QList<ShownItem> edit = ShownItems(MenuId::Edit, st);
    // Items that only make sense for a clip, such as Delete, Crop and Mute, are left out
    // altogether, while Cut, Copy and Split stay in the list and are disabled.
    EXPECT_EQ(
        shownNames(edit),
        QStringList({"lbl_Reback_Left", "lbl_Recover_Left", "lbl_Cut_Left", "lbl_Copy_Left", "lbl_Paste_Left",
                     "lbl_SelectedAll_Left", "lbl_TimeLineSelectedAll_Left", "lbl_UnSelectedAll_Left",
                     "lbl_Split_Left", "lbl_ExportPart_Left", "lbl_TimeLineMove_Left"}));
    for (const char* off : {"lbl_Cut_Left", "lbl_Copy_Left", "lbl_Paste_Left", "lbl_Split_Left",
                            "lbl_TimeLineMove_Left", "lbl_ExportPart_Left"})
        EXPECT_FALSE(shown(edit, off)->enabled) << off;
    for (const char* on : {"lbl_Reback_Left", "lbl_Recover_Left", "lbl_SelectedAll_Left",
                           "lbl_TimeLineSelectedAll_Left", "lbl_UnSelectedAll_Left"})
        EXPECT_TRUE(shown(edit, on)->enabled) << on;
    // The clip menu disables "select all on this track" without a selection; the Edit menu
    // keeps the project rule.
    EXPECT_FALSE(tl::popOptionPopup(st.edit).TimeLineSelectedAll.enabled);
    // Both copies of the flag are cleared. The list has to be asked for again, because the one
    // above was worked out from the earlier state.
    st.projectHasItem = st.edit.projectHasItem = false;
    EXPECT_FALSE(shown(ShownItems(MenuId::Edit, st), "lbl_TimeLineSelectedAll_Left")->enabled);
}

TEST(MenuEnableRules, EditPanelOpenLacksSelectionItems) {
    Item clip(Material_TYPE_VIDEO, Material_TYPE_VIDEO);
    EditorState st = stateWith(&clip.img);
    st.edit.inEditStatus = true;
    // Names are enough here: the four selection items must be absent while the edit panel is open,
    // not merely disabled.
    const QStringList edit = shownNames(ShownItems(MenuId::Edit, st));
    for (const char* gone : {"lbl_SelectedAll_Left", "lbl_TimeLineSelectedAll_Left", "lbl_UnSelectedAll_Left",
                             "lbl_TimeLineMove_Left"})
        EXPECT_FALSE(edit.contains(gone)) << gone;
    EXPECT_TRUE(edit.contains("lbl_Edit_Left"));
}

TEST(MenuEnableRules, EditWithAMutedClipShowsMuteWithoutCheckAndDeleteFollowsCopy) {
    Item clip(Material_TYPE_VIDEO, Material_TYPE_VIDEO);
    clip.img.VideoEditInfo()->bMute = -1;
    const EditorState st = stateWith(&clip.img);
    const QList<ShownItem> edit = ShownItems(MenuId::Edit, st);
    const ShownItem* mute = shown(edit, "lbl_Mute_Left");
    ASSERT_TRUE(mute);
    EXPECT_TRUE(mute->enabled);
    // ShownItems leaves the mark off although the clip is muted; the same edit state gives a
    // checked Mute in the clip menu.
    EXPECT_FALSE(mute->checked);
    EXPECT_TRUE(tl::popOptionPopup(st.edit).Mute.checked) << "the clip menu shows the dot";
    ASSERT_TRUE(shown(edit, "lbl_Delete_Left"));
    EXPECT_TRUE(shown(edit, "lbl_Cut_Left")->enabled);
    // Only presence is checked for these. That Crop, Scale and Mosaic are also enabled for such a
    // clip is checked in CommandsWithoutOwnerShowDisabled.
    for (const char* n : {"lbl_Edit_Left", "lbl_Crop_Left", "lbl_Mosaic_Left", "lbl_SplitAudio_Left",
                          "lbl_Scale_Left", "lbl_FreezeFrame_Left"})
        EXPECT_TRUE(shown(edit, n)) << n;

    // A transition cannot be copied: the Edit menu then offers neither Delete nor Cut.
    Item trans(Material_TYPE_TRANS, Material_TYPE_VIDEO);
    // The two outcomes differ: Delete is missing from the list, hence the null check, while Cut
    // and Copy are still listed and only disabled.
    const QList<ShownItem> t = ShownItems(MenuId::Edit, stateWith(&trans.img));
    EXPECT_FALSE(shown(t, "lbl_Delete_Left"));
    EXPECT_FALSE(shown(t, "lbl_Cut_Left")->enabled);
    EXPECT_FALSE(shown(t, "lbl_Copy_Left")->enabled);
}

TEST(MenuEnableRules, MusicSelectedShowsExtractSoundEnabled) {
    Item music(Material_TYPE_MUSIC, Material_TYPE_MUSIC);
    const QList<ShownItem> edit = ShownItems(MenuId::Edit, stateWith(&music.img));
    // Stops the test before the dereference below if the item is missing. With nothing selected
    // this item is not listed at all, so the music item is what brings it in.
    ASSERT_TRUE(shown(edit, "lbl_AudioExtract_Left"));
    EXPECT_TRUE(shown(edit, "lbl_AudioExtract_Left")->enabled);
    EXPECT_FALSE(shown(edit, "lbl_Crop_Left"));
}

TEST(ShortcutText, DisplayTexts) {
    // Plays the part of a language file: it gets a key and a default text, and returns the default
    // for a key it does not know. That is how a lone Enter comes out as "Enter" in the table.
    const LangText lang = [](const QString& key, const QString& def) {
        if (key == QLatin1String("strShortCut_Space"))
            return QStringLiteral("空格");
        return def; // no "strShortCut_Enter" in this language
    };
    struct Case {
        // A key code in the Windows virtual-key numbering, combined with the modifier flags.
        // Function keys count from 0x70 for F1, so 0x74 is F5 and 0x87 is F24; 0x65 is the 5 of
        // the number pad.
        uint16_t shortcut;
        const char* text;
    };
    // The modifiers appear in the fixed order Shift, Ctrl, Alt. The language's word for Space is
    // used only when the key stands alone; with a modifier the English name stays, as in
    // "Ctrl+Space". A key without a name gives an empty text even with Ctrl held, so no bare
    // "Ctrl+" can show.
    const Case cases[] = {
        {kShortcutCtrl | 'Z', "Ctrl+Z"},
        {kShortcutCtrl | 'B', "Ctrl+B"},
        {kShortcutShift | kShortcutCtrl | 'S', "Shift+Ctrl+S"},
        {kShortcutShift | kShortcutCtrl | kShortcutAlt | 'X', "Shift+Ctrl+Alt+X"},
        {kShortcutCtrl | 0x27, "Ctrl+→"},
        {kShortcutShift | 0x25, "Shift+←"},
        {0x26, "↑"},
        {0x28, "↓"},
        {0x21, "PgUp"},
        {kShortcutCtrl | 0x22, "Ctrl+PgDn"},
        {0x2E, "Del"},
        {0x2D, "Ins"},
        {0x24, "Home"},
        {kShortcutShift | 0x23, "Shift+End"},
        {0x20, "空格"},
        {kShortcutCtrl | 0x20, "Ctrl+Space"},
        {0x0D, "Enter"},
        {kShortcutAlt | 0x0D, "Alt+Enter"},
        {0x74, "F5"},
        {0x87, "F24"},
        {kShortcutCtrl | 0xBB, "Ctrl+="},
        {kShortcutCtrl | 0xBD, "Ctrl+-"},
        {kShortcutCtrl | 0xBF, "Ctrl+/"},
        {0x65, "5"},
        {kShortcutAlt | 0x73, "Alt+F4"},
        {0, ""},
        {kShortcutCtrl | 0xFF, ""}, // a key without a name
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortCutToDisplayText(c.shortcut, lang), QString::fromUtf8(c.text))
            << std::hex << c.shortcut;
    // The language's text of a lone Enter.
    const LangText withEnter = [](const QString& key, const QString& def) {
        return key == QLatin1String("strShortCut_Enter") ? QStringLiteral("回车") : def;
    };
    EXPECT_EQ(ShortCutToDisplayText(0x0D, withEnter), QStringLiteral("回车"));
    // This language has a word for Enter but none for Space, so the default comes back.
    EXPECT_EQ(ShortCutToDisplayText(0x20, withEnter), QStringLiteral("Space"));
    // ShortcutText spells out the arrow key, where ShortCutToDisplayText gives "Ctrl+→" for the
    // same value.
    EXPECT_EQ(ShortcutText(kShortcutCtrl | 0x27), QStringLiteral("Ctrl+Right"));
}

TEST(RecentProjects, NewestFirstMissingSkippedAtMostTen) {
    QTemporaryDir dir;
    QStringList lines;
    // Gives 30 lines, with the project i at index 2 * i and a missing one right after it; the
    // empty line added later has index 30.
    for (int i = 0; i < 15; ++i) {
        const QString path = dir.filePath(QStringLiteral("p%1.pve").arg(i));
        writeTextFile(path, "{}");
        lines << path;
        // A project that is gone lies between every two.
        lines << dir.filePath(QStringLiteral("gone%1.pve").arg(i));
    }
    lines << QString();
    // The check for a file is passed in, so the menu's rule decides what to list without being
    // tied to the disk.
    const auto exists = [](const QString& p) { return QFileInfo(p).isFile(); };
    const QList<RecentEntry> e = RecentMenuEntries(lines, exists);
    ASSERT_EQ(e.size(), kRecentMenuMax);
    for (int n = 0; n < e.size(); ++n) {
        EXPECT_EQ(e[n].number, n + 1);
        EXPECT_EQ(e[n].path, dir.filePath(QStringLiteral("p%1.pve").arg(14 - n)));
        EXPECT_EQ(e[n].lineIndex, 2 * (14 - n));
    }
    EXPECT_EQ(e[0].caption(), QStringLiteral("1  ") + dir.filePath("p14.pve"));
    EXPECT_TRUE(RecentMenuEntries({}, exists).isEmpty());
    EXPECT_TRUE(RecentMenuEntries({dir.filePath("gone0.pve")}, exists).isEmpty());
}

TEST(RecentProjects, CacheChecksOffTheGuiThread) {
    EnsureTestApp();
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths << dir.filePath(QStringLiteral("p%1.pve").arg(i));
        writeTextFile(paths.last(), "{}");
    }
    const QString list = dir.filePath("Recently.ini");
    {
        // The block closes the file, and so writes out its buffer, before the cache is asked to
        // read it.
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The list is written as UTF-16 little endian with a byte order mark, so the cache has to
        // decode that form to find the paths.
        QStringEncoder enc(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
        // The missing project comes last and would be the newest; the three entries expected below
        // show that it was dropped.
        f.write(enc(paths.join("\r\n") + "\r\n" + dir.filePath("gone.pve") + "\r\n"));
    }
    RecentProjectsCache cache(list);
    // Attached before the first refresh so that no signal is missed in the count.
    QSignalSpy changed(&cache, &RecentProjectsCache::changed);
    cache.refresh();
    cache.refresh(); // asked again while the first check runs: one more check follows
    EXPECT_TRUE(cache.isChecking());
    // Waiting this way keeps the event loop running, so a result from the worker can be delivered
    // to this thread. Both conditions are needed: the second refresh starts another check, so one
    // signal does not mean that the work is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() >= 2 && !cache.isChecking(); }, 10000));
    ASSERT_EQ(cache.entries().size(), 3);
    EXPECT_EQ(cache.entries()[0].path, paths[2]);
    EXPECT_EQ(cache.entries()[2].path, paths[0]);

    // A cache that goes while its check runs lets the worker finish first.
    auto* shortLived = new RecentProjectsCache(list);
    shortLived->refresh();
    // No expectation follows: this step passes if the destructor returns without a crash or a
    // hang.
    delete shortLived;
}

TEST(HelpLinks, OnlyWebAddressesAreSafe) {
    struct Case {
        const char* url;
        bool safe;
    };
    const Case cases[] = {
        {"https://www.example.com/help", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/x?y=1", true},
        {"file:///usr/bin/xterm", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/", false},
        {"https://", false},
        {"mailto:help@example.com", false},
        {"", false},
    };
    // Strict parsing makes a malformed address an invalid QUrl instead of having Qt repair it
    // first.
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeWebLink(QUrl(QString::fromLatin1(c.url), QUrl::StrictMode)), c.safe) << c.url;
}

TEST(HelpLinks, ProductFileValuesAndFallBacks) {
    EnsureTestApp();
    QTemporaryDir dir;
    const QString ini = dir.filePath("Product.ini");
    writeTextFile(ini, "[Product]\r\n"
                       "ProductHomePage=https://home.example.org/\r\n"
                       "ProductFeedBack=???\r\n"
                       "CustomerServiceURL=file:///bin/sh\r\n"
                       "ProductHelpPage=\r\n");
    const QUrl home = ResolveLink(Command::Homepage, ini);
    EXPECT_EQ(home, QUrl("https://home.example.org/"));
    EXPECT_EQ(ResolveLink(Command::ProductPage, ini), home) << "one key serves both";
    // The expected fallbacks are read from the link table itself, so a changed address there does
    // not break the test. Contact has its own page, and the other commands that fall back below
    // share the product page's.
    const QUrl fallbackHome(FindLink(Command::ProductPage)->fallback);
    const QUrl fallbackService(FindLink(Command::Contact)->fallback);
    EXPECT_EQ(fallbackService, QUrl(QString::fromLatin1(kDefaultCustomerServiceUrl)))
        << "one page everywhere";
    EXPECT_NE(fallbackHome, fallbackService);
    // The fallbacks are held to the same web address rule as the values from the file.
    EXPECT_TRUE(IsSafeWebLink(fallbackHome));
    EXPECT_TRUE(IsSafeWebLink(fallbackService));
    EXPECT_EQ(ResolveLink(Command::FeedBack, ini), fallbackHome) << "\"???\" is missing";
    EXPECT_EQ(ResolveLink(Command::Contact, ini), fallbackService) << "a local program is never opened";
    EXPECT_EQ(ResolveLink(Command::ReportBug, ini), fallbackHome) << "empty is missing";
    // This is the built-in home page, not the ProductHomePage value of the file, although that
    // value is usable. A product file that does not exist gives the same result on the next line.
    EXPECT_EQ(ResolveLink(Command::QQGroup, ini), fallbackHome) << "no key: the home page";
    EXPECT_EQ(ResolveLink(Command::QQGroup, dir.filePath("none.ini")), fallbackHome);
    // Copy is not a link command, so the result is an empty URL rather than a fallback page.
    EXPECT_TRUE(ResolveLink(Command::Copy, ini).isEmpty());
}

// Items whose command nothing carries out yet show disabled, whatever the rules say.
TEST(MenuEnableRules, CommandsWithoutOwnerShowDisabled) {
    Item clip(Material_TYPE_VIDEO, Material_TYPE_VIDEO);
    EditorState st = stateWith(&clip.img);
    const QStringList panelItems = {"lbl_Crop_Left", "lbl_Scale_Left", "lbl_Mosaic_Left"};
    // First shows that the rules themselves enable the three items, so that the later change can
    // only come from withoutOwner.
    for (const QString& n : panelItems)
        EXPECT_TRUE(shown(ShownItems(MenuId::Edit, st), n)->enabled) << n.toStdString();
    st.withoutOwner = {Command::Crop, Command::Scale, Command::Mosaic};
    const QList<ShownItem> edit = ShownItems(MenuId::Edit, st);
    for (const QString& n : panelItems) {
        ASSERT_TRUE(shown(edit, n)) << "still shown: " << n.toStdString();
        EXPECT_FALSE(shown(edit, n)->enabled) << n.toStdString();
    }
    // Their commands are not in withoutOwner, so they keep what the rules gave them.
    EXPECT_TRUE(shown(edit, "lbl_Edit_Left")->enabled);
    EXPECT_TRUE(shown(edit, "lbl_Split_Left")->enabled);
}

} // namespace MenuRulesShellTest_cpp
