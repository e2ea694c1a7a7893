#include "media/StarterMaterials.h"

#include "core/Log.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

int InstallStarterMaterials(const QString& starterRoot, const QString& cacheRoot) {
    const QDir starter(starterRoot);
    if (starterRoot.isEmpty() || cacheRoot.isEmpty() || !starter.exists())
        return -1;
    int copied = 0;
    // Plain files only: a link could name anything on the machine.
    QDirIterator it(starterRoot, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        if (QFileInfo(source).isSymLink())
            continue;
        const QString relative = starter.relativeFilePath(source);
        if (!relative.contains(QLatin1Char('/')))
            continue; // the generator's note at the top, not a material
        const QString target = cacheRoot + relative;
        if (QFileInfo::exists(target))
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (QFile::copy(source, target))
            ++copied;
        else
            WriteLog(QStringLiteral("starter material not copied: %1").arg(target));
    }
    return copied;
}
