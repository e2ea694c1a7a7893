/*
 * Checks how the program settles on its interface language and what its language files must hold.
 * The start-up tests run from a stored selection, or else the system's locales, through a check
 * that the chosen file is usable, to a file name or a language code. Later tests cover the
 * language index, storing a choice, the table that ties text keys to controls, and the shipped
 * files themselves. Most tests build their own temporary folder of small ini files, while a few
 * read the real LanguageDir(). GetStartupLanguageCode also sets the global g_strUILangCode, so
 * tests that check it depend on the latest call.
 */
#include "shell/LanguageFiles.h"
#include "core/DataPaths.h"
#include "core/LanguageTables.h"
#include "core/MemIniFile.h"
#include "shell/LangKeyTable.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "shell/ShippedLanguages.h"
#include "support/ShellTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace LanguageFilesTest_cpp {

// The stored selection may be a language name or a code, in either letter case: EN-US gives en. No
// selection at all gives Chinese, whereas a selection nobody knows, such as Klingon, gives
// English. The returned code and the interface code differ just for English, en against en-US.
TEST(LanguageStartup, CodeFromTheStoredSelection) {
    struct Case {
        const char* fileContent; // nullptr: no settings file
        const char* code;
        const char* uiCode;
    } cases[] = {
        {nullptr, "zh-CN", "zh-CN"},
        {"[Common]\nSaveName=x\n", "zh-CN", "zh-CN"},
        {"[Language]\nSelected=English\n", "en", "en-US"},
        {"[Language]\nSelected=German\n", "de-DE", "de-DE"},
        {"[Language]\nSelected=de-DE\n", "de-DE", "de-DE"},
        {"[Language]\nSelected=Chinese(Traditional)\n", "zh-TW", "zh-TW"},
        {"[Language]\nSelected=Klingon\n", "en", "en-US"},
        {"[Language]\nSelected=EN-US\n", "en", "en-US"},
    };
    for (const Case& c : cases) {
        // A fresh folder for each case, so that no settings file is left from the case before;
        // with nullptr the path names a file that does not exist.
        QTemporaryDir dir;
        const QString file = SettingFilePath(dir.path());
        if (c.fileContent)
            writeTextFile(file, c.fileContent);
        // A value no case expects, so the check below passes only if the call really set the
        // global and not because an earlier case left the right code there.
        g_strUILangCode = "xx";
        EXPECT_EQ(GetStartupLanguageCode(file, LanguageDir(), {}), QByteArray(c.code))
            << (c.fileContent ? c.fileContent : "none");
        EXPECT_EQ(g_strUILangCode, c.uiCode);
    }
}

namespace {
// Kept at namespace scope because a Qt message handler is a plain function pointer and cannot
// capture a local list.
QStringList g_shownMessages;
// The category goes in front of the text so that a failure shows which log spoke; it may be null,
// hence the empty fallback.
void keepShown(QtMsgType, const QMessageLogContext& context, const QString& text) {
    g_shownMessages << QString::fromLatin1(context.category ? context.category : "") + ": " + text;
}
} // namespace

// Reading the stored language at start tells the user's terminal nothing (the line is the
// developer's trace, off unless asked for), whether a choice is stored or not.
TEST(LanguageStartup, TheTerminalHearsNothingOfTheStoredLanguage) {
    // The cast gives both elements of the braced list the type const char*; a bare nullptr beside
    // a string literal would leave the list without a single deduced type.
    for (const char* content : {static_cast<const char*>(nullptr), "[Language]\nSelected=English\n"}) {
        QTemporaryDir dir;
        const QString file = SettingFilePath(dir.path());
        if (content)
            writeTextFile(file, content);
        g_shownMessages.clear();
        // The handler is swapped in for the one call alone and put back before the check. Qt hands
        // it only messages whose category is enabled, so a trace that is switched off leaves the
        // list empty.
        const QtMessageHandler before = qInstallMessageHandler(keepShown);
        GetStartupLanguageCode(file, LanguageDir(), {});
        qInstallMessageHandler(before);
        EXPECT_TRUE(g_shownMessages.isEmpty()) << g_shownMessages.join('\n').toStdString();
    }
}

