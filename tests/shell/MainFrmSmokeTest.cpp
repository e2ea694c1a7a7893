// The main window's life cycle in-process: start window, new project, language
// switch, back to the start page, exit; then a second start in the chosen language.
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/MemIniFile.h"
#include "core/ProductInfo.h"
#include "player/PlayOptionBar.h"
#include "project/AspectPopup.h"
#include "shell/LanguageFiles.h"
#include "shell/MainFrm.h"
#include "shell/NeighbourServices.h"
#include "shell/SettingFile.h"
#include "shell/StartWindowAnswerer.h"
#include "startpage/StartPage.h"
#include "support/ShellTestSupport.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineView.h"
#include "timeline/ZoomPanel.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace MainFrmSmokeTest_cpp {

namespace {
QString labelText(TfrmMain* w, const char* name) {
    auto* l = w->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QString("<missing>");
}
} // namespace

TEST(MainFrmSmoke, StartNewProjectSwitchLanguageReturnHomeAndExit) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile.clear();
    const QString settings = SettingFilePath(GetConfigDir());
    ASSERT_FALSE(QFileInfo::exists(settings));

    auto answerer = std::make_unique<StartWindowAnswerer>(true);
    auto* w = new TfrmMain(QStringList());
    // The main block starts the hidden window; it shows itself once the editor is ready.
    w->FormShow();
    EXPECT_FALSE(w->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer->shown == 1; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->TimerSaveDraft()->isActive());
    EXPECT_EQ(w->TimerSaveDraft()->interval(), 30000);
    EXPECT_EQ(labelText(w, "lblMenu_Edit"), QStringLiteral("编辑")) << "no choice stored: Chinese";
    EXPECT_EQ(g_strLanguageCode, QByteArray("zh-CN"));

    // The timeline area holds the rows of an empty project and reads its hint from the language file.
    ASSERT_NE(w->sbOption, nullptr);
    EXPECT_TRUE(w->sbOption->isVisible());
    ASSERT_NE(w->sbOption->rows().list(), nullptr);
    EXPECT_FALSE(w->sbOption->rows().list()->isEmpty());
    EXPECT_EQ(TimelineHost::instance()->ReadText("strEmptyTimeLineMsg"),
              QStringLiteral("拖拽素材到这里开始编辑"));

    // The zoom controls sit in the tool strip with their pictures and hints; with nothing to
    // zoom the buttons are off, while a press on the slider's track still sets the level.
    ASSERT_NE(w->pnZoom, nullptr);
    EXPECT_EQ(w->pnZoom->parentWidget(), w->pnOptionBtn);
    EXPECT_FALSE(w->pnZoom->btnZoomIn->PicNormal().isNull());
    EXPECT_EQ(w->pnZoom->btnZoomIn->toolTip(), QStringLiteral("缩小时间轴"));
    EXPECT_FALSE(w->pnZoom->btnZoomIn->Enabled());
    QTest::mouseClick(w->pnZoom->imgZoomBK, Qt::LeftButton, {}, QPoint(w->pnZoom->imgZoomBK->width(), 1));
    EXPECT_EQ(w->sbOption->ZoomLevel(), 1200);

    // The aspect selector is the one on the player's control bar: its label shows the project's
    // mode and its drop-down button opens the project aspect pop-up.
    auto* bar = w->findChild<vp::TPlayOptionBar*>(QStringLiteral("pnPlayOption"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(w->lblAspectRatio, bar->lblAspectRatio);
    EXPECT_EQ(w->imgAspectRatio, bar->imgAspectRatio);
    EXPECT_EQ(bar->lblAspectRatio->text(), QStringLiteral("16:9"));
    ASSERT_NE(w->popProjectAspect, nullptr);
    bar->btnSelectAspect->click();
    EXPECT_TRUE(w->popProjectAspect->isVisible());
    w->popProjectAspect->close();

    // The whole window paints (into memory: nothing of the case is left in the temporary folder).
    EXPECT_FALSE(w->grab().isNull());

    // Switch to English from the language menu.
    QAction* english = nullptr;
    for (QAction* a : w->popShowMore_Pellan_Lang->actions())
        if (a->data().toString() == "English.ini")
            english = a;
    ASSERT_NE(english, nullptr);
    PTimeLineItem mainRow = g_ListItem->at(w->sbOption->rows().FindVideoTimeLineNum());
    EXPECT_EQ(mainRow->strMuteHint, QStringLiteral("静音"));
    english->trigger();
    EXPECT_EQ(labelText(w, "lblMenu_Edit"), "Edit");
    EXPECT_EQ(mainRow->strMuteHint, "Mute") << "the timeline's row headers follow the language";
    EXPECT_EQ(mainRow->strIconHint, "Main track");
    EXPECT_EQ(w->btnFrmClose->toolTip(), "Close");
    EXPECT_EQ(TimelineHost::instance()->ReadText("strEmptyTimeLineMsg"), "Drag media here to start editing");
    EXPECT_EQ(g_strLanguageCode, QByteArray("en"));
    EXPECT_EQ(ReadSelectedLanguage(settings), "English");
    EXPECT_EQ(MemIniFile(GetConfigDir() + "config.ini").readString("Install", "Language"), "en-US");

    // The system's close command goes back to the start page, not out of the program.
    w->close();
    EXPECT_FALSE(w->isEditing());
    EXPECT_FALSE(w->isVisible()) << "hidden while the start window is up";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answerer->shown == 2 && w->isEditing(); }, 10000));
    EXPECT_TRUE(w->isVisible());

    // Exit: the settings are written and the drafts of this run go away.
    const QString drafts = GetDraftDir(true);
    writeTextFile(drafts + "Info.ini", "[Main]\nDraftFile=/nowhere.pve\n");
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(QFileInfo::exists(drafts));
    const MemIniFile ini(settings);
    EXPECT_EQ(ini.readString("Common", "bClickNewCorner"), "1");
    EXPECT_EQ(ini.readString("Common", "SaveName"), QStringLiteral("MyVideo"))
        << "a default export name follows the language";
    EXPECT_EQ(ini.readString("Language", "Selected"), "English");
    const QString workDir = g_strTempWorkDir;
    delete w;
    answerer.reset();
    if (!workDir.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(workDir)) << "the work folder goes at the end";
    }

    // The next start comes up in the chosen language; closing the start window ends it
    // without the editor ever showing.
    StartWindowAnswerer closer(false);
    auto* again = new TfrmMain(QStringList());
    bool everVisible = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { everVisible = everVisible || again->isVisible(); });
    watch.start(5);
    again->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closer.shown == 1; }, 10000));
    QCoreApplication::processEvents(); // what closing the start window posted
    EXPECT_FALSE(everVisible) << "closing the start window ends the program unseen";
    EXPECT_FALSE(again->isEditing());
    EXPECT_EQ(labelText(again, "lblMenu_Edit"), "Edit");
    delete again;
}

