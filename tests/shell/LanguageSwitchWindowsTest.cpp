// The words of the windows after the interface language is changed through the main window's
// menu (⋯ › Language), and at a first start in English: no visible text of a window, one made
// before the change and kept (the export dialog and its Advanced settings) or one made after it,
// holds a Chinese character; the sample project goes by its English name in the title bar and the
// information panel.
#include "EditingWindow.h"
#include "LanguageMenu.h"

#include "clipedit/AudioEqualizerFrm.h"
#include "clipedit/AudioPageRows.h"
#include "clipedit/ClipEditPanel.h"
#include "clipedit/MediaTilePage.h"
#include "core/DpiScale.h"
#include "core/IniRead.h"
#include "core/PathNames.h"
#include "export/ExportFrm.h"
#include "export/FormatParamFrm.h"
#include "project/ProjectNaming.h"
#include "shell/AboutFrm.h"
#include "shell/MainMenuItems.h"
#include "shell/SettingFile.h"
#include "support/ClipPanelDriver.h"
#include "support/ShellTestSupport.h"
#include "text/TextEditPanel.h"
#include "text/TextEffectTile.h"
#include "text/TextTileLists.h"
#include "timeline/TimelineEngine.h"
#include "widgets/FormSupport.h"
#include "widgets/PictureUtils.h"
#include "widgets/RdImageButton.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>

namespace LanguageSwitchWindowsTest_cpp {

using namespace editing;

namespace {

bool hasChinese(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// Every text the user sees in window (shown widgets only) that holds a Chinese character, and
// every caption cut off by its label, as "window/control: text".
QStringList chineseTexts(QWidget* window) {
    QStringList found;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* wd : all) {
        if (!wd->isVisible())
            continue;
        QStringList texts{wd->windowTitle()};
        if (auto* l = qobject_cast<QLabel*>(wd))
            texts << l->text();
        if (auto* b = qobject_cast<QAbstractButton*>(wd))
            texts << b->text();
        if (auto* e = qobject_cast<QLineEdit*>(wd))
            texts << e->text() << e->placeholderText();
        if (auto* c = qobject_cast<QComboBox*>(wd))
            texts << c->currentText();
        if (auto* b = qobject_cast<TRdImageButton*>(wd))
            texts << b->Caption();
        for (const QString& t : texts)
            if (hasChinese(t))
                found << window->objectName() + '/' + wd->objectName() + ": " + t;
        // A one-line caption wider than its label shows cut off ("Duratio").
        if (auto* l = qobject_cast<QLabel*>(wd);
            l && !l->wordWrap() && !l->text().isEmpty() && Qt::mightBeRichText(l->text()) == false &&
            !l->text().contains(u'\n') && l->fontMetrics().horizontalAdvance(l->text()) > l->width() + 1)
            found << window->objectName() + '/' + wd->objectName() + ": cut off: " + l->text();
    }
    return found;
}

struct Words : EditingWindow {
    // The language chosen as the user does: ⋯ › Language › the entry.
    void chooseLanguage(const QString& name) {
        ASSERT_TRUE(chooseLanguageFromMenu(w, name)) << name.toStdString();
        ASSERT_TRUE(g_strLangFile.endsWith(name + ".ini"));
    }
    // Export, its Advanced settings opened from it, both read while shown and closed.
    void readExportDialogs(QStringList& exportTexts, QStringList& settingsTexts) {
        bool settingsSeen = false, asked = false, closing = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* param = qobject_cast<TfrmFormatParam*>(modal); param && !settingsSeen) {
                settingsSeen = true;
                settingsTexts = chineseTexts(param);
                QMetaObject::invokeMethod(
                    param, [param] { param->btnCancelClick(); }, Qt::QueuedConnection);
            } else if (auto* frm = qobject_cast<TfrmExport*>(modal)) {
                if (!asked) {
                    asked = true;
                    exportTexts = chineseTexts(frm);
                    QMetaObject::invokeMethod(frm->btnSetting, &QPushButton::click, Qt::QueuedConnection);
                } else if (settingsSeen && !closing) {
                    closing = true;
                    QMetaObject::invokeMethod(frm->btnFrmClose, &QPushButton::click, Qt::QueuedConnection);
                }
            }
        });
        watch.start(10);
        w->btnExportClick(w->btnExport);
        EXPECT_TRUE(asked) << "the export dialog opened";
        EXPECT_TRUE(settingsSeen) << "the Advanced settings opened";
    }
    // A title of one line, 3 s long, at the start of the timeline.
    TImageVideo* addTitle() {
        const QString style = folders.path() + QStringLiteral("/title.json");
        writeTextFile(style, R"({"ver":1,"name":"one","texts":[
 {"text":"Title","style":{"fontSize":64,"fontColor":[255,255,255],"showRect":[0.1,0.1,0.9,0.3]}}]})");
        tl::MaterialTile t;
        t.FnType = Material_TYPE_TEXT;
        t.strMaterialPath = style;
        t.FAddVideoInfo.nTotalTime = 3 * S;
        t.FstrDisplayText = QStringLiteral("title");
        g_nSeekTime = 0;
        return add(t);
    }
    // A click on a text item opens the text panel; true once it is open.
    bool openTextPanel(TImageVideo* item) {
        const TVideoItem& v = item->VideoItemInfo();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          at((v.nStartTimeLine + v.nEndTimeLine) / 2, item->TimeLineItem()));
        return QTest::qWaitFor([&] { return w->TextEditPanel()->IsInEditStatus(); }, 5000);
    }
    // The windows of an editor with a clip: the main window with the clip's panel on each of its
    // pages, the equalizer dialog, About, the export dialog and its settings; every Chinese text.
    QStringList readAllWindows() {
        QStringList found;
        TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
        EXPECT_TRUE(clip);
        if (!clip)
            return found;
        found << chineseTexts(w);
        QStringList exportTexts, settingsTexts;
        readExportDialogs(exportTexts, settingsTexts);
        found << exportTexts << settingsTexts;
        TimelineHost::instance()->OpenEditPanel(clip);
        ce::TClipEditPanel* panel = w->ClipEditPanel();
        EXPECT_TRUE(panel->IsInEditStatus());
        found << chineseTexts(w);
        // The equalizer's dialog, from its button on the Audio page.
        paneltest::clickPanelTab(panel, ce::EditTab::Audio);
        found << chineseTexts(w);
        bool equalizerSeen = false;
        QTimer::singleShot(0, [&] {
            if (auto* frm = qobject_cast<ce::TAudioFrm*>(QApplication::activeModalWidget())) {
                equalizerSeen = true;
                found << chineseTexts(frm);
                static_cast<QDialog*>(frm)->reject();
            }
        });
        panel->audioRows()->customButton()->click();
        EXPECT_TRUE(equalizerSeen);
        panel->CloseEdit(false);
        bool aboutSeen = false;
        QTimer::singleShot(0, [&] {
            if (auto* about = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget())) {
                aboutSeen = true;
                found << chineseTexts(about);
                about->reject();
            }
        });
        w->OnMenuCommand(menus::Command::About);
        EXPECT_TRUE(aboutSeen);
        found.removeDuplicates();
        return found;
    }
};

