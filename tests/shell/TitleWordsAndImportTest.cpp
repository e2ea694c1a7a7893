// Controls of the main window as a user meets them: the title bar's Edit, View, Export and Help
// words, the media tab's import button with its menu, the subtitle button over a playing library
// preview, and the language sub-menu of the "more" menu.
#include "shell/EditingWindow.h"

#include "core/FolderUtils.h"
#include "core/IniRead.h"
#include "engine/EngineBridge.h"
#include "export/ExportFrm.h"
#include "media/LoadFileFrm.h"
#include "media/LocalMediaList.h"
#include "media/TileRules.h"
#include "shell/LanguageFiles.h"
#include "shell/MainMenuItems.h"
#include "shell/MainMenus.h"
#include "shell/MenuEnableRules.h"
#include "shell/SettingFile.h"
#include "support/FileDialogAnswer.h"
#include "text/SubtitlePanel.h"
#include "timeline/TimelineEngine.h"
#include "widgets/FormSupport.h"
#include "widgets/RdImageButton.h"

#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace TitleWordsAndImportTest_cpp {

namespace {

using editing::EditingWindow;
using editing::S;

QString text(const char* section, const char* key) {
    return FormText(QString::fromLatin1(section), QString::fromLatin1(key));
}

// The menu's action of that name (null when it has none).
QAction* actionNamed(QMenu* menu, const QString& name) {
    for (QAction* a : menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

// Answers the next file dialogs, one path each, as a user types it and presses OK.
class DialogAnswers {
public:
    explicit DialogAnswers(QStringList paths) : m_paths(std::move(paths)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last || m_paths.isEmpty())
                return;
            m_last = dialog;
            ++answered;
            vetest::answerFileDialog(dialog, m_paths.takeFirst());
        });
        m_timer.start(20);
    }
    int answered = 0;

private:
    QStringList m_paths;
    QPointer<QFileDialog> m_last;
    QTimer m_timer;
};

struct ControlsWindow : EditingWindow {
    void TearDown() override {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(top))
                menu->close();
        EditingWindow::TearDown();
    }
    // A left click on a label as the user gives it.
    static void clickWord(QLabel* word) {
        QTest::mouseClick(word, Qt::LeftButton, {}, word->rect().center());
    }
    // The pointer enters or leaves a label.
    static void hover(QLabel* word, bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(word->mapToGlobal(QPoint(2, 2))));
            QCoreApplication::sendEvent(word, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(word, &leave);
        }
    }
    TLocalMediaList* list() const { return w->sbVideoList; }
    // The import button, the icon and caption on it, its menu and the menu's entries.
    TRdImageButton* importButton() const {
        return w->findChild<TRdImageButton*>(QStringLiteral("btnAddFilesBK"));
    }
    QLabel* importIcon() const { return w->findChild<QLabel*>(QStringLiteral("btnAddFiles")); }
    QLabel* importCaption() const { return w->findChild<QLabel*>(QStringLiteral("lblAddFiles")); }
    QMenu* importMenu() const { return w->findChild<QMenu*>(QStringLiteral("popAdd")); }
    QAction* importEntry(const char* name) const {
        return importMenu() ? actionNamed(importMenu(), QString::fromLatin1(name)) : nullptr;
    }
    // Waits until the library holds n tiles and its import window has gone.
    bool tilesBecome(int n) const {
        return QTest::qWaitFor(
            [&] { return list()->tiles().size() == n && !list()->LoadFileForm()->isVisible(); }, 20000);
    }
};

} // namespace

