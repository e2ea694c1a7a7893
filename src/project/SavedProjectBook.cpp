#include "project/SavedProjectBook.h"

#include "core/Log.h"
#include "project/CoverHistory.h"

#include <QDateTime>
#include <QDir>

namespace pj {

bool RecordProjectCover(const QString& configDir, const QString& project, const QImage& picture) {
    const QString list = CoverListFile(configDir);
    if (picture.isNull())
        return SetProjectCover(project, QString(), list);
    const QString dir = QDir::fromNativeSeparators(configDir) + QStringLiteral("ProjectConver/");
    QDir().mkpath(dir);
    const QString file = dir + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz")) +
                         QStringLiteral(".png");
    if (!picture.save(file, "PNG")) {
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

} // namespace pj