struct WordsAtAnEnglishStart : Words {
    void SetUp() override {
        EnsureTestApp();
        // Chosen by an earlier run: this start reads it.
        ASSERT_TRUE(WriteSelectedLanguage(SettingFilePath(GetConfigDir()), QStringLiteral("English")));
        Words::SetUp();
    }
};

} // namespace

// The export dialog and its settings, made in Chinese and kept, read their words again when the
// language becomes English, as every other window does.
TEST_F(Words, AfterASwitchToEnglishNoWindowShowsChinese) {
    chooseLanguage(QStringLiteral("Chinese(Simplified)"));
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false))); // Export needs an item
    QStringList exportTexts, settingsTexts;
    readExportDialogs(exportTexts, settingsTexts);
    ASSERT_FALSE(exportTexts.isEmpty()) << "made in Chinese";
    ASSERT_FALSE(settingsTexts.isEmpty()) << "made in Chinese";
    chooseLanguage(QStringLiteral("English"));
    const QStringList found = readAllWindows();
    EXPECT_TRUE(found.isEmpty()) << found.join("\n").toStdString();
}

TEST_F(WordsAtAnEnglishStart, NoWindowShowsChinese) {
    ASSERT_TRUE(g_strLangFile.endsWith("English.ini"));
    const QStringList found = readAllWindows();
    EXPECT_TRUE(found.isEmpty()) << found.join("\n").toStdString();
}

