#pragma once
// Globals of the main window shell, in one place. Code of our own takes what it
// needs as parameters; these exist for the program's callers.
#include <QString>
#include <cstdint>

using LongBool = int32_t; // 32-bit boolean: any non-zero value is true

// Set at window creation.
extern int32_t g_nTitleBarHeight; // 36 design pixels, scaled
extern int64_t g_nStartTick;      // ms tick at creation and at each return from the start page
extern int32_t g_nMinFormWidth;   // minimum window size
extern int32_t g_nMinFormHeight;
extern QString g_strUserLocaleLang;   // ISO 639 name of the user's locale ("zh", "en", ...)
extern bool g_bHasYaHeiFont;          // the interface font (or its substitute) is installed
extern const QString g_strUIFontName; // "微软雅黑": hint font, time edits, measured texts
extern LongBool g_bMakerCompany;      // the product file names the maker: decides the title

// Language (besides g_strLangFile and g_strLanguageCode of the foundation).
extern QString g_strUILangCode; // code of the current language, "zh-CN" until chosen

// Settings file [Common].
extern QString g_strSaveDir;         // folder for new projects and exports, ends in '/' after a read
extern QString g_strSaveCompressDir; // folder of the last packed project
extern bool g_bSaveLineCount;
extern int32_t g_nSettingsTextTrackCount;
extern int32_t g_nSettingsMusicTrackCount;
extern int32_t g_arrTimeLineColor[8]; // 0xBBGGRR, key order of the settings file
extern QString g_strDefaultVideoName; // "MyVideo" until the language file replaces it

// Texts of the language file that other subsystems use (the language's texts replace these).
extern QString g_strDefaultAudioName; // name of a new audio file
extern QString g_strAllMaterial;      // the "all" category of the material lists
extern QString g_strDefaultSubtitle;  // text of a new subtitle
extern QString g_strFavorites;        // the favourites category
extern QString g_strNoNameProject;    // the name shown for a project never saved

// Life cycle.
extern bool g_bProjectChanged; // changes not yet written
// Counts the edits of this run. A save runs on a worker while the user goes on editing: it clears
// g_bProjectChanged only when no edit came after its snapshot.
extern uint64_t g_nProjectEdits;
// An edit: the project has unsaved changes (g_bProjectChanged), and g_nProjectEdits counts it.
void MarkProjectChanged();
extern bool g_bUserActed;  // a main feature was used during this run
extern bool g_bDestroying; // the destroy stage has begun

// Milliseconds since an arbitrary start, like the system tick count.
int64_t GetTickCount();