// Each file gets a name and a window text, since a file without window texts would be passed over.
// The stored choice may again be a name or a code: de-DE leads to German.ini.
TEST(LanguageStartup, WindowStartsInTheStoredLanguageWhenItsFileExists) {
    QTemporaryDir dir;
    for (const char* name : {"Chinese(Simplified)", "English", "German"})
        writeTextFile(dir.filePath(QString::fromLatin1(name) + ".ini"),
                      "[Language]\nName=x\n[frmMain]\nlblMenu_Edit=x\n");
    const QStringList listed = {"Chinese(Simplified)", "English", "German"};
    EXPECT_EQ(StartLanguageFileName(dir.path(), "", listed), "Chinese(Simplified).ini");
    EXPECT_EQ(StartLanguageFileName(dir.path(), "English", listed), "English.ini");
    EXPECT_EQ(StartLanguageFileName(dir.path(), "de-DE", listed), "German.ini");
    // French has no file here, so the choice falls back just as if nothing were stored.
    EXPECT_EQ(StartLanguageFileName(dir.path(), "French", listed), "Chinese(Simplified).ini");
    QFile::remove(dir.filePath("Chinese(Simplified).ini"));
    EXPECT_EQ(StartLanguageFileName(dir.path(), "", listed), "English.ini");
    // Dutch is listed but has no file, and nothing else is listed to fall back on, so the result
    // is empty; a caller has to expect that.
    EXPECT_EQ(StartLanguageFileName(dir.path(), "", {"Dutch"}), "");
    // Without index.ini the stored choice still stands.
    EXPECT_EQ(StartLanguageFileName(dir.path(), "German", {}), "German.ini");
}

