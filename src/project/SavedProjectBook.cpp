/*
 * Does the follow-up work once a project file is written: lists the project, stores its cover and
 * removes the draft. RecordProjectSave is the outer step; it calls RecordSavedProject, which goes
 * on to the cover only after a successful listing. A failed listing or cover does not keep the
 * draft from being removed.
 */
#include "project/SavedProjectBook.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "project/CoverHistory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pj {

bool RecordProjectCover(const QString& configDir, const QString& project, const QImage& picture) {
    const QString list = CoverListFile(configDir);
    // An empty picture path records "no cover"; no picture file is written or deleted here.
    if (picture.isNull())
        return SetProjectCover(project, QString(), list);
    const QString dir = QDir::fromNativeSeparators(configDir) + QStringLiteral("ProjectConver/");
    QDir().mkpath(dir);
    // Named by the time of the save; a picture of that millisecond already there (another save of
    // the same moment) keeps its file, the new one takes the next free number.
    const QString stem = dir + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QString file = stem + QStringLiteral(".png");
    for (int n = 1; QFileInfo::exists(file); ++n)
        file = stem + QLatin1Char('_') + QString::number(n) + QStringLiteral(".png");
    // The picture is written before the list is changed, so a failed write leaves the list without
    // a path to a missing file.
    if (!WriteImageWhole(file, picture, "PNG")) {
        WriteLog(QStringLiteral("project cover not written: %1").arg(file));
        return false;
    }
    return SetProjectCover(project, file, list);
}

ListedIn RecordSavedProject(const QString& configDir, const QString& path, bool bListRecently,
                            const TimelineCover* cover) {
    const ListedIn where = ListOpenedProject(configDir, path, bListRecently);
    if (where == ListedIn::Nothing) {
        if (!path.isEmpty())
            WriteLog(QStringLiteral("Recent list not written"));
        return where;
    }
    if (cover && cover->hasMainRow)
        RecordProjectCover(configDir, path, cover->picture);
    return where;
}

ListedIn RecordProjectSave(const QString& path, const SavedProjectBookkeeping& book,
                           CurrentProjectFiles current) {
    // The members of current are references: though it is passed by value, this changes the
    // caller's variables.
    current.projectFile = path;
    const ListedIn where = RecordSavedProject(book.configDir, path, book.bListRecently, book.cover);
    if (!current.draftFile.isEmpty() && QFileInfo::exists(current.draftFile) &&
        !QFile::remove(current.draftFile))
        WriteLog(QStringLiteral("draft not removed: %1").arg(current.draftFile));
    // Cleared even when the removal failed, so the caller no longer holds the old draft as its
    // current one.
    current.draftFile.clear();
    if (!book.draftDir.isEmpty())
        DeleteFolder(book.draftDir);
    return where;
}

} // namespace pj
