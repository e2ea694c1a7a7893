// The main window's [Common] section of the settings file.
#include "shell/MainFrm.h"

#include "core/FolderUtils.h"
#include "shell/NeighbourServices.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"

#include <QLabel>

void TfrmMain::GetConfigSetting() {
    TCommonSettings s;
    s.strExportSaveName = g_ExportDialogFields.edSaveName;
    s.strExportSaveDir = g_ExportDialogFields.edSaveDir;
    s.strSaveDir = g_strSaveDir;
    s.strSaveCompressDir = g_strSaveCompressDir;
    s.bSaveLineCount = g_bSaveLineCount;
    s.nTextTrackCount = g_nSettingsTextTrackCount;
    s.nMusicTrackCount = g_nSettingsMusicTrackCount;
    std::copy(std::begin(g_arrTimeLineColor), std::end(g_arrTimeLineColor), s.arrTimeLineColor);
    if (!ReadCommonSettings(SettingFilePath(GetConfigDir()), s, g_strDefaultVideoName, GetDefaultSaveDir()))
        return; // first run: everything keeps its current value
    g_ExportDialogFields.edSaveName = s.strExportSaveName;
    g_ExportDialogFields.edSaveDir = s.strExportSaveDir;
    g_nSettingsTextTrackCount = s.nTextTrackCount;
    g_nSettingsMusicTrackCount = s.nMusicTrackCount;
    g_bSaveLineCount = s.bSaveLineCount;
    g_strSaveCompressDir = s.strSaveCompressDir;
    g_strSaveDir = s.strSaveDir;
    std::copy(std::begin(s.arrTimeLineColor), std::end(s.arrTimeLineColor), g_arrTimeLineColor);
    // A default name stored by a run in another language reads in this one.
    followLanguageInExportName();
}

void TfrmMain::SaveConfigSetting() {
    TCommonSettings s;
    s.strExportSaveName = g_ExportDialogFields.edSaveName;
    s.strExportSaveDir = g_ExportDialogFields.edSaveDir;
    s.strSaveCompressDir = g_strSaveCompressDir;
    s.bSaveLineCount = g_bSaveLineCount;
    std::copy(std::begin(g_arrTimeLineColor), std::end(g_arrTimeLineColor), s.arrTimeLineColor);
    s.bClickNewCorner = !imgNewCorner || imgNewCorner->isHidden();
    // The save folder is not written here: the save-folder window stores the user's pick at once.
    WriteCommonSettings(SettingFilePath(GetConfigDir()), s);
}
