#pragma once
// What an export may remove when it fails or is cancelled. The engine puts its file under the
// chosen name only once it is whole, so a run that failed usually wrote nothing there, and a file
// of that name is one the user already had. The guard notes which file stood under the name
// before the run (device and inode); afterwards only a file this run put there is removed.
#include <QString>

namespace ex {

class OutputFileGuard {
public:
    explicit OutputFileGuard(const QString& path);
    // Removes the file under the name when this run put it there (none stood there before, or
    // another file than the one before). True when something was removed.
    bool removeIfThisRunsOwn() const;

private:
    QString m_path;
    bool m_existed = false;
    unsigned long long m_device = 0;
    unsigned long long m_inode = 0;
};

} // namespace ex
