// A session's own runtime folder for a program a test starts. The program's single-instance
// socket lies in XDG_RUNTIME_DIR; without one, Qt falls back to a folder every run of the user
// shares, and runs started at the same moment handed their start over to one another's program
// (or told the developer's own editor of the tests' files).
#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace vetest {

// Makes folder with a session's mode (0700) and points env's XDG_RUNTIME_DIR at it; false when
// the folder cannot be made.
inline bool UseOwnRuntimeFolder(QProcessEnvironment& env, const QString& folder) {
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return false;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
    return true;
}

} // namespace vetest
