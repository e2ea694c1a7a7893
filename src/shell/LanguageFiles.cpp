/*
 * Turns a stored setting, the system's locale and the files in the language folder into one
 * language for the program. A stored text may be a code or a base name, and both are resolved
 * through LanguageCodes and LanguageNames, which must stay in the same order because one index
 * serves both. StartLanguageFileName makes the choice of file; the start-up code and the start
 * file path are both built on it, so they follow the same fallback order. Other functions write a
 * new choice back and collect the default output names that the language files define.
 */
#include "shell/LanguageFiles.h"

#include "core/DataPaths.h"
#include "core/FolderUtils.h"
#include "core/LanguageTables.h"
#include "core/Log.h"
#include "core/MemIniFile.h"
#include "core/PathNames.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>

int StartupLanguageIndex(const QString& stored) {
    if (stored.isEmpty() || stored == QLatin1String("???"))
        return 0;
    // The index counts only when its table entry equals the stored text exactly; otherwise the
    // text may still be a base name, which the loop below looks for.
    const int byCode = LanguageCodeIndex(stored);
    if (stored == QLatin1String(LanguageCodes[byCode]))
        return byCode;
    for (int i = 0; i < kLanguageCount; ++i) {
        if (stored == QLatin1String(LanguageNames[i]))
            return i;
    }
    return 2;
}

// An index out of range is turned into 2 before the table is read, so -1 also answers "en".
QByteArray ServiceLanguageCode(int index) {
    if (index < 0 || index >= kLanguageCount)
        index = 2;
    return index == 2 ? QByteArray("en") : QByteArray(LanguageCodes[index]);
}

// Each tag is parsed by QLocale and reduced to its language, so regional variants share one name;
// Chinese alone is split further.
QStringList SystemLanguageNames(const QStringList& uiLanguages) {
    QStringList names;
    for (const QString& tag : uiLanguages) {
        const QLocale locale(tag);
        QString name;
        switch (locale.language()) {
        case QLocale::Chinese: {
            // Traditional where the script or the region says so (zh-Hant, zh-TW, zh-HK, zh-MO).
            const QLocale::Territory t = locale.territory();
            // Either sign is enough: zh-Hant has the script, zh-HK the territory. zh-CN has
            // neither and takes entry 0.
            const bool traditional = locale.script() == QLocale::TraditionalChineseScript ||
                                     t == QLocale::Taiwan || t == QLocale::HongKong || t == QLocale::Macao;
            name = QLatin1String(LanguageNames[traditional ? 1 : 0]);
            break;
        }
        case QLocale::English:
            name = QStringLiteral("English");
            break;
        case QLocale::Indonesian:
            name = QStringLiteral("Indonesian");
            break;
        case QLocale::Turkish:
            name = QStringLiteral("Turkish");
            break;
        case QLocale::German:
            name = QStringLiteral("German");
            break;
        case QLocale::French:
            name = QStringLiteral("French");
            break;
        case QLocale::Spanish:
            name = QStringLiteral("Spanish");
            break;
        case QLocale::Portuguese:
            name = QStringLiteral("Portuguese");
            break;
        case QLocale::Japanese:
            name = QStringLiteral("Japanese");
            break;
        case QLocale::Korean:
            name = QStringLiteral("Korean");
            break;
        case QLocale::Polish:
            name = QStringLiteral("Polish");
            break;
        case QLocale::Dutch:
            name = QStringLiteral("Dutch");
            break;
        case QLocale::Italian:
            name = QStringLiteral("Italian");
            break;
        default:
            break; // C and POSIX read as QLocale::C: no language of their own
        }
        // A locale often lists several tags of one language: de-AT, de-DE, en gives "German",
        // "English", each at the place of its first tag.
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

QStringList SystemLanguageNames() {
    return SystemLanguageNames(QLocale::system().uiLanguages());
}

QByteArray GetStartupLanguageCode(const QString& settingFile, const QString& langDir,
                                  const QStringList& systemLanguages) {
    QString stored = QStringLiteral("???");
    if (QFileInfo(settingFile).isFile())
        stored = MemIniFile(settingFile).readString("Language", "Selected", QStringLiteral("???"));
    // A trace for the developer (the log), not a line for the user's terminal; "???" is only the
    // reader's mark of a missing choice.
    WriteLog(QStringLiteral("Language setting file: %1 Selected: %2")
                 .arg(settingFile, stored == QLatin1String("???") ? QStringLiteral("(none)") : stored));
    // A missing choice gives 0 here, and that stays the answer when the search below finds no
    // usable file.
    int index = StartupLanguageIndex(stored);
    // With no stored name and no listed names passed, only the system's languages and then
    // Simplified Chinese can be found.
    if (stored.isEmpty() || stored == QLatin1String("???")) {
        // No choice yet: the language the window starts in, which follows the system.
        const QString file = StartLanguageFileName(langDir, QString(), {}, systemLanguages);
        if (!file.isEmpty())
            index = LanguageIndexFromFileName(file);
    }
    // The global keeps the table's code while the caller gets the service code; the two may differ
    // for English.
    g_strUILangCode = QLatin1String(LanguageCodes[index]);
    return ServiceLanguageCode(index);
}

QByteArray GetStartupLanguageCode() {
    // The fixed default folder, whatever a language file may say about the configuration folder.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return GetStartupLanguageCode(SettingFilePath(GetConfigDir(appData, QString())), LanguageDir(),
                                  SystemLanguageNames());
}

QString StartLanguageFilePath() {
    const QString dir = LanguageDir();
    const QString file = StartLanguageFileName(dir, ReadSelectedLanguage(SettingFilePath(GetConfigDir())),
                                               ReadLanguageIndex(dir), SystemLanguageNames());
    // The parts are joined without a separator, which relies on LanguageDir ending in a slash.
    return file.isEmpty() ? QString() : dir + file;
}

QStringList ReadLanguageIndex(const QString& langDir, bool* exists) {
    const QString file = AddTrailingSlash(langDir) + "index.ini";
    const bool found = QFileInfo(file).isFile();
    // Set before the early returns, so a caller can tell a missing index.ini from one that has no
    // "Language" entry; both give an empty list.
    if (exists)
        *exists = found;
    if (!found)
        return {};
    const QString list = MemIniFile(file).readString("Language", "Language");
    if (list == QLatin1String("???"))
        return {};
    QStringList names;
    // "English; German;;" gives "English" and "German": blanks around a name are cut and empty
    // parts skipped.
    for (const QString& name : list.split(';')) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            names << trimmed;
    }
    return names;
}

