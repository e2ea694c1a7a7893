#pragma once
// Folder permissions as a user meets them, also where the tests run as root (CI does): root
// writes into a read-only folder anyway, so there the case runs in a forked child that has dropped
// to the unprivileged user "nobody". The folder the case works in is handed to that user first.
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vetest {

// Runs body, as this user when it is not root, else in a forked child as "nobody" after folder
// and everything in it were given to that user. True when body returned true; false when it
// returned false, the child could not drop root or did not end normally. The child makes no
// thread and shares nothing back but its exit status: body reports what failed on stderr.
inline bool RunWithoutRoot(const QString& folder, const std::function<bool()>& body) {
    if (::geteuid() != 0)
        return body();
    // Looked up before the fork: the child of a process with threads calls nothing that may
    // wait for a lock another thread held at the fork.
    const struct passwd* nobody = ::getpwnam("nobody");
    if (!nobody) {
        std::fprintf(stderr, "no user \"nobody\" to drop to\n");
        return false;
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const auto give = [&](const QString& path) {
        return ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
    };
    bool given = give(folder);
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        given = give(it.next()) && given;
    if (!given) {
        std::fprintf(stderr, "%s could not be given to \"nobody\"\n", qPrintable(folder));
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 || ::geteuid() == 0)
            ::_exit(3);
        const bool passed = body();
        std::fflush(nullptr);
        ::_exit(passed ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        std::fprintf(stderr, "the child could not drop to \"nobody\"\n");
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace vetest
