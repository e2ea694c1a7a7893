/*
 * Decides what a project is called on screen and what its files are called on disk. Titles come
 * from the path, except for the sample project, whose title is looked up by language. Only the
 * rename changes the disk; the draft and Save as helpers return names and leave creating the file
 * to the caller.
 */
#include "project/ProjectNaming.h"

#include "core/PathNames.h"
#include "widgets/FormSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace pj {

bool IsSampleProject(const QString& projectFile) {
    const QFileInfo info(projectFile);
    // Both the file name and its folder must match exactly, so a "示例.pve" kept elsewhere is an
    // ordinary project.
    return info.fileName() == QStringLiteral("示例.pve") &&
           info.dir().dirName() == QLatin1String("Sample file");
}

QString SampleProjectName() {
    const QString name = FormText(QStringLiteral("frmStartGuide"), QStringLiteral("strSampleName"));
    return name.isEmpty() || name == QLatin1String("???") ? QStringLiteral("示例") : name;
}

QString ProjectTitle(const QString& projectFile) {
    return IsSampleProject(projectFile) ? SampleProjectName() : GetFileTitle(projectFile);
}

bool HasProjectExtension(const QString& fileName) {
    return fileName.endsWith(QLatin1String(".pve"), Qt::CaseInsensitive);
}

namespace {

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

} // namespace

int ChangeProjectName(QString& strProjectFile, const QString& newName) {
    if (strProjectFile.isEmpty() || !QFileInfo(strProjectFile).isFile())
        return kRenameNoProject;
    QString name = newName.trimmed();
    // A name differing only in letter case counts as unchanged: the file is not touched.
    if (GetCleanFileTitle(strProjectFile).compare(name, Qt::CaseInsensitive) == 0)
        return kRenameDone;
    if (HasProjectExtension(name))
        name = GetCleanFileTitle(name);
    if (!isPlainFileName(name))
        return kRenameRefused;
    const QString target = QFileInfo(strProjectFile).absolutePath() + u'/' + name + QStringLiteral(".pve");
    // QFile::rename would also fail on an existing target; asking first lets the caller tell a
    // taken name from a failed move.
    if (QFileInfo::exists(target))
        return kRenameExists;
    if (!QFile::rename(strProjectFile, target))
        return kRenameFailed;
    // The path is updated only after the move, so after any other result it still names the old
    // file.
    strProjectFile = target;
    return kRenameDone;
}

QString DraftFileName(const QString& draftDir, const QString& projectFile, const QDateTime& when) {
    const QString stamp = when.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    if (!projectFile.isEmpty() && QFileInfo(projectFile).isFile()) {
        const QString tail = u'_' + stamp + QStringLiteral(".pve");
        // The title may take the whole of a file name's room: it is shortened (by whole
        // characters) so that the draft's name stays within the system's limit.
        QString title = GetFileTitle(projectFile);
        // The limit counts encoded bytes, not characters. The tail takes 1 + 15 + 4 = 20, leaving
        // 235: in UTF-8, a title of 100 three-byte characters is cut to 78 (234 bytes).
        const qsizetype room = kFileNameMaxBytes - QFile::encodeName(tail).size();
        // A surrogate pair is removed as a unit, since half of one is no valid character.
        while (!title.isEmpty() && QFile::encodeName(title).size() > room)
            title.chop(title.size() >= 2 && title.back().isLowSurrogate() ? 2 : 1);
        return draftDir + title + tail;
    }
    return draftDir + stamp + QStringLiteral(".pve");
}

} // namespace pj

namespace pj {

QString SuggestSaveAsName(const QString& rememberedFolder, const QString& base) {
    if (!rememberedFolder.isEmpty())
        return MakeUniqueProjectName(rememberedFolder, base);
    return base + QStringLiteral("_1.pve");
}

QString WithProjectExtension(const QString& file) {
    // "trip.PVE" stays as it is, while "trip.mp4" becomes "trip.mp4.pve".
    return HasProjectExtension(file) ? file : file + QStringLiteral(".pve");
}

} // namespace pj
