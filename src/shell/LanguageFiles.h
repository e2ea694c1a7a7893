#pragma once
// Language files: "Lang/index.ini" lists the languages, "Lang/<name>.ini" holds one
// language's texts, one section per window. These are the rules apart from the
// window: which language the program starts in, the codes handed to outside
// services, and where a choice is stored.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Language number of a stored selection ("[Language] Selected"): a code of the table,
// else a language base name of the table, else 2 (English); missing ("???" or empty)
// means 0 (Chinese, Simplified).
int StartupLanguageIndex(const QString& storedSelection);

// The code outside services get for a language number: the table's code, except "en"
// for English.
QByteArray ServiceLanguageCode(int index);

// The program's languages that the system's locale names, in its order of preference, as base
// names of the language table ("English", "Chinese(Traditional)"): uiLanguages are BCP 47 tags
// as QLocale::uiLanguages gives them (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG). Tags of other
// languages, and the C or POSIX locale, name none.
QStringList SystemLanguageNames(const QStringList& uiLanguages);
// The same for the system's locale as it is now.
QStringList SystemLanguageNames();

// The start-up code: reads [Language] "Selected" of settingFile (UTF-8) and answers
// ServiceLanguageCode of its number; g_strUILangCode becomes the table's code. Without a stored
// choice the language is the one the window starts in (StartLanguageFileName with the system's
// languages and the files of langDir).
QByteArray GetStartupLanguageCode(const QString& settingFile, const QString& langDir,
                                  const QStringList& systemLanguages);
// The same for the settings file of the default configuration folder, the program's language
// folder and the system's locale.
QByteArray GetStartupLanguageCode();

// The "Language" list of langDir's index.ini, in order, empty names dropped. exists
// tells whether index.ini was found.
QStringList ReadLanguageIndex(const QString& langDir, bool* exists = nullptr);

// The display name ([Language] "Name") of langDir/<baseName>.ini; "???" when missing.
QString LanguageDisplayName(const QString& langDir, const QString& baseName);

// True when the language file can serve the main window: it reads as an INI file with
// the main window's section. A file that is not (damaged, or something else) is passed
// over for the next language instead of showing "???" everywhere.
bool LanguageFileUsable(const QString& path);

// The language file name ("<name>.ini") the main window starts with: the stored choice
// (a base name or a code) when its file is usable in langDir, else the first of the system's
// languages (SystemLanguageNames) whose file is usable, else "Chinese(Simplified).ini" when
// usable, else the first of the listed names whose file is usable; empty when none. listed may be
// empty (no index.ini): the stored choice is honoured all the same. There is no installer to ask
// the user: until a language is picked in the menu, a first start follows the system.
QString StartLanguageFileName(const QString& langDir, const QString& storedSelection,
                              const QStringList& listed, const QStringList& systemLanguages = {});

// The language file the window would start in now (the stored choice, else the system's
// language), as a path; empty when no usable file ships. For runs without a window that speak to
// the user in the window's words.
QString StartLanguageFilePath();

// Stores a language choice in the user's configuration folder: "Setting_UTF8.ini"
// [Language] "Selected" <- the file's clean title and, when code is not empty,
// "config.ini" [Install] "Language" <- code. False when a file could not be written.
bool StoreLanguageChoice(const QString& configDir, const QString& languageFileName, const QString& code);

// The language folder of the program ("<data>/Lang/").
QString LanguageDir();

// The default output names of every language file in langDir ([frmMain] "strDefaultName_Video"
// and "strDefaultName_Audio") and the built-in "MyVideo" and "MyAudio".
QStringList DefaultOutputNames(const QString& langDir);
// True when name is empty or holds one of names: a name the program made, not the user.
bool IsDefaultOutputName(const QString& name, const QStringList& names);
