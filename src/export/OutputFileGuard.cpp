#include "export/OutputFileGuard.h"

#include <QFile>

#include <sys/stat.h>

namespace ex {

namespace {

// lstat: a link under the name is itself what stood there.
bool identify(const QString& path, unsigned long long& device, unsigned long long& inode) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    device = st.st_dev;
    inode = st.st_ino;
    return true;
}

} // namespace

OutputFileGuard::OutputFileGuard(const QString& path) : m_path(path) {
    m_existed = identify(path, m_device, m_inode);
}

bool OutputFileGuard::removeIfThisRunsOwn() const {
    unsigned long long device = 0, inode = 0;
    if (!identify(m_path, device, inode))
        return false;
    if (m_existed && device == m_device && inode == m_inode)
        return false; // the user's own file, untouched by this run
    return QFile::remove(m_path);
}

} // namespace ex