namespace {
// The system's locale of a user, as the environment gives it, while it lives: Qt reads the
// variables again on a locale change.
class SystemLocale {
public:
    explicit SystemLocale(const char* lcAll) {
        for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
            m_saved.append({var, qgetenv(var)});
        qunsetenv("LANGUAGE");
        qunsetenv("LC_MESSAGES");
        qputenv("LANG", lcAll);
        qputenv("LC_ALL", lcAll);
        changed();
    }
    ~SystemLocale() {
        for (const auto& [var, value] : m_saved)
            value.isNull() ? qunsetenv(var) : qputenv(var, value);
        changed();
    }

private:
    static void changed() {
        QEvent e(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &e);
    }
    QList<QPair<const char*, QByteArray>> m_saved;
};
} // namespace

// There is no installer to ask for a language: a first start on an English system speaks English
// (its file ships), one on a system of a language that does not ship speaks Chinese, and once the
// user picks a language in the menu, that one stays, whatever the system says.
TEST(MainFrmSmoke, AFirstStartSpeaksTheSystemsLanguageUntilTheUserPicksOne) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    {
        SystemLocale swedish("sv_SE.UTF-8");
        g_strLangFile.clear();
        StartWindowAnswerer answerer(true);
        auto* w = new TfrmMain(QStringList());
        w->FormShow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
        EXPECT_EQ(labelText(w, "lblMenu_Edit"), QStringLiteral("编辑")) << "Swedish does not ship";
        w->popFile_ExitAppClick(w->popFile_ExitApp);
        delete w;
    }
    SystemLocale english("en_US.UTF-8");
    const QString settings = SettingFilePath(GetConfigDir());
    g_strLangFile.clear();
    EXPECT_EQ(GetStartupLanguageCode(settings, LanguageDir(), SystemLanguageNames()), QByteArray("en"));
    {
        StartWindowAnswerer answerer(true);
        auto* w = new TfrmMain(QStringList());
        w->FormShow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
        EXPECT_EQ(labelText(w, "lblMenu_Edit"), "Edit");
        EXPECT_EQ(TimelineHost::instance()->ReadText("strEmptyTimeLineMsg"),
                  "Drag media here to start editing");
        EXPECT_EQ(g_strUILangCode, "en-US");
        QAction* checked = nullptr;
        QAction* chinese = nullptr;
        for (QAction* a : w->popShowMore_Pellan_Lang->actions()) {
            if (a->isChecked())
                checked = a;
            if (a->data().toString() == "Chinese(Simplified).ini")
                chinese = a;
        }
        ASSERT_TRUE(checked && chinese);
        EXPECT_EQ(checked->data().toString(), "English.ini") << "the menu shows the language in use";
        EXPECT_TRUE(ReadSelectedLanguage(settings).isEmpty() || ReadSelectedLanguage(settings) == "???")
            << "nothing is stored before the user picks";

        chinese->trigger();
        EXPECT_EQ(labelText(w, "lblMenu_Edit"), QStringLiteral("编辑"));
        w->popFile_ExitAppClick(w->popFile_ExitApp);
        delete w;
    }
    EXPECT_EQ(GetStartupLanguageCode(settings, LanguageDir(), SystemLanguageNames()), QByteArray("zh-CN"));
    g_strLangFile.clear();
    StartWindowAnswerer answerer(true);
    auto* w = new TfrmMain(QStringList());
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    EXPECT_EQ(labelText(w, "lblMenu_Edit"), QStringLiteral("编辑")) << "the pick outlasts the English system";
    w->popFile_ExitAppClick(w->popFile_ExitApp);
    delete w;
}

