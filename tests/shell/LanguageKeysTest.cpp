// The language keys the program really asks for, found two ways: the look-ups recorded
// while the windows open (in every shipped language, with a switch between them), and the
// look-up calls written in the sources with their section and key. Every shipped language
// file must hold every one of them, so that no window ever shows "???".
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/MemIniFile.h"
#include "core/MessageTipTypes.h"
#include "shell/LangKeyTable.h"
#include "shell/LanguageFiles.h"
#include "shell/MainFrm.h"
#include "shell/NeighbourServices.h"
#include "shell/SettingFile.h"
#include "shell/StartWindowAnswerer.h"
#include "startpage/StartPage.h"
#include "support/ShellTestSupport.h"
#include "text/SetUserSubtitleStyleFrm.h"
#include "text/SubtitlePanel.h"
#include "timeline/TimelineView.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace LanguageKeysTest_cpp {

namespace {

QSet<QString> g_recorded; // "section/key" looked up in a language file

void recordLanguageLookups() {
    const QString langDir = QDir(LanguageDir()).absolutePath();
    SetIniLookupRecorder([langDir](const QString& file, const QString& section, const QString& key) {
        const QFileInfo info(file);
        if (info.absolutePath() != langDir)
            return;
        if (info.fileName() == "index.ini" || info.fileName() == "ValdoProject_Product.ini")
            return;
        g_recorded.insert(section + '/' + key);
    });
}

// Look-up calls written with a literal section and key (or the main window's section).
QSet<QString> keysInSources() {
    const QString q = QStringLiteral(R"re((?:QStringLiteral\()?"(\w+)"\)?)re");
    const QString comma = QStringLiteral(R"re(\s*,\s*)re");
    const QList<QPair<QRegularExpression, bool>> calls = {
        // tr2("section", "key"), FormText("section", "key"), ReadIniString(g_strLangFile, "section", "key",
        // ...)
        {QRegularExpression(QStringLiteral(R"re(\btr2\(\s*)re") + q + comma + q), true},
        {QRegularExpression(QStringLiteral(R"re(\bFormText\(\s*)re") + q + comma + q), true},
        {QRegularExpression(QStringLiteral(R"re(\bReadIniString\(\s*g_strLangFile\s*,\s*)re") + q + comma +
                            q),
         true},
        // host->ReadText("key"): the main window's section
        {QRegularExpression(QStringLiteral(R"re(\bReadText\(\s*)re") + q), false},
    };
    QSet<QString> keys;
    QDirIterator it(QStringLiteral(VANTELO_SOURCE_DIR), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (const auto& [re, withSection] : calls) {
            for (auto m = re.globalMatch(text); m.hasNext();) {
                const auto match = m.next();
                keys.insert(withSection ? match.captured(1) + '/' + match.captured(2)
                                        : QStringLiteral("frmMain/") + match.captured(1));
            }
        }
    }
    return keys;
}

// Opens the windows of the program in one language: the main window through its start-up
// (start page, editor, timeline rows), a switch to every language from the menu, the
// message box of every type.
void openWindowsIn(const QString& languageName, const QStringList& allLanguages) {
    IsolatedUserFolders folders;
    EnsureTestApp();
    g_strLangFile.clear();
    ASSERT_TRUE(WriteSelectedLanguage(SettingFilePath(GetConfigDir()), languageName));
    StartWindowAnswerer answerer;
    auto* w = new TfrmMain(QStringList());
    w->FormShow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
    EXPECT_TRUE(g_strLangFile.endsWith(languageName + ".ini")) << g_strLangFile.toStdString();
    // A row of every kind, so that every row header reads its texts.
    for (int type : g_arrTimeLineSequence)
        w->sbOption->rows().FindTimeLineByIndex(type, 0, kTimeLineDefaultColor);
    for (const QString& other : allLanguages + QStringList{languageName}) {
        for (QAction* a : w->popShowMore_Pellan_Lang->actions())
            if (a->data().toString() == other + ".ini")
                a->trigger();
        for (int type : {MSGTIP_TYPE_OK, MSGTIP_TYPE_OKCANCEL, MSGTIP_TYPE_YESNOCANCEL, MSGTIP_TYPE_YESNO,
                         MSGTIP_TYPE_CONVERT}) {
            TfrmMessageTip box(w);
            box.SetCaption("text");
            box.SetType(type);
            box.SetShowIconAndClose(true, true);
        }
    }
    w->popFile_ExitAppClick(nullptr);
    delete w;
}

// Every caption, hint and title a window and its children show that reads "???" (a key the
// language file lacks), as "window/control: text". The controls inside panels not open now count
// (they show as they are once the panel opens); a control hidden itself is given its text when it
// shows.
QStringList unreadCaptions(QWidget* window) {
    QStringList found;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* wd : all) {
        if (wd != window && wd->isHidden() && wd->testAttribute(Qt::WA_WState_ExplicitShowHide))
            continue;
        QStringList texts{wd->toolTip(), wd->windowTitle()};
        if (auto* l = qobject_cast<QLabel*>(wd))
            texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(wd))
            texts << b->text();
        if (auto* e = qobject_cast<QLineEdit*>(wd))
            texts << e->placeholderText();
        if (auto* b = qobject_cast<TRdImageButton*>(wd))
            texts << b->Caption();
        for (QAction* a : wd->actions())
            texts << a->text() << a->toolTip();
        for (const QString& t : texts)
            if (t.contains(QLatin1String("???")))
                found << window->objectName() + '/' + wd->objectName() + ": " + t;
    }
    return found;
}

} // namespace