// Edit, View and Help open their menus under the word; the View menu is the player's.
TEST_F(ControlsWindow, EachTitleBarWordOpensItsMenuUnderIt) {
    const struct {
        QLabel* word;
        const char* menu;
        const char* key;
    } words[] = {
        {w->lblMenu_Edit, "popFixedRegion_Edit", "lblMenu_Edit"},
        {w->lblMenu_View, "popView", "lblMenu_View"},
        {w->lblMenu_Help, "popFixedRegion_Help", "lblMenu_Help"},
    };
    for (const auto& c : words) {
        SCOPED_TRACE(c.menu);
        ASSERT_TRUE(c.word->isVisible());
        EXPECT_EQ(c.word->text(), text("frmMain", c.key));
        QMenu* menu = w->findChild<QMenu*>(QString::fromLatin1(c.menu));
        ASSERT_TRUE(menu);
        ASSERT_FALSE(menu->isVisible());
        clickWord(c.word);
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 3000));
        EXPECT_FALSE(menu->actions().isEmpty());
        EXPECT_EQ(menu->pos(), c.word->mapToGlobal(QPoint(0, c.word->height())));
        menu->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 3000));
    }
    // The Edit menu is the menu bar's Edit drop-down: its items run their commands.
    QMenu* edit = w->findChild<QMenu*>(QStringLiteral("popFixedRegion_Edit"));
    TImageVideo* picture = add(editing::fileTile(editing::media().picture, 2 * S, false, true));
    ASSERT_TRUE(picture);
    editor().UnSelectedVideoTimeLineItem(nullptr);
    ASSERT_FALSE(picture->Selected());
    clickWord(w->lblMenu_Edit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isVisible(); }, 3000));
    QAction* all = actionNamed(edit, QStringLiteral("lbl_SelectedAll_Left"));
    ASSERT_TRUE(all);
    ASSERT_TRUE(all->isEnabled());
    QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(all).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->Selected(); }, 3000)) << "Edit > Select all";
}

// Export opens the export while the export button is enabled, and lights up under the pointer
// only then; while it is disabled the word is dimmed and a click does nothing.
TEST_F(ControlsWindow, TheExportWordExportsOnlyWhileTheExportButtonIsEnabled) {
    add(editing::fileTile(editing::media().clip, 2 * S, false, false));
    ASSERT_TRUE(w->btnExport->isEnabled());
    EXPECT_EQ(w->lblMenu_Export->text(), text("frmMain", "lblMenu_Export"));
    EXPECT_TRUE(w->lblMenu_Export->styleSheet().contains(QStringLiteral("#dadada"), Qt::CaseInsensitive));
    hover(w->lblMenu_Export, true);
    EXPECT_TRUE(w->lblMenu_Export->styleSheet().contains(QStringLiteral("#62a4e0"), Qt::CaseInsensitive));
    hover(w->lblMenu_Export, false);
    EXPECT_TRUE(w->lblMenu_Export->styleSheet().contains(QStringLiteral("#959ca2"), Qt::CaseInsensitive));

    int exportsSeen = 0;
    QPointer<TfrmExport> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* frm = qobject_cast<TfrmExport*>(QApplication::activeModalWidget());
        if (frm && frm != seen) {
            seen = frm;
            ++exportsSeen;
            QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
        }
    });
    poll.start(20);
    clickWord(w->lblMenu_Export);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return exportsSeen == 1 && !QApplication::activeModalWidget(); }, 10000))
        << "the export dialog opened from the title bar";

    w->btnExport->setEnabled(false);
    EXPECT_TRUE(w->lblMenu_Export->styleSheet().contains(QStringLiteral("#444444"), Qt::CaseInsensitive));
    hover(w->lblMenu_Export, true);
    EXPECT_TRUE(w->lblMenu_Export->styleSheet().contains(QStringLiteral("#444444"), Qt::CaseInsensitive));
    clickWord(w->lblMenu_Export); // a click opens the dialog before it returns, and all it posts runs here
    QCoreApplication::processEvents();
    EXPECT_EQ(exportsSeen, 1) << "no export while the export button is disabled";
    EXPECT_FALSE(QApplication::activeModalWidget());
    w->btnExport->setEnabled(true);
    EXPECT_TRUE(w->lblMenu_Export->styleSheet().contains(QStringLiteral("#dadada"), Qt::CaseInsensitive));
}

