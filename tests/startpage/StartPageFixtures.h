#pragma once
// Project files and list files for the start page tests: small real projects written by the
// project writer's format (a JSON object with "TotalTime"), list files in each encoding.
#include "project/RecentLists.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace sptest {

// A project file whose whole length is totalTimeUs.
inline QString writeProject(const QString& path, qint64 totalTimeUs) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QByteArray("{\"Version\":3,\"TotalTime\":") + QByteArray::number(totalTimeUs) +
            ",\"AspectRatio\":0,\"TimeLine\":[]}");
    return path;
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}

inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The lines of a list file, oldest first.
inline QStringList lines(const QString& listFile) {
    return pj::ReadProjectList(listFile);
}

} // namespace sptest