// Opens the windows in each shipped language (the start page, the editor with every panel it
// holds, the subtitle panel on both tabs, the save-style window) and reads every caption: none
// may read "???".
TEST(LanguageData, NoWindowShowsAnUnreadCaptionInAnyShippedLanguage) {
    const QStringList languages = ReadLanguageIndex(LanguageDir());
    ASSERT_GE(languages.size(), 2);
    for (const QString& language : languages) {
        IsolatedUserFolders folders;
        EnsureTestApp();
        g_strLangFile.clear();
        ASSERT_TRUE(WriteSelectedLanguage(SettingFilePath(GetConfigDir()), language));
        QStringList unread;
        bool styleWindowSeen = false;
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            unread << unreadCaptions(modal);
            if (auto* page = qobject_cast<TStartPage*>(modal))
                page->ChooseNewProject(0);
            else if (auto* style = qobject_cast<TfrmSetUserSubtitleStyle*>(modal)) {
                styleWindowSeen = true;
                style->reject();
            }
        });
        answer.start();
        auto* w = new TfrmMain(QStringList());
        w->FormShow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->isEditing(); }, 10000));
        for (int type : g_arrTimeLineSequence)
            w->sbOption->rows().FindTimeLineByIndex(type, 0, kTimeLineDefaultColor);
        w->btnAddNewSubtitleClick(false);
        w->SubtitlePanel()->ShowStyleTab();
        unread << unreadCaptions(w);
        w->SubtitlePanel()->ShowEditTab();
        ASSERT_TRUE(w->subtitleStyleName);
        w->subtitleStyleName();
        EXPECT_TRUE(styleWindowSeen) << "the save-style window was read";
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != w && top->isVisible())
                unread << unreadCaptions(top);
        unread.removeDuplicates();
        EXPECT_TRUE(unread.isEmpty()) << language.toStdString() << ": " << unread.join("; ").toStdString();
        w->popFile_ExitAppClick(nullptr);
        delete w;
    }
}

TEST(LanguageData, EveryKeyTheProgramAsksForIsInEveryShippedLanguage) {
    const QString dir = LanguageDir();
    const QStringList languages = ReadLanguageIndex(dir);
    ASSERT_GE(languages.size(), 2);

    g_recorded.clear();
    recordLanguageLookups();
    for (const QString& language : languages)
        openWindowsIn(language, languages);
    SetIniLookupRecorder(nullptr);
    const QSet<QString> inSources = keysInSources();

    // Both ways really see the keys (a scan or a recording that finds nothing proves nothing).
    EXPECT_TRUE(g_recorded.contains("frmMain/lblTabEffect")) << "the effect row's header hint";
    EXPECT_TRUE(g_recorded.contains("frmMessageTip/btnYes"));
    EXPECT_TRUE(g_recorded.contains("frmStartGuide/lblAspect16_9")) << "the start page";
    EXPECT_TRUE(inSources.contains("frmMain/strSaveProjectFailed")) << "asked for only when a save fails";
    EXPECT_TRUE(inSources.contains("frmMain/strCancelLock"));

    QSet<QString> wanted = g_recorded + inSources;
    for (const QString& id : AllLanguageKeys()) // the keys LoadLang walks
        wanted.insert(id);
    // A language file may move the configuration folder; without the key the default stands.
    wanted.remove("msgMain/strConfigPath");

    for (const QString& language : languages) {
        const MemIniFile ini(dir + language + ".ini");
        ASSERT_TRUE(ini.loaded()) << language.toStdString();
        QStringList missing;
        for (const QString& id : wanted) {
            const QString text = ini.readString(id.section('/', 0, 0), id.section('/', 1));
            if (text == "???" || text.trimmed().isEmpty())
                missing << id;
        }
        missing.sort();
        EXPECT_TRUE(missing.isEmpty())
            << language.toStdString() << " lacks " << missing.join(", ").toStdString();
    }
}

} // namespace LanguageKeysTest_cpp
