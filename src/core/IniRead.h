#pragma once
// Reading INI and language files, and the two per-user flags.
#include <QString>

#include <functional>

// value <- default ("???" when none is given); then, when the file exists as given,
// or else as a name in the program's data folder, a non-empty value of the key
// replaces it. Returns the value as well.
QString ReadIniString(const QString& file, const QString& section, const QString& key, QString& value,
                      const QString& defaultValue = QStringLiteral("???"));

// A key of a file in the program's data folder, as the system's profile reader gives
// it (surrounding quotes removed, at most 259 characters, an empty value stays empty);
// "Installer_Strevo.exe" when the key or the file is missing.
QString ReadSetIni(const QString& fileName, const QString& section, const QString& key);

// True when the key, read as an integer (default 0), is 1.
bool IniFlagIsSet(const QString& file, const QString& section, const QString& key);
// When the key (default 0) is 0: writes 1 and answers true when that write succeeded; otherwise
// (the key set, or the file could not be written) false.
bool IniFlagFirstTime(const QString& file, const QString& section, const QString& key);

// Called with file, section and key of every ReadIniString look-up while set (the language
// data tests record which keys the windows really ask for). Set it from the main thread only.
using IniLookupRecorder =
    std::function<void(const QString& file, const QString& section, const QString& key)>;
void SetIniLookupRecorder(IniLookupRecorder recorder);
