#include "videoengine/encode/OutputTemp.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ve {

namespace {

// ".<first bytes of the target's name>.vtmp-XXXXXX.partial": hidden, with the program's own mark
// (the one core/WriteTempNames.h gives the program's other temporary files) and short whatever
// the target's length, so that a name of 255 bytes still gets one within the system's limit.
constexpr char kMark[] = ".vtmp-";
constexpr size_t kMarkLength = sizeof(kMark) - 1;
constexpr char kSuffix[] = ".partial";
constexpr size_t kSuffixLength = sizeof(kSuffix) - 1;
constexpr size_t kRandomLength = 6;
constexpr size_t kKeptBytes = 40;

bool isRandomChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool isTempName(const std::string& name) {
    const size_t n = name.size();
    const size_t tail = kMarkLength + kRandomLength + kSuffixLength;
    if (n < tail + 1 || n > tail + 1 + kKeptBytes || name[0] != '.' ||
        name.compare(n - kSuffixLength, kSuffixLength, kSuffix) != 0)
        return false;
    const size_t mark = n - tail;
    if (name.compare(mark, kMarkLength, kMark) != 0)
        return false;
    for (size_t i = mark + kMarkLength; i < n - kSuffixLength; ++i)
        if (!isRandomChar(name[i]))
            return false;
    return true;
}

// The first bytes of name, at most kKeptBytes, cut before a UTF-8 continuation byte.
std::string keptStart(const std::string& name) {
    if (name.size() <= kKeptBytes)
        return name;
    size_t end = kKeptBytes;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

std::string randomPart() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mutex lock;
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, int(sizeof(letters)) - 2);
    std::lock_guard<std::mutex> guard(lock);
    std::string out(kRandomLength, 'A');
    for (char& c : out)
        c = letters[pick(engine)];
    return out;
}

} // namespace

OutputTemp::~OutputTemp() {
    discard();
}

bool OutputTemp::create(const std::string& target) {
    discard();
    m_target = target;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.size() > NAME_MAX) {
        // Said before the work, not when the finished file is to take the name.
        m_errorNumber = ENAMETOOLONG;
        m_error = std::strerror(m_errorNumber);
        return false;
    }
    int fd = -1;
    std::string path;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        path = folder + '.' + keptStart(name) + kMark + randomPart() + kSuffix;
        // 0666 less the umask, as any new file: the finished export is the user's to share.
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        m_errorNumber = errno;
        m_error = std::strerror(m_errorNumber);
        return false;
    }
    m_path = path;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_errorNumber = errno;
        m_error = std::strerror(m_errorNumber);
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
        m_errorNumber = errno;
        m_error = std::strerror(m_errorNumber);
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