// Export, its caption and the title bar's word follow the project as File > Pack project does:
// greyed while no track holds an item (a new project, everything undone), enabled once one does.
TEST_F(ControlsWindow, ExportIsEnabledExactlyWhileATrackHoldsAnItem) {
    auto packItem = [&] {
        const menus::EditorState st = w->menuEditorState();
        for (const menus::ShownItem& item : menus::ShownItems(menus::MenuId::File, st))
            if (item.spec.command == menus::Command::CompressProject)
                return item.enabled;
        return true;
    };
    ASSERT_TRUE(itemsOf(Material_TYPE_VIDEO).isEmpty());
    auto* back = w->findChild<TRdImageButton*>(QStringLiteral("btnExportBg"));
    ASSERT_TRUE(back);
    EXPECT_FALSE(w->btnExport->isEnabled()) << "a new, empty project";
    EXPECT_FALSE(back->Enabled()) << "its background shows the disabled picture";
    EXPECT_FALSE(w->lblExport->isEnabled());
    EXPECT_TRUE(w->lblMenu_Export->styleSheet().contains(QStringLiteral("#444444"), Qt::CaseInsensitive));
    EXPECT_FALSE(packItem());

    ASSERT_TRUE(dropTile(editing::fileTile(editing::media().clip, 2 * S, false, false),
                         at(0, rowOf(Material_TYPE_VIDEO))));
    EXPECT_TRUE(w->btnExport->isEnabled()) << "a clip on the main track";
    EXPECT_TRUE(back->Enabled());
    EXPECT_TRUE(w->lblExport->isEnabled());
    EXPECT_TRUE(w->lblMenu_Export->styleSheet().contains(QStringLiteral("#dadada"), Qt::CaseInsensitive));
    EXPECT_TRUE(packItem());

    w->OnMenuCommand(menus::Command::Undo);
    ASSERT_TRUE(itemsOf(Material_TYPE_VIDEO).isEmpty());
    EXPECT_FALSE(w->btnExport->isEnabled()) << "undone: nothing to export";
    EXPECT_FALSE(packItem());
    w->OnMenuCommand(menus::Command::Redo);
    EXPECT_TRUE(w->btnExport->isEnabled());

    // A new project empties the tracks again.
    w->popFixedSubRegion_NewProject(0);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->isEditing() && itemsOf(Material_TYPE_VIDEO).isEmpty(); }, 10000));
    EXPECT_FALSE(w->btnExport->isEnabled());
}

// The media tab's import row belongs to the media tab: on the Music tab it stays hidden, also
// after the window is un-maximised and laid out again, and it comes back with the media tab.
TEST_F(ControlsWindow, TheImportRowStaysOnTheMediaTab) {
    TRdImageButton* button = importButton();
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isVisible());
    w->ChooseLibraryTab(6); // Music
    EXPECT_FALSE(button->isVisible());
    // Un-maximised: the window takes another size and lays its panels out again.
    w->btnRestoreClick(nullptr);
    w->resize(w->width() - 40, w->height() - 30);
    QApplication::processEvents();
    EXPECT_FALSE(button->isVisible()) << "un-maximised, the Music tab keeps its own rows";
    EXPECT_FALSE(w->sbVideoList->isVisible());
    w->ChooseLibraryTab(0);
    EXPECT_TRUE(button->isVisible());
}

