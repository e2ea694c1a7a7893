#pragma once
// A full disk without a full disk: while a FileSizeLimit lives, every write of this process past
// the given size of a file fails with EFBIG (RLIMIT_FSIZE), as writes fail on a disk with no room.
// SIGXFSZ, which would end the process at the first such write, is ignored meanwhile. The previous
// limit and signal handling come back when it goes. Other threads of the process meet the limit too.
#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_old);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &m_oldAction);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        sigaction(SIGXFSZ, &m_oldAction, nullptr);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool set() const { return m_set; }

private:
    rlimit m_old{};
    struct sigaction m_oldAction {};
    bool m_set = false;
};
