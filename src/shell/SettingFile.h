#pragma once
// The user's lasting choices in "Setting_UTF8.ini" of the configuration folder.
// Every reader loads the whole file and every writer writes the whole file back,
// so keys of other owners (the start page, the tools, the language switch) survive.
// Writers load the file at the moment they write, never from an older copy.
#include <QString>

// [Common] as the main window reads and writes it. The project save folder ("SaveDir") and the
// export folder ("ExportSaveDir") are two choices: picking where videos go never moves where
// projects go. The save folder belongs to the save-folder window, which writes it the moment
// the user picks one; the main window only reads it, so a copy read at start never overwrites
// a later choice.
struct TCommonSettings {
    QString strExportSaveName;  // export dialog name edit
    QString strExportSaveDir;   // export dialog folder edit
    QString strSaveDir;         // folder for new and untitled projects (read only)
    QString strSaveCompressDir; // folder of the last packed project
    bool bSaveLineCount = false;
    int nTextTrackCount = 1;
    int nMusicTrackCount = 1;
    int arrTimeLineColor[8] = {986378, 986378, 986378, 986378, 986378, 986378, 986378, 986378};
    bool bClickNewCorner = false;
};

inline constexpr int kTimeLineColorCount = 8;
// The colour keys, in the order of TCommonSettings::arrTimeLineColor.
extern const char* const kTimeLineColorKeys[kTimeLineColorCount];

// The file in a configuration folder (given with its trailing '/').
QString SettingFilePath(const QString& configDir);

// The desktop folder + "Vantelo/": where projects and exports go when no folder was chosen.
QString GetDefaultSaveDir();

// Reads [Common] over settings. Returns false and changes nothing when the file is
// missing. A missing key gives: the name defaultVideoName, the save folder defaultSaveDir
// (with its trailing '/'), the export folder the stored save folder (where exports went
// while the two were one setting) or else defaultSaveDir; numbers that do not parse give
// their defaults.
bool ReadCommonSettings(const QString& path, TCommonSettings& settings, const QString& defaultVideoName,
                        const QString& defaultSaveDir);

// Writes the [Common] keys of the main window into the file (created when missing),
// keeping every other key. nTextTrackCount, nMusicTrackCount and the save folder are not
// written. False when the file could not be written.
bool WriteCommonSettings(const QString& path, const TCommonSettings& settings);

// [Language] "Selected": the base name of the chosen language file; empty when missing.
QString ReadSelectedLanguage(const QString& path);
bool WriteSelectedLanguage(const QString& path, const QString& baseName);

// "25,3,24,2,9,1,10,6,0,4,26": the fixed order of the track types.
QString TimeLineSequenceText();
