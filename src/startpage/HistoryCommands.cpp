#include "startpage/HistoryCommands.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/NewFileWrite.h"
#include "core/PathNames.h"
#include "project/CoverHistory.h"
#include "project/ProjectNaming.h"
#include "project/RecentLists.h"
#include "widgets/FormSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace sp {

namespace {

enum class TPlaced { Written, Present, Failed };

// Puts one file of the sample where none stands. Whatever is there already (the user's edited
// sample, a picture or piece of music replaced, any file of that name) is kept as it is: the
// sample is never copied over anything nor removed. The copy goes through the checked writer of
// new files, so a full disk or a file size limit leaves no half file behind.
TPlaced placeIfMissing(const QString& from, const QString& to) {
    const QFileInfo existing(to);
    if (existing.exists() || existing.isSymLink())
        return TPlaced::Present;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        WriteLog(QStringLiteral("Sample file not read: %1").arg(from));
        return TPlaced::Failed;
    }
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) {
        WriteLog(QStringLiteral("Sample file not read: %1").arg(from));
        return TPlaced::Failed;
    }
    QString error;
    int systemError = 0;
    if (WriteNewFileAtomic(to, bytes, &error, &systemError))
        return TPlaced::Written;
    if (systemError == EEXIST)
        return TPlaced::Present; // made meanwhile by someone else: theirs stays
    WriteLog(QStringLiteral("Sample file not installed: %1: %2").arg(to, error));
    return TPlaced::Failed;
}

// The missing files of a folder tree; false when any of them could not be put in place.
bool placeMissingTree(const QString& from, const QString& to) {
    bool ok = QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir source(from);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = AddTrailingSlash(to) + source.relativeFilePath(file);
        ok = QDir().mkpath(QFileInfo(target).absolutePath()) && ok;
        ok = placeIfMissing(file, target) != TPlaced::Failed && ok;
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
    // Named in the language in use ("%s - Copy" in English, "%s-副本" in Chinese): the sample's
    // copy is "Sample - Copy" in an English interface.
    QString pattern = FormText(QStringLiteral("frmStartGuide"), QStringLiteral("strCopyName"));
    if (!pattern.contains(QLatin1String("%s")))
        pattern = QStringLiteral("%s-副本");
    const QString folder = QFileInfo(path).absolutePath() + u'/';
    QString b = pj::ProjectTitle(path);
    do
        b = QString(pattern).replace(QLatin1String("%s"), b);
    while (QFileInfo::exists(folder + b + QStringLiteral(".pve")));
    b = folder + b;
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
    // Only what is missing is installed: a first run after the settings were reset finds the
    // user's own sample, perhaps edited for hours, and leaves it as it is.
    if (placeIfMissing(sample, project) == TPlaced::Failed)
        return {};
    if (placeIfMissing(source + QStringLiteral("示例.png"), target + QStringLiteral("示例.png")) ==
        TPlaced::Failed)
        WriteLog(QStringLiteral("Sample cover not installed"));
    const QString media = source + QStringLiteral("素材/");
    if (QFileInfo(media).isDir() && !placeMissingTree(media, target + QStringLiteral("素材/")))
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