// The mask and blend tiles, made with the panel in Chinese ("无" for no mask), take the English
// names when the language changes while the panel is open.
TEST_F(Words, TheMaskAndBlendTilesFollowASwitch) {
    chooseLanguage(QStringLiteral("Chinese(Simplified)"));
    g_nSeekTime = 0;
    ASSERT_TRUE(add(fileTile(media().clip, 2 * S, false, false)));
    g_nSeekTime = 0;
    // A picture over the video: the panel offers its mask and blend pages.
    TImageVideo* pip = add(fileTile(media().picture, 2 * S, false, true), Material_TYPE_PICTUREINVIDEO);
    ASSERT_TRUE(pip);
    TimelineHost::instance()->OpenEditPanel(pip);
    ce::TClipEditPanel* panel = w->ClipEditPanel();
    ASSERT_TRUE(panel->IsInEditStatus());
    auto captions = [&] {
        QStringList all;
        for (ce::MediaTilePage* page : {panel->maskPage(), panel->blendPage()})
            for (ce::MediaTile* tile : page->tiles())
                all << tile->caption();
        return all;
    };
    paneltest::clickPanelTab(panel, ce::EditTab::Mask);
    paneltest::clickPanelTab(panel, ce::EditTab::Blend);
    const QStringList before = captions();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(std::any_of(before.begin(), before.end(), hasChinese)) << before.join(", ").toStdString();
    chooseLanguage(QStringLiteral("English"));
    const QStringList after = captions();
    EXPECT_EQ(after.size(), before.size());
    for (const QString& c : after)
        EXPECT_FALSE(hasChinese(c)) << c.toStdString();
    panel->CloseEdit(false);
}

namespace {

// What a panel shows: each shown control's caption (its text, a tile's caption), whether a button
// shows its picture, and a caption's size, in the order the controls were made.
QStringList panelLook(QWidget* root) {
    QStringList look;
    for (QWidget* wd : root->findChildren<QWidget*>()) {
        if (!wd->isVisible())
            continue;
        QString text;
        bool icon = false;
        if (auto* l = qobject_cast<QLabel*>(wd))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(wd)) {
            text = b->text();
            icon = !b->icon().isNull();
        } else if (auto* b = qobject_cast<TRdImageButton*>(wd))
            text = b->Caption();
        else if (auto* tile = qobject_cast<ce::MediaTile*>(wd))
            text = tile->caption();
        else if (auto* c = qobject_cast<QComboBox*>(wd))
            for (int i = 0; i < c->count(); ++i)
                text += (i ? QStringLiteral(" | ") : QString()) + c->itemText(i);
        if (text.isEmpty() && !icon)
            continue;
        look << QStringLiteral("%1: \"%2\"%3 %4x%5")
                    .arg(wd->objectName(), text, icon ? QStringLiteral(" +picture") : QString())
                    .arg(wd->width())
                    .arg(wd->height());
    }
    return look;
}

// Captions cut off by their label's width, in any language.
QStringList cutCaptions(QWidget* root) {
    QStringList cut;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && !l->wordWrap() && !l->text().isEmpty() && !Qt::mightBeRichText(l->text()) &&
            !l->text().contains(u'\n') && l->fontMetrics().horizontalAdvance(l->text()) > l->width() + 1)
            cut << l->objectName() + ": " + l->text();
    return cut;
}

} // namespace

