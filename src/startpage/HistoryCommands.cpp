#include "startpage/HistoryCommands.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/PathNames.h"
#include "project/CoverHistory.h"
#include "project/ProjectNaming.h"
#include "project/RecentLists.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace sp {

namespace {

// Copies a folder tree; existing files are replaced. False when any file failed.
bool copyTree(const QString& from, const QString& to) {
    bool ok = QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = AddTrailingSlash(to) + source.relativeFilePath(file);
        ok = QDir().mkpath(QFileInfo(target).absolutePath()) && ok;
        if (QFileInfo::exists(target))
            QFile::remove(target);
        ok = QFile::copy(file, target) && ok;
    }
    return ok;
}

} // namespace

TCommandResult RenameListedProject(const QString& listFile, const QString& coverList, const QString& path,
                                   const QString& newName, const QString& cover) {
    QString moved = path;
    switch (pj::ChangeProjectName(moved, newName)) {
    case pj::kRenameDone:
        break;
    case pj::kRenameExists:
        return {TOutcome::Exists, path};
    case pj::kRenameRefused:
        return {TOutcome::Refused, path};
    case pj::kRenameNoProject:
        return {TOutcome::Missing, path};
    default:
        return {TOutcome::Failed, path};
    }
    if (moved == path)
        return {TOutcome::Done, path};
    if (!pj::RenameInProjectList(listFile, path, moved))
        return {TOutcome::ListFailed, moved};
    pj::SetProjectCover(moved, cover, coverList);
    return {TOutcome::Done, moved};
}

QString CopyTargetPath(const QString& path) {
    const QString base = QFileInfo(path).absolutePath() + u'/' + GetFileTitle(path);
    QString b = base + QStringLiteral("-副本");
    while (QFileInfo::exists(b + QStringLiteral(".pve")))
        b += QStringLiteral("-副本");
    return b + QStringLiteral(".pve");
}

TCommandResult CopyListedProject(const QString& listFile, const QString& coverList, const QString& path) {
    if (!QFileInfo(path).isFile())
        return {TOutcome::Missing, path};
    const QString target = CopyTargetPath(path);
    if (!QFile::copy(path, target)) {
        WriteLog(QStringLiteral("Project copy failed: %1").arg(target));
        return {TOutcome::Failed, path};
    }
    if (!pj::AddToProjectList(listFile, target))
        return {TOutcome::ListFailed, target};
    pj::SetProjectCover(target, pj::GetProjectCover(path, coverList), coverList);
    return {TOutcome::Done, target};
}

TCommandResult TrashListedProject(const QString& listFile, const QString& path) {
    if (!QFileInfo(path).isFile())
        return {ForgetListedProject(listFile, path) ? TOutcome::Missing : TOutcome::ListFailed, path};
    if (!QFile::moveToTrash(path)) {
        WriteLog(QStringLiteral("Project not moved to the trash: %1").arg(path));
        return {TOutcome::Failed, path};
    }
    return {ForgetListedProject(listFile, path) ? TOutcome::Done : TOutcome::ListFailed, path};
}

bool ForgetListedProject(const QString& listFile, const QString& path) {
    return pj::RemoveFromProjectList(listFile, path);
}

bool ClearProjectList(const QString& listFile) {
    return !QFileInfo::exists(listFile) || QFile::remove(listFile);
}

QString InstallSampleProject(const QString& sampleDir, const QString& saveDir, const QString& recentList) {
    const QString source = AddTrailingSlash(sampleDir);
    const QString sample = source + QStringLiteral("示例.pve");
    if (saveDir.isEmpty() || !QFileInfo(sample).isFile())
        return {};
    const QString target = AddTrailingSlash(saveDir) + QStringLiteral("Sample file/");
    const QString project = target + QStringLiteral("示例.pve");
    if (!QDir().mkpath(target))
        return {};
    if (QFileInfo::exists(project))
        QFile::remove(project);
    if (!QFile::copy(sample, project))
        return {};
    QFile::copy(source + QStringLiteral("示例.png"), target + QStringLiteral("示例.png"));
    const QString media = source + QStringLiteral("素材/");
    if (QFileInfo(media).isDir() && !copyTree(media, target + QStringLiteral("素材/")))
        WriteLog(QStringLiteral("Sample media not copied in full"));
    pj::AddToProjectList(recentList, project);
    return project;
}

TSaveFolderCheck CheckSaveFolder(const QString& folder) {
    if (folder.trimmed().isEmpty())
        return TSaveFolderCheck::Empty;
    if (!QDir().mkpath(folder))
        return TSaveFolderCheck::NotCreatable;
    return IsFolderWritable(folder) ? TSaveFolderCheck::Ok : TSaveFolderCheck::NotWritable;
}

} // namespace sp