// The media tab's import button stands above the list once it holds tiles; its menu offers
// files, a folder and subtitles, and each brings in what it says.
TEST_F(ControlsWindow, TheImportButtonsMenuImportsFilesAFolderAndSubtitles) {
    TRdImageButton* button = importButton();
    QLabel* icon = importIcon();
    QLabel* caption = importCaption();
    QMenu* menu = importMenu();
    ASSERT_TRUE(button && icon && caption && menu);
    QAction* files = importEntry("popAdd_Files");
    QAction* folder = importEntry("popAdd_Folder");
    QAction* subtitles = importEntry("popAdd_Subtitle");
    ASSERT_TRUE(files && folder && subtitles);
    list()->WaitForLoad();
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.png"));
    ASSERT_TRUE(QFile::copy(editing::media().picture, first));
    w->ImportMediaFiles({first});
    ASSERT_TRUE(tilesBecome(1));

    // In place: above the list, 18 px in from its left, the caption in the window's language.
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(caption->text(), text("frmMain", "lblAddFiles"));
    EXPECT_EQ(button->x(), list()->x() + 18);
    EXPECT_LE(button->geometry().bottom(), list()->y());
    EXPECT_FALSE(button->PicNormal().isNull()) << "the skin's picture";
    EXPECT_GT(caption->x(), icon->geometry().right());

    // Not on the catalogue's sub-tabs.
    auto* openings = w->findChild<TRdImageButton*>(QStringLiteral("btnTabVideoHead"));
    auto* local = w->findChild<TRdImageButton*>(QStringLiteral("btnTabLocalVideo"));
    ASSERT_TRUE(openings && local);
    QTest::mouseClick(openings, Qt::LeftButton);
    EXPECT_FALSE(button->isVisible());
    QTest::mouseClick(local, Qt::LeftButton);
    EXPECT_TRUE(button->isVisible());

    // The menu opens under the icon with its three entries.
    auto openMenu = [&] {
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        return QTest::qWaitFor([&] { return menu->isVisible(); }, 3000);
    };
    ASSERT_TRUE(openMenu());
    EXPECT_EQ(menu->pos(), icon->mapToGlobal(QPoint(0, icon->height())));
    QStringList captions;
    for (QAction* a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({text("frmMain", "popAdd_Files"), text("frmMain", "popAdd_Folder"),
                                     text("frmMain", "popAdd_Subtitles")}));

    // Files.
    const QString second = dir.filePath(QStringLiteral("second.png"));
    ASSERT_TRUE(QFile::copy(editing::media().picture, second));
    {
        DialogAnswers answers({second});
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(files).center());
        ASSERT_TRUE(tilesBecome(2));
        EXPECT_EQ(answers.answered, 1);
    }
    EXPECT_TRUE(list()->FindMaterialTileByPath(second));

    // A folder: every media file in it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder")));
    const QString inFolder = dir.filePath(QStringLiteral("folder/third.wav"));
    ASSERT_TRUE(QFile::copy(editing::media().tone, inFolder));
    ASSERT_TRUE(openMenu());
    {
        DialogAnswers answers({dir.filePath(QStringLiteral("folder"))});
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(folder).center());
        ASSERT_TRUE(tilesBecome(3));
        EXPECT_EQ(answers.answered, 1);
    }
    EXPECT_TRUE(list()->FindMaterialTileByPath(inFolder));

    // Subtitles: the file becomes a subtitle tile.
    const QString srt = dir.filePath(QStringLiteral("words.srt"));
    {
        QFile file(srt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n\n");
    }
    ASSERT_TRUE(openMenu());
    {
        DialogAnswers answers({srt});
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(subtitles).center());
        ASSERT_TRUE(tilesBecome(4));
        EXPECT_EQ(answers.answered, 1);
    }
    const TImageEx* subtitle = list()->FindMaterialTileByPath(srt);
    ASSERT_TRUE(subtitle);
    EXPECT_TRUE(subtitle->VideoInfo().bSubtitle);
}