// With the clip panel open on each of its pages, for a clip of the main track, a picture over the
// video and a music item, a change of the language in either direction leaves the panel as it
// would be opened in the new language: every row's caption is its own key's word (the rotate row
// says Rotate, the flip row Flip), the turn and flip buttons keep their pictures, no caption is cut
// and no word of the other language stays.
TEST_F(Words, AnOpenPanelTakesTheNewLanguageOnEachPage) {
    const QString zh = QStringLiteral("Chinese(Simplified)"), en = QStringLiteral("English");
    chooseLanguage(en);
    g_nSeekTime = 0;
    TImageVideo* clip = add(fileTile(media().clip, 2 * S, false, false));
    g_nSeekTime = 0;
    TImageVideo* pip = add(fileTile(media().picture, 2 * S, false, true), Material_TYPE_PICTUREINVIDEO);
    g_nSeekTime = 0;
    TImageVideo* music = add(fileTile(media().tone, 2 * S, true, false));
    ASSERT_TRUE(clip && pip && music);
    ce::TClipEditPanel* panel = w->ClipEditPanel();
    const std::pair<const char*, TImageVideo*> items[] = {{"clip", clip}, {"picture", pip}, {"music", music}};
    for (const auto& [what, item] : items) {
        TimelineHost::instance()->OpenEditPanel(item);
        ASSERT_TRUE(panel->IsInEditStatus()) << what;
        const QList<ce::EditTab> tabs = panel->visibleTabs();
        panel->CloseEdit(false);
        for (const ce::EditTab tab : tabs)
            for (const QString& to : {zh, en}) {
                SCOPED_TRACE(std::string(what) + " tab " + ce::EditTabLabelName(tab).toStdString() + " to " +
                             to.toStdString());
                TimelineHost::instance()->OpenEditPanel(item);
                paneltest::clickPanelTab(panel, tab);
                chooseLanguage(to);
                ASSERT_TRUE(panel->IsInEditStatus());
                ASSERT_EQ(panel->currentTab(), tab);
                const QStringList switched = panelLook(panel);
                const QStringList cut = cutCaptions(panel);
                EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
                if (to == en) {
                    const QStringList chinese = chineseTexts(panel);
                    EXPECT_TRUE(chinese.isEmpty()) << chinese.join("\n").toStdString();
                }
                if (tab == ce::EditTab::Video && item != music) {
                    auto* rotate = panel->findChild<QLabel*>(QStringLiteral("lblRotateTip"));
                    auto* flip = panel->findChild<QLabel*>(QStringLiteral("lblFlipTip"));
                    ASSERT_TRUE(rotate && flip);
                    EXPECT_EQ(rotate->text(), FormText("frmMain", "lblRotateTip"));
                    EXPECT_EQ(flip->text(), FormText("frmMain", "lblFlipTip"));
                    EXPECT_NE(rotate->text(), flip->text());
                    for (const char* name : {"btnRotateLeft", "btnRotateRight", "btnHFlip", "btnVFlip"}) {
                        auto* b = panel->findChild<QAbstractButton*>(QString::fromLatin1(name));
                        ASSERT_TRUE(b) << name;
                        EXPECT_FALSE(b->icon().isNull()) << name;
                        EXPECT_TRUE(b->text().isEmpty()) << name << ": " << b->text().toStdString();
                    }
                }
                // The same panel opened afresh in the language it switched to.
                panel->CloseEdit(false);
                TimelineHost::instance()->OpenEditPanel(item);
                paneltest::clickPanelTab(panel, tab);
                EXPECT_EQ(switched.join("\n").toStdString(), panelLook(panel).join("\n").toStdString());
                panel->CloseEdit(false);
            }
    }
}

// The text panel left open over a change of the language, both ways: no word of the language
// before, no caption cut, and the panel as an opening in the new language makes it.
TEST_F(Words, AnOpenTextPanelTakesTheNewLanguage) {
    const QString zh = QStringLiteral("Chinese(Simplified)"), en = QStringLiteral("English");
    chooseLanguage(en);
    TImageVideo* item = addTitle();
    ASSERT_TRUE(item);
    tx::TTextEditPanel* panel = w->TextEditPanel();
    auto open = [&] { return openTextPanel(item); };
    for (const QString& to : {zh, en}) {
        SCOPED_TRACE(to.toStdString());
        ASSERT_TRUE(open());
        chooseLanguage(to);
        ASSERT_TRUE(panel->IsInEditStatus());
        const QStringList switched = panelLook(panel);
        // The font's name is no caption: it stands in the font list's box, cut to its width.
        const QStringList cut =
            cutCaptions(panel).filter(QRegularExpression(QStringLiteral("^(?!lblTextFont:)")));
        EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
        if (to == en) {
            const QStringList chinese = chineseTexts(panel).filter(
                QRegularExpression(QStringLiteral("^(?!pnTextEdit/lblTextFont:)")));
            EXPECT_TRUE(chinese.isEmpty()) << chinese.join("\n").toStdString();
        }
        panel->CloseEdit(false);
        ASSERT_TRUE(open());
        EXPECT_EQ(switched.join("\n").toStdString(), panelLook(panel).join("\n").toStdString());
        panel->CloseEdit(false);
    }
}

namespace {

// The effect tiles a user can see on the Effects tab, by caption: a tile counts when it is shown
// and lies between the list's top and bottom edges, and the list inside the panel's scrolled page
// (a tile below the list's bottom edge is cut away and never seen, whatever the scrolling).
QStringList seenEffectTiles(tx::TTextEditPanel* panel) {
    QStringList seen;
    auto* list = panel->findChild<QWidget*>(QStringLiteral("sbTextEffect"));
    if (!list || !list->isVisible() || !list->parentWidget() ||
        list->geometry().bottom() >= list->parentWidget()->height())
        return seen;
    for (int i = 0; i < panel->TextEffects().size(); ++i) {
        auto* tile = list->findChild<tx::TTextEffectTile*>(QStringLiteral("TextEffectTile%1").arg(i));
        if (tile && tile->isVisible() && tile->y() >= 0 && tile->geometry().bottom() < list->height())
            seen << tile->caption();
    }
    return seen;
}

} // namespace

