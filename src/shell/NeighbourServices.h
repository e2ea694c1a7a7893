#pragma once
// What the main window's life cycle uses of the later subsystems (engine bridge,
// project files, media library, clip editing, text, export, start page), at the
// least behaviour their callers here rely on. Each subsystem replaces its part when
// it lands; until then these keep the life cycle whole: nothing is lost, nothing is
// pretended.
#include "media/AudioRecorder.h"
#include "widgets/MessageTipFrm.h" // ShowMessageTip, ShowNoticeTip

#include <cstdint>

#include <QString>

class QWidget;

// Project files.
extern QString g_strDraftFile;   // current draft path, empty when none
extern QString g_strProjectFile; // current project path, empty when none
// The drafts folder of the configuration folder ("Draft/"), created when asked.
QString GetDraftDir(bool bCreate);
// Reads a drafts folder's "Info.ini" [Main] "DraftFile" and "ProjectFile"; each path
// that still exists is returned. True when either exists; false without "Info.ini".
bool ReadDraftRecord(const QString& draftDir, QString& draftFile, QString& projectFile);
// Loads a project onto the main window's tracks (its least form: MainFrm_Neighbours.cpp).
void LoadProject(const QString& strFile, bool bLoadDraftProject, bool bAddToRecently);

// The preview's virtual video and play status belong to the engine bridge (eb::EngineBridge:
// VirtualVideo, PlayStatus); nothing mirrors them here.

// Media library and recording: the recorder's flags (media/AudioRecorder.h) under the names the
// frame and the shortcuts use.
inline bool& g_bIsRecording = g_bRecording;
inline bool& g_bRecordPanelOpen = g_bRecordAudioIsShow;
// Writes one favourites file of the configuration folder's "Favorites" folder.
void SaveFavorites(const QString& fileName);
// The system's connected state: some interface other than loopback is up with an address.
bool IsNetworkConnected();

// Start page and tools.
extern bool g_bTextToVoiceRunning;

// Export dialog: its name and folder edits, filled from and saved to the settings file.
struct TExportDialogFields {
    QString edSaveName;
    QString edSaveDir;
};
extern TExportDialogFields g_ExportDialogFields;

// Usage tracking: the event goes to the log only.
void TrackTask(const QString& task, const QString& detail);