// "添加字幕" while a library tile's preview plays: the preview stops and the timeline player is
// the active one again, so the new subtitle shows on the timeline's picture.
TEST_F(ControlsWindow, AddingASubtitleEndsAPlayingLibraryPreview) {
    list()->WaitForLoad();
    w->ImportMediaFiles({editing::media().clip});
    ASSERT_TRUE(tilesBecome(1));
    TImageEx* tile = list()->FindMaterialTileByPath(editing::media().clip);
    ASSERT_TRUE(tile);
    md::ResetTilePressDebounce();
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->TileViewportRect(tile).center());
    tl::SinglePlayerPort* single = tl::singlePlayer();
    ASSERT_TRUE(single);
    ASSERT_TRUE(QTest::qWaitFor([&] { return single->IsSinglePreviewPlaying(); }, 10000))
        << "the tile's preview plays";
    ASSERT_TRUE(single->IsSinglePreviewActive());
    ASSERT_TRUE(w->pnPlay_SingleMeterial->isVisible());

    // The text tab's "添加字幕".
    auto* textTab = w->findChild<QLabel*>(QStringLiteral("lblTabText"));
    ASSERT_TRUE(textTab);
    QTest::mouseClick(textTab, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->btnAddNewSubtitle->isVisible(); }, 3000));
    QTest::mouseClick(w->btnAddNewSubtitle, Qt::LeftButton, {}, w->btnAddNewSubtitle->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !itemsOf(Material_TYPE_TEXT_AUDIO).isEmpty(); }, 3000));
    EXPECT_FALSE(single->IsSinglePreviewPlaying());
    EXPECT_FALSE(single->IsSinglePreviewActive()) << "the timeline player is the active one";
    EXPECT_FALSE(w->pnPlay_SingleMeterial->isVisible());
    EXPECT_TRUE(w->pnPlay->isVisible());
    QCoreApplication::processEvents(); // what the insert posted
    EXPECT_FALSE(single->IsSinglePreviewPlaying()) << "nothing starts the preview again";
}

// The "more" menu shows the language sub-menu with the languages that ship; choosing English
// switches the window and is kept for the next start, choosing Chinese switches back.
TEST_F(ControlsWindow, TheLanguageSubMenuSwitchesToEnglishAndBack) {
    QAction* item = w->popShowMore_LangItem;
    ASSERT_TRUE(item);
    QTest::mouseClick(w->btnShowMore, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->popShowMore->isVisible(); }, 3000));
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->text(), text("frmMain", "popShowMore_Pellan_Lang"));

    // Exactly the listed languages whose files are there.
    const QString dir = LanguageDir();
    QStringList expected;
    for (const QString& name : ReadLanguageIndex(dir))
        if (QFileInfo::exists(dir + name + ".ini"))
            expected << LanguageDisplayName(dir, name);
    QStringList offered;
    for (QAction* a : w->popShowMore_Pellan_Lang->actions())
        offered << a->text();
    EXPECT_EQ(offered, expected);
    ASSERT_TRUE(expected.contains(QStringLiteral("English")));

    auto choose = [&](const QString& hint) {
        QMenu* more = w->popShowMore;
        if (!more->isVisible()) {
            QTest::mouseClick(w->btnShowMore, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&] { return more->isVisible(); }, 3000));
        }
        QTest::mouseClick(more, Qt::LeftButton, {}, more->actionGeometry(item).center());
        QMenu* sub = w->popShowMore_Pellan_Lang;
        ASSERT_TRUE(QTest::qWaitFor([&] { return sub->isVisible(); }, 3000));
        QAction* target = nullptr;
        for (QAction* a : sub->actions())
            if (a->data().toString() == hint)
                target = a;
        ASSERT_TRUE(target) << hint.toStdString();
        QTest::mouseClick(sub, Qt::LeftButton, {}, sub->actionGeometry(target).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !more->isVisible(); }, 3000));
    };
    choose(QStringLiteral("English.ini"));
    EXPECT_EQ(w->lblMenu_Edit->text(), QStringLiteral("Edit"));
    EXPECT_TRUE(g_strLangFile.endsWith(QStringLiteral("English.ini")));
    EXPECT_EQ(ReadSelectedLanguage(SettingFilePath(GetConfigDir())), QStringLiteral("English"));
    choose(QStringLiteral("Chinese(Simplified).ini"));
    EXPECT_EQ(w->lblMenu_Edit->text(), QStringLiteral("编辑"));
    EXPECT_EQ(ReadSelectedLanguage(SettingFilePath(GetConfigDir())), QStringLiteral("Chinese(Simplified)"));
}

} // namespace TitleWordsAndImportTest_cpp
