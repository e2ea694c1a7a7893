#pragma once
// The export command of the main window: the one entry other code calls to open the export dialog.
//
//   ex::ExportHost host{...};            // the main window's project fields and settings
//   ex::ShowExportDialog(host, 0, false); // whole project; 1 = the selected parts; true = subtitles
//
// The dialog is created on first use as a child of the owner and reused afterwards; it runs modally
// and returns when the user closes it (after an export, or without one).
#include "export/FormatParamModel.h"

#include <QString>
#include <QUrl>
#include <functional>

class QWidget;
class TfrmExport;

namespace ex {

struct ExportHost {
    QWidget* owner = nullptr;
    ProjectOutput project;
    QString* saveDir = nullptr; // the name and folder fields kept in the settings file
    QString* saveName = nullptr;
    QString defaultVideoName, defaultAudioName;
    std::function<void()> saveSettings;                                        // SaveConfigSetting
    std::function<void(int32_t w, int32_t h, float fps)> onProjectRatioAndFps; // SetProjectRatioAndFPS
    // The failure help of the progress window: the project archive command, and the
    // customer-service address (the product file's, else the built-in one).
    std::function<void()> archiveProject;
    std::function<QUrl()> customerServiceUrl;
};

// The dialog for the owner (created on first use).
TfrmExport* ExportDialog(const ExportHost& host);
// Shows the dialog modally; returns when it closes.
void ShowExportDialog(const ExportHost& host, int32_t nExportType, bool bSubtitles);

} // namespace ex
