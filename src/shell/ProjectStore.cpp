#include "shell/ProjectStore.h"

#include "core/FolderUtils.h"

#include "core/DialogFolders.h"
#include "core/WriteTempNames.h"
#include "export/ExportLeftovers.h"
#include "project/ProjectArchive.h"
#include "project/RecentLists.h"
#include "shell/NeighbourServices.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "timeline/ImageVideo.h"
#include "timeline/TrackRows.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool RowsHoldItems(const QList<PTimeLineItem>* rows) {
    if (!rows)
        return false;
    for (const TTimeLineItem* row : *rows)
        if (row->lstItem && !row->lstItem->isEmpty())
            return true;
    return false;
}

int64_t RowsEnd(const QList<PTimeLineItem>* rows) {
    int64_t end = 0;
    if (rows)
        for (const TTimeLineItem* row : *rows)
            if (row->lstItem)
                for (const TImageVideo* item : *row->lstItem)
                    end = std::max(end, item->VideoItemInfo().nEndTimeLine);
    return end;
}

QString DatedProjectPath(const QString& folder, const QDateTime& when) {
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = dir + stamp + QStringLiteral(".pve");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir + stamp + QStringLiteral("_%1.pve").arg(n);
    return path;
}

QStringList ReadRecentList(const QString& recentFile) {
    return pj::ReadProjectList(recentFile);
}

bool AddToRecentList(const QString& recentFile, const QString& path) {
    return pj::AddToProjectList(recentFile, path);
}

QString ProjectDialogFolder() {
    const QString projectFolder =
        g_strProjectFile.isEmpty() ? QString() : QFileInfo(g_strProjectFile).absolutePath();
    return DialogStartFolder({LastDialogFolder(QStringLiteral("project")), projectFolder, g_strSaveDir});
}

QString ProjectSaveFolder() {
    return g_strSaveDir.isEmpty() ? GetDefaultSaveDir() : g_strSaveDir;
}

QString SaveAsDialogFolder() {
    // An untitled project would go to the save folder, and the information panel names that
    // folder: the dialog opens there too. A saved project is saved again beside itself.
    if (!g_strProjectFile.isEmpty())
        return DialogStartFolder({QFileInfo(g_strProjectFile).absolutePath(), ProjectSaveFolder()});
    const QString folder = ProjectSaveFolder();
    QDir().mkpath(folder); // made now rather than by the first save into it
    return DialogStartFolder({folder});
}

QStringList ProjectListFolders(const QString& configDir) {
    QStringList folders;
    if (configDir.isEmpty())
        return folders;
    const QStringList listed = pj::ReadProjectList(pj::RecentListFile(configDir)) +
                               pj::ReadProjectList(pj::DraftListFile(configDir));
    for (const QString& project : listed) {
        const QString folder = QFileInfo(project).absolutePath();
        if (!project.isEmpty() && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

void RemoveStaleSaveTemps(const QString& configDir, const QString& saveDir) {
    // Only names with the program's own mark go (core/WriteTempNames.h): a user's "x.pve.backup"
    // or "Setting_UTF8.ini.before" beside ours is never touched.
    // The configuration folder and every folder below it (favourites, catalogue caches, drafts).
    RemoveStaleWriteTemps(configDir);
    if (!configDir.isEmpty()) {
        QDirIterator sub(configDir, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
        while (sub.hasNext()) {
            const QString folder = sub.next();
            if (!QFileInfo(folder).isSymLink())
                RemoveStaleWriteTemps(folder);
        }
    }
    // Projects are saved in the save folder and beside the projects the user opened from
    // elsewhere; exports go to the export folder, the save folder (its default) or anywhere the
    // user chose, often beside a project.
    const QStringList projectFolders = QStringList{saveDir} + ProjectListFolders(configDir);
    for (const QString& folder : projectFolders)
        RemoveStaleWriteTemps(folder);
    // Exports killed or crashed midway.
    ex::RemoveStaleExportFiles(QStringList{g_ExportDialogFields.edSaveDir} + projectFolders);
    // Packings killed midway: their work folders and the partial archives beside their targets.
    pj::RemoveStaleArchiveWork(QDir::tempPath());
    // Then the work folders of runs that ended without removing theirs.
    RemoveUnheldWorkFolders(QDir::tempPath());
}
