/*
 * Finds or creates the owner's single export dialog, loads it with the caller's settings, runs it
 * modally and copies folder and name back through the host's pointers. Because the dialog outlives
 * each showing, its per-call fields are set again before exec().
 */
#include "export/ExportCommand.h"

#include "core/DataPaths.h"
#include "core/OutputGlobals.h"
#include "export/ExportFrm.h"
#include "export/FormatParamFrm.h"

#include <QLineEdit>

namespace ex {

TfrmExport* ExportDialog(const ExportHost& host) {
    if (!host.owner)
        return nullptr;
    // Only direct children count, so a dialog belonging to a nested widget is not reused.
    if (auto* existing = host.owner->findChild<TfrmExport*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    auto* frm = new TfrmExport(host.project, g_VideoParam, host.owner);
    frm->LoadFormat(ProgramDataDir() + QStringLiteral("pf"));
    return frm;
}

void ShowExportDialog(const ExportHost& host, int32_t nExportType, bool bSubtitles) {
    TfrmExport* frm = ExportDialog(host);
    if (!frm)
        return;
    frm->m_nExportType = nExportType;
    frm->m_SubtitleShow = bSubtitles;
    // An empty default leaves the reused dialog's earlier name in place.
    if (!host.defaultVideoName.isEmpty())
        frm->m_strDefaultVideoName = host.defaultVideoName;
    if (!host.defaultAudioName.isEmpty())
        frm->m_strDefaultAudioName = host.defaultAudioName;
    frm->formatParam()->model().onProjectRatioAndFps = host.onProjectRatioAndFps;
    if (host.saveDir)
        frm->edSaveDir->setText(*host.saveDir);
    // Each showing offers the default video name: the name kept from the last export may be
    // another project's (the export adds "_<n>" when a file of that name is in the folder).
    frm->edSaveName->setText(frm->m_strDefaultVideoName);
    frm->archiveProject = host.archiveProject;
    frm->customerServiceUrl = host.customerServiceUrl;
    // Captures host by value: the callback stays in the dialog after this function returns, so
    // saveDir's target must live as long.
    frm->onSaveDirChosen = [host](const QString& folder) {
        if (host.saveDir)
            *host.saveDir = folder;
        if (host.saveSettings)
            host.saveSettings();
    };
    frm->exec();
    // Runs however the dialog closed, so a folder typed without the chooser is kept too.
    if (host.saveDir)
        *host.saveDir = frm->edSaveDir->text();
    if (host.saveName)
        *host.saveName = frm->edSaveName->text();
    if (host.saveSettings)
        host.saveSettings();
}

} // namespace ex
