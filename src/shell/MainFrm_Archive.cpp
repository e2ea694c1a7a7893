// File > pack the project: the open project and its local media into one ".7z".
#include "shell/MainFrm.h"

#include "core/DataPaths.h"
#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/ProductInfo.h"
#include "core/UIStructAndFunction.h"
#include "project/ArchiveProgressFrm.h"
#include "project/ProjectArchive.h"
#include "shell/ProjectStore.h"
#include "shell/ShellGlobals.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "widgets/FormSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

void TfrmMain::PackProject() {
    WriteLog(QStringLiteral("popFile_CompressProjectClick"));
    // 1-2: the remembered folder (or the desktop) and the first free suggested name.
    QString folder = g_strSaveCompressDir;
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = GetDesktopDir();
    const QString suggested = QDir(folder).filePath(pj::SuggestArchiveName(folder));

    // 3: the save dialog.
    QFileDialog dialog(
        this, FormText(QStringLiteral("frmCompressProject"), QStringLiteral("strSaveCompresstTitle")),
        suggested, QStringLiteral("7z File(*.7z)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("7z"));
    dialog.selectFile(suggested);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString chosen = dialog.selectedFiles().first();

    // 4: the progress window packs a snapshot of the project as it stands now.
    g_strSaveCompressDir = QFileInfo(chosen).absolutePath();
    const pj::ProjectSession session = projectSession();
    const pj::ProjectDocument doc = pj::TakeProjectSnapshot(g_ListItem, session);
    const pj::PathFolders folders = session.folders;

    TfrmCompressProject form(this, [doc, folders, &form](const QString& file) {
        return new pj::TThreadCompressProject(file, doc, folders, GetTempWorkDir(), &form);
    });
    g_strCompressFile = chosen;
    form.exec();
    g_strCompressFile.clear();
}
