#include "videoengine/encode/OutputTemp.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ve {

namespace {

constexpr char kSuffix[] = ".partial";
constexpr int kSuffixLength = sizeof(kSuffix) - 1;

// "<something>.XXXXXX.partial" with six letters or digits.
bool isTempName(const std::string& name) {
    const size_t n = name.size();
    if (n < size_t(kSuffixLength) + 8 || name.compare(n - kSuffixLength, kSuffixLength, kSuffix) != 0)
        return false;
    const size_t dot = n - kSuffixLength - 7;
    if (name[dot] != '.')
        return false;
    for (size_t i = dot + 1; i < dot + 7; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return dot > 0;
}

} // namespace

OutputTemp::~OutputTemp() {
    discard();
}

bool OutputTemp::create(const std::string& target) {
    discard();
    m_target = target;
    std::vector<char> name(target.begin(), target.end());
    const std::string tail = std::string(".XXXXXX") + kSuffix;
    name.insert(name.end(), tail.begin(), tail.end());
    name.push_back('\0');
    const int fd = ::mkostemps(name.data(), kSuffixLength, O_CLOEXEC);
    if (fd < 0) {
        m_error = std::strerror(errno);
        return false;
    }
    m_path = name.data();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = std::strerror(errno);
        ::close(fd);
        ::unlink(m_path.c_str());
        m_path.clear();
        return false;
    }
    m_fd = fd;
    return true;
}

bool OutputTemp::commit() {
    if (m_path.empty())
        return false;
    if (::rename(m_path.c_str(), m_target.c_str()) != 0) {
        m_error = std::strerror(errno);
        discard();
        return false;
    }
    m_path.clear();
    ::close(m_fd);
    m_fd = -1;
    return true;
}

void OutputTemp::discard() {
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

int removeStaleOutputTemps(const std::string& folder) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return 0;
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    int removed = 0;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!isTempName(name))
            continue;
        const std::string path = base + name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid())
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A running export holds its file: only one no process holds goes.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

} // namespace ve