// With a text selected and its Effects tab open, a change of the language in either direction
// names every animation tile in the new language, and all the tiles of a fresh start stay to be
// seen, also once the panel is closed and opened again.
TEST_F(Words, TheTextEffectTilesFollowASwitch) {
    const QString zh = QStringLiteral("Chinese(Simplified)"), en = QStringLiteral("English");
    chooseLanguage(zh);
    TImageVideo* item = addTitle();
    ASSERT_TRUE(item);
    tx::TTextEditPanel* panel = w->TextEditPanel();
    // The tiles are read a moment after the window starts.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->TextEffects().isEmpty(); }, 5000));
    const QList<tx::TextEffectTile> fresh =
        tx::ReadTextEffectTiles(g_strImagesDir + QStringLiteral("TextEffect/"), g_fDPI);
    ASSERT_GE(fresh.size(), 9) << "None to Pop ship";
    auto openEffects = [&] {
        if (!openTextPanel(item))
            return false;
        if (!panel->EffectTabShown())
            QTest::mouseClick(panel->findChild<QLabel*>(QStringLiteral("lblEditText_TabEffect")),
                              Qt::LeftButton);
        return panel->EffectTabShown();
    };
    // The names of the language in use, read from its file by each tile's key.
    auto expected = [&] {
        QStringList names;
        for (const tx::TextEffectTile& tile : fresh) {
            QString name;
            ReadIniString(g_strLangFile, QStringLiteral("TextEffect"), tile.name, name);
            names << name;
        }
        return names;
    };
    ASSERT_TRUE(openEffects());
    const QStringList atStart = seenEffectTiles(panel);
    EXPECT_EQ(atStart.join(" | ").toStdString(), expected().join(" | ").toStdString()) << "a Chinese start";
    panel->CloseEdit(false);
    for (const QString& to : {en, zh}) {
        SCOPED_TRACE(to.toStdString());
        ASSERT_TRUE(openEffects());
        chooseLanguage(to);
        ASSERT_TRUE(panel->IsInEditStatus());
        const QStringList want = expected();
        ASSERT_EQ(want.size(), fresh.size());
        for (const QString& name : want)
            ASSERT_EQ(hasChinese(name), to == zh) << name.toStdString();
        EXPECT_EQ(seenEffectTiles(panel).join(" | ").toStdString(), want.join(" | ").toStdString());
        panel->CloseEdit(false);
        ASSERT_TRUE(openEffects());
        EXPECT_EQ(seenEffectTiles(panel).join(" | ").toStdString(), want.join(" | ").toStdString())
            << "closed and opened again";
        panel->CloseEdit(false);
    }
}

// The sample, stored as "示例.pve", is "Sample" in the title bar (the name it fits there) and the information
// panel of an English editor, and follows a switch of the language there.
TEST_F(Words, TheSampleGoesByTheNameOfTheLanguageInTheEditor) {
    chooseLanguage(QStringLiteral("English"));
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("Sample file"));
    const QString sample = dir.filePath(QStringLiteral("Sample file/示例.pve"));
    ASSERT_TRUE(w->SaveProjectAs(sample)) << "the sample written as a project";
    ASSERT_TRUE(pj::IsSampleProject(g_strProjectFile)) << g_strProjectFile.toStdString();
    auto* title = w->findChild<QLabel*>(QStringLiteral("lblProjectName"));
    auto* info = w->findChild<QLabel*>(QStringLiteral("lbl_ProjectName"));
    ASSERT_TRUE(title && info);
    EXPECT_EQ(title->property("fullName").toString(), "Sample");
    EXPECT_EQ(info->text(), "Sample");
    chooseLanguage(QStringLiteral("Chinese(Simplified)"));
    EXPECT_EQ(title->property("fullName").toString(), QStringLiteral("示例"));
    EXPECT_EQ(info->text(), QStringLiteral("示例"));
    chooseLanguage(QStringLiteral("English"));
    EXPECT_EQ(title->property("fullName").toString(), "Sample");
}

} // namespace LanguageSwitchWindowsTest_cpp
