/*
 * Finds the data folder by trying candidates in a fixed order, where the folders beside the
 * executable count only if they exist.
 */
#include "core/DataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef VANTELO_BUILD_DATA_DIR
#define VANTELO_BUILD_DATA_DIR ""
#endif

namespace {
QString withSlash(const QString& dir) {
    return dir.endsWith('/') ? dir : dir + '/';
}
} // namespace

QString ProgramDataDir() {
    QString exeDir;
    if (QCoreApplication::instance())
        exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty() && QFileInfo(exeDir + "/data").isDir())
        return withSlash(exeDir + "/data");
    // Taken as given, without a check that the folder exists.
    const QByteArray env = qgetenv("VANTELO_DATA_DIR");
    if (!env.isEmpty())
        return withSlash(QString::fromUtf8(env));
    // Without an application object exeDir is empty, and both executable-relative candidates are
    // skipped.
    if (!exeDir.isEmpty() && QFileInfo(exeDir + "/../share/vantelo").isDir())
        return withSlash(QDir::cleanPath(exeDir + "/../share/vantelo"));
    return withSlash(QStringLiteral(VANTELO_BUILD_DATA_DIR));
}