// The system's locale as Qt hands it over (LANGUAGE's list, LC_ALL, LC_MESSAGES, LANG), read as
// the program's languages in its order; C and POSIX, and languages the program has no name for,
// give none.
TEST(LanguageStartup, TheSystemsLanguagesInItsOrder) {
    // Several tags of one language collapse into one name: fr, fr-Latn-FR and fr-FR give French
    // once, then en and en-US give English once. For Chinese the region or script decides, so
    // zh-HK is Traditional and zh-Hans-SG Simplified. An unknown language such as sv-SE is skipped
    // without ending the search.
    struct Case {
        QStringList tags;
        QStringList names;
    } cases[] = {
        {{"en-US", "en-Latn-US", "en"}, {"English"}},
        {{"en-GB"}, {"English"}},
        {{"de-DE", "de-Latn-DE", "de"}, {"German"}},
        {{"fr", "fr-Latn-FR", "fr-FR", "en", "en-US"}, {"French", "English"}},
        {{"zh-CN"}, {"Chinese(Simplified)"}},
        {{"zh-TW", "zh-Hant-TW"}, {"Chinese(Traditional)"}},
        {{"zh-HK"}, {"Chinese(Traditional)"}},
        {{"zh-Hans-SG"}, {"Chinese(Simplified)"}},
        {{"pt-BR", "pt-Latn-BR", "pt"}, {"Portuguese"}},
        {{"C"}, {}},
        {{"sv-SE", "en-US"}, {"English"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageNames(c.tags), c.names) << c.tags.join(',').toStdString();
}

// Before the user picks a language, the window and the services start in the system's first
// language whose file ships, else in Chinese; a stored choice always wins.
TEST(LanguageStartup, AFirstStartFollowsTheSystemWhenItsLanguageShips) {
    QTemporaryDir dir;
    for (const char* name : {"Chinese(Simplified)", "English"})
        writeTextFile(dir.filePath(QString::fromLatin1(name) + ".ini"),
                      "[Language]\nName=x\n[frmMain]\nlblMenu_Edit=x\n");
    const QStringList listed = {"Chinese(Simplified)", "English"};
    EXPECT_EQ(StartLanguageFileName(dir.path(), "", listed, {"English"}), "English.ini");
    // The system's languages are exhausted here, so the Chinese default is taken although
    // English.ini exists too.
    EXPECT_EQ(StartLanguageFileName(dir.path(), "", listed, {"German"}), "Chinese(Simplified).ini")
        << "German does not ship";
    EXPECT_EQ(StartLanguageFileName(dir.path(), "", listed, {"German", "English"}), "English.ini");
    EXPECT_EQ(StartLanguageFileName(dir.path(), "Chinese(Simplified)", listed, {"English"}),
              "Chinese(Simplified).ini")
        << "the user's pick stands";

    // The settings file is not written yet, so the first two calls see no stored choice and follow
    // the system's list.
    QTemporaryDir config;
    const QString settings = SettingFilePath(config.path());
    EXPECT_EQ(GetStartupLanguageCode(settings, dir.path(), {"English"}), QByteArray("en"));
    EXPECT_EQ(g_strUILangCode, "en-US");
    EXPECT_EQ(GetStartupLanguageCode(settings, dir.path(), {"German"}), QByteArray("zh-CN"));
    // The next call passes the same system list as the first one, so only this stored choice can
    // turn the answer from en to zh-CN.
    writeTextFile(settings, "[Language]\nSelected=Chinese(Simplified)\n");
    EXPECT_EQ(GetStartupLanguageCode(settings, dir.path(), {"English"}), QByteArray("zh-CN"));
}

// A language file that does not read as one (damaged, or no window texts at all) is passed
// over for the next language instead of showing "???" everywhere.
TEST(LanguageStartup, AnUnreadableLanguageFileFallsBackToTheNext) {
    QTemporaryDir dir;
    writeTextFile(dir.filePath("English.ini"), "[Language]\nName=English\n[frmMain]\nlblMenu_Edit=Edit\n");
    // The length is given because the data begins with a zero byte, where a plain C string would
    // end: 4 raw bytes, 7 letters and a closing zero make 12.
    writeTextFile(dir.filePath("German.ini"), QByteArray("\x00\x01\xFF\xFEgarbage\x00", 12));
    // Reads well as an ini file and even has a name, but holds no window texts, which is the
    // second ground for refusal.
    writeTextFile(dir.filePath("Chinese(Simplified).ini"), "[Language]\nName=x\n");
    const QStringList listed = {"German", "Chinese(Simplified)", "English"};
    EXPECT_FALSE(LanguageFileUsable(dir.filePath("German.ini")));
    EXPECT_FALSE(LanguageFileUsable(dir.filePath("Chinese(Simplified).ini")));
    EXPECT_TRUE(LanguageFileUsable(dir.filePath("English.ini")));
    // The stored German is refused as damaged and Chinese as empty of window texts, which leaves
    // English, the last in the list.
    EXPECT_EQ(StartLanguageFileName(dir.path(), "German", listed), "English.ini");
}

TEST(LanguageIndex, ListAndDisplayNames) {
    QTemporaryDir dir;
    // Starts as the opposite of the expected answer, so the check proves that the call wrote to
    // it.
    bool exists = true;
    EXPECT_TRUE(ReadLanguageIndex(dir.path(), &exists).isEmpty());
    EXPECT_FALSE(exists);
    // The empty entry between the two semicolons and the one after the last are dropped, and the
    // blank after German is trimmed.
    writeTextFile(dir.filePath("index.ini"), "[Language]\nLanguage=English;;German ;\nSelected=English\n");
    writeTextFile(dir.filePath("English.ini"), "[Language]\nName=English (UK)\n");
    EXPECT_EQ(ReadLanguageIndex(dir.path(), &exists), QStringList({"English", "German"}));
    EXPECT_TRUE(exists);
    EXPECT_EQ(LanguageDisplayName(dir.path(), "English"), "English (UK)");
    // German is listed but has no file to take a name from, so the placeholder for an unread text
    // comes back.
    EXPECT_EQ(LanguageDisplayName(dir.path(), "German"), "???");
}

// Only the listed languages whose file can serve the window are offered, in the list's order:
// a listed language without its file, or with a file that is no language file, is left out.
TEST(LanguageIndex, OnlyShippedLanguagesAreOffered) {
    QTemporaryDir dir;
    writeTextFile(dir.filePath("English.ini"), "[Language]\nName=English\n[frmMain]\nlblMenu_Edit=Edit\n");
    // Has window texts but no name of its own, and is still offered: the window texts decide, not
    // the name. A language listed twice, as English is below, is offered once.
    writeTextFile(dir.filePath("Chinese(Simplified).ini"), "[frmMain]\nlblMenu_Edit=x\n");
    writeTextFile(dir.filePath("German.ini"), "[Language]\nName=Deutsch\n"); // no window texts
    const struct {
        QStringList listed;
        QStringList shipped;
    } cases[] = {
        {{"Chinese(Simplified)", "English"}, {"Chinese(Simplified)", "English"}},
        {{"English", "Chinese(Traditional)", "Chinese(Simplified)"}, {"English", "Chinese(Simplified)"}},
        {{"German", "English", "English"}, {"English"}},
        {{"Chinese(Traditional)"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShippedLanguages(dir.path(), c.listed), c.shipped) << c.listed.join(';').toStdString();
    // What ships with the program: English and Simplified Chinese at least.
    const QStringList shipped = ShippedLanguages(LanguageDir(), ReadLanguageIndex(LanguageDir()));
    EXPECT_TRUE(shipped.contains("English") && shipped.contains("Chinese(Simplified)"))
        << shipped.join(';').toStdString();
}

// One choice goes to two files: the settings file gets the file name without its extension, and
// config.ini gets the code. The SaveName written beforehand must survive, so the settings file is
// updated and not replaced.
TEST(LanguageChoice, StoredInTheUsersConfigurationFolder) {
    QTemporaryDir config;
    writeTextFile(SettingFilePath(config.path()), "[Common]\nSaveName=Film\n");
    ASSERT_TRUE(StoreLanguageChoice(config.path(), "German.ini", "de-DE"));
    EXPECT_EQ(ReadSelectedLanguage(SettingFilePath(config.path())), "German");
    EXPECT_EQ(MemIniFile(SettingFilePath(config.path())).readString("Common", "SaveName"), "Film");
    EXPECT_EQ(MemIniFile(config.filePath("config.ini")).readString("Install", "Language"), "de-DE");

    // Switching by name stores the selection only.
    QTemporaryDir other;
    // The question mark and the extension are both gone when the selection is read back.
    ASSERT_TRUE(StoreLanguageChoice(other.path(), "Eng?lish.ini", ""));
    EXPECT_EQ(ReadSelectedLanguage(SettingFilePath(other.path())), "English");
    EXPECT_FALSE(QFileInfo::exists(other.filePath("config.ini")));
}

// A bare key captions the control of the same name, and a _Hint ending makes it the hint of the
// control named before it. After an equals sign the targets are spelled out: C for a caption, H
// for a hint, F70 for a text fitted to a width of 70. A lone dash keeps the key but gives it no
// target.
TEST(LangKeyTable, BareKeysLabelOrHintTheirControl) {
    const QList<TLangKey> keys =
        ParseLangKeyTable("[frmMain]\nlblMenu_Edit\nbtnMin_Hint\n"
                          "btnOK = C:btnA C:btnB\nstrX = -\n"
                          "lblSpeedTip = F70:lblSpeedTip H:btnS\n[AudioEffect]\nK = -\n");
    // Section lines do not count as keys. The checks below use value(), which yields a default
    // target when the list is too short, so a parsing error fails the check instead of reading out
    // of range.
    ASSERT_EQ(keys.size(), 6);
    EXPECT_EQ(keys[0].targets.value(0).control, "lblMenu_Edit");
    EXPECT_EQ(keys[0].targets.value(0).kind, TLangTarget::Caption);
    EXPECT_EQ(keys[1].targets.value(0).control, "btnMin");
    EXPECT_EQ(keys[1].targets.value(0).kind, TLangTarget::Hint);
    EXPECT_EQ(keys[2].targets.size(), 2);
    EXPECT_EQ(keys[2].targets.value(1).control, "btnB");
    EXPECT_TRUE(keys[3].targets.isEmpty());
    EXPECT_EQ(keys[4].targets.value(0).kind, TLangTarget::Fitted);
    EXPECT_EQ(keys[4].targets.value(0).maxWidth, 70);
    EXPECT_EQ(keys[4].targets.value(1).kind, TLangTarget::Hint);
    EXPECT_EQ(keys[5].section, "AudioEffect");
}

// No "???" on screen: every shipped language file holds every key the windows read.
TEST(LanguageData, EveryShippedLanguageHoldsEveryKey) {
    EnsureTestApp();
    const QString dir = LanguageDir();
    bool exists = false;
    const QStringList names = ReadLanguageIndex(dir, &exists);
    ASSERT_TRUE(exists) << dir.toStdString();
    ASSERT_TRUE(names.contains("Chinese(Simplified)"));
    ASSERT_TRUE(names.contains("English"));
    const QStringList keys = AllLanguageKeys();
    // Guards against a key list that came back nearly empty, with which the loops below would pass
    // without checking much.
    EXPECT_GT(keys.size(), 300);
    for (const QString& name : names) {
        // The parts are joined without a separator, so LanguageDir() has to end in one.
        const QString file = dir + name + ".ini";
        ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        const MemIniFile ini(file);
        EXPECT_NE(ini.readString("Language", "Name"), "???") << name.toStdString();
        // The file's name is a language of the table, so its code is known.
        EXPECT_EQ(QString::fromLatin1(LanguageNames[LanguageIndexFromFileName(file)]), name);
        // Each id is section/key, split at the first slash only, so a key that itself holds a
        // slash stays whole. A blank text counts as lacking too, and the check does not stop the
        // test, so one run reports all the gaps.
        for (const QString& id : keys) {
            const QString section = id.section('/', 0, 0);
            const QString key = id.section('/', 1);
            const QString text = ini.readString(section, key);
            EXPECT_TRUE(text != "???" && !text.trimmed().isEmpty())
                << name.toStdString() << " lacks " << id.toStdString();
        }
    }
}

} // namespace LanguageFilesTest_cpp