TEST(MainFrmSmoke, UnfinishedDraftIsOfferedNotReopenedUnasked) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile.clear();
    QTemporaryDir projects;
    const QString draft = projects.filePath("draft.pve");
    writeTextFile(draft, "x");

    // The question is answered No: the start window follows.
    QTimer answerQuestion;
    int questions = 0;
    answerQuestion.setInterval(20);
    QObject::connect(&answerQuestion, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || qobject_cast<TStartPage*>(modal))
            return;
        if (auto* box = qobject_cast<TfrmMessageTip*>(modal); box && box->isVisible()) {
            ++questions;
            EXPECT_TRUE(box->btnNo->isVisible());
            box->btnNoClick();
        }
    });
    answerQuestion.start();
    StartWindowAnswerer answerer(true);
    auto* w = new TfrmMain({"/restartbycrash", draft, projects.filePath("gone.pve")});
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(answerer.shown, 1);
    EXPECT_TRUE(g_strDraftFile.isEmpty());
    w->popFile_ExitAppClick(nullptr);
    delete w;
}

// A stored language is honoured even when the list of languages (index.ini) is missing.
TEST(MainFrmSmoke, StoredLanguageWithoutIndexFile) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    const QString shipped = LanguageDir();
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkpath("Lang"));
    for (const char* file : {"English.ini", "Chinese(Simplified).ini", "ValdoProject_Product.ini"})
        ASSERT_TRUE(QFile::copy(shipped + file, data.filePath(QString("Lang/") + file)));
    const QByteArray saved = qgetenv("VANTELO_DATA_DIR");
    qputenv("VANTELO_DATA_DIR", data.path().toUtf8());
    ASSERT_EQ(LanguageDir(), data.path() + "/Lang/") << "the test needs its own program folder";
    g_strLangFile.clear();
    ASSERT_TRUE(WriteSelectedLanguage(SettingFilePath(GetConfigDir()), "English"));
    auto* w = new TfrmMain(QStringList());
    EXPECT_EQ(labelText(w, "lblMenu_Edit"), "Edit");
    EXPECT_FALSE(w->popShowMore_LangItem->isVisible());
    delete w;
    g_strLangFile.clear();
    qputenv("VANTELO_DATA_DIR", saved);
}

} // namespace MainFrmSmokeTest_cpp