QString LanguageDisplayName(const QString& langDir, const QString& baseName) {
    const QString file = AddTrailingSlash(langDir) + baseName + ".ini";
    if (!QFileInfo(file).isFile())
        return QStringLiteral("???");
    return MemIniFile(file).readString("Language", "Name");
}

bool LanguageFileUsable(const QString& path) {
    if (!QFileInfo(path).isFile())
        return false;
    // The file is opened again on every call, so a search costs one read for each existing
    // candidate it tries.
    const MemIniFile ini(path);
    return ini.loaded() && ini.sectionExists(QStringLiteral("frmMain"));
}

QString StartLanguageFileName(const QString& langDir, const QString& storedSelection,
                              const QStringList& listed, const QStringList& systemLanguages) {
    const QString dir = AddTrailingSlash(langDir);
    // The check for an empty name keeps a file called just ".ini" from being tried.
    auto exists = [&](const QString& name) {
        return !name.isEmpty() && LanguageFileUsable(dir + name + ".ini");
    };
    QString chosen = storedSelection;
    if (!chosen.isEmpty() && chosen != QLatin1String("???")) {
        // A stored code stands for its language's file.
        const int byCode = LanguageCodeIndex(chosen);
        // A code is replaced by the name at the same index; a text that is no code is tried as a
        // base name unchanged.
        if (chosen == QLatin1String(LanguageCodes[byCode]))
            chosen = QLatin1String(LanguageNames[byCode]);
        if (exists(chosen))
            return chosen + ".ini";
    }
    for (const QString& name : systemLanguages) {
        if (exists(name))
            return name + ".ini";
    }
    // This comes before the listed names, so index.ini's order matters only when the Simplified
    // Chinese file is unusable.
    if (exists(QStringLiteral("Chinese(Simplified)")))
        return QStringLiteral("Chinese(Simplified).ini");
    for (const QString& name : listed) {
        if (exists(name))
            return name + ".ini";
    }
    return QString();
}

bool StoreLanguageChoice(const QString& configDir, const QString& languageFileName, const QString& code) {
    bool ok = WriteSelectedLanguage(SettingFilePath(configDir), GetCleanFileTitle(languageFileName));
    if (!code.isEmpty()) {
        MemIniFile config(AddTrailingSlash(configDir) + "config.ini");
        // Only a config.ini that could not be loaded is given an encoding here; a loaded one is
        // left with its own.
        if (!config.loaded())
            config.setEncoding(MemIniFile::Encoding::Utf8);
        config.writeString("Install", "Language", code);
        // updateFile stands first in the condition so that it runs even when the first write
        // failed; the result still reports that failure.
        ok = config.updateFile() && ok;
    }
    return ok;
}

QString LanguageDir() {
    return ProgramDataDir() + "Lang/";
}

QStringList DefaultOutputNames(const QString& langDir) {
    QStringList names = {QStringLiteral("MyVideo"), QStringLiteral("MyAudio")};
    const QDir dir(langDir);
    for (const QString& file : dir.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        const MemIniFile ini(dir.filePath(file));
        for (const char* key : {"strDefaultName_Video", "strDefaultName_Audio"}) {
            const QString name =
                ini.readString(QStringLiteral("frmMain"), QLatin1String(key), QString()).trimmed();
            // An empty name must never enter the list: every text contains the empty string, so
            // IsDefaultOutputName would then accept any title.
            if (!name.isEmpty() && !names.contains(name))
                names << name;
        }
    }
    return names;
}

bool IsDefaultOutputName(const QString& name, const QStringList& names) {
    const QString title = name.trimmed();
    if (title.isEmpty())
        return true;
    // The match is a case-sensitive search within the title: "MyVideo(2)" counts as a default
    // name, "myvideo" does not match "MyVideo".
    return std::any_of(names.begin(), names.end(), [&](const QString& n) { return title.contains(n); });
}
