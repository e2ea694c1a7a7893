#include "core/ChildProcesses.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

struct Child {
    pid_t pid;
    QString program;
};

struct Children {
    std::mutex mutex;
    std::vector<Child> list;
};

Children& children() {
    static Children* c = new Children;
    return *c;
}

// Collects the children that have ended, so their ids are never signalled after the
// system could have handed them to another process. Caller holds the mutex.
void reapEnded(std::vector<Child>& list) {
    std::erase_if(list, [](const Child& c) {
        int status = 0;
        const pid_t r = ::waitpid(c.pid, &status, WNOHANG);
        return r != 0; // ended (reaped now) or not ours any more
    });
}

QString programFileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The executable name of a process: its binary's name, or argv[0]'s when the link
// cannot be read (processes of other users).
QString processExeName(const QString& procDir) {
    QString exe = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    if (!exe.isEmpty())
        return programFileName(exe);
    QFile cmdline(procDir + QStringLiteral("/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray args = cmdline.read(4096);
    return programFileName(QFile::decodeName(args.left(args.indexOf('\0'))));
}

} // namespace

qint64 startChildProcess(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> args;
    args.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        WriteLog(QStringLiteral("startChildProcess: cannot start %1").arg(program));
        return -1;
    }
    Children& c = children();
    std::lock_guard<std::mutex> lock(c.mutex);
    reapEnded(c.list);
    c.list.push_back(Child{pid, program});
    return pid;
}

bool IsProcessRunning(const QString& exeName) {
    const QString name = programFileName(exeName);
    if (name.isEmpty())
        return false;
    {
        // Our own ended children are zombies until collected; collect them first.
        Children& c = children();
        std::lock_guard<std::mutex> lock(c.mutex);
        reapEnded(c.list);
    }
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (pid.isEmpty() || !pid.at(0).isDigit())
            continue;
        const QString procDir = QStringLiteral("/proc/") + pid;
        // Zombies have ended already.
        QFile stat(procDir + QStringLiteral("/stat"));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray s = stat.readAll();
            const qsizetype close = s.lastIndexOf(')');
            if (close >= 0 && close + 2 < s.size() && s.at(close + 2) == 'Z')
                continue;
        }
        if (processExeName(procDir).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool KillProcessByName(const QString& name) {
    if (name.isEmpty())
        return false;
    Children& c = children();
    std::lock_guard<std::mutex> lock(c.mutex);
    reapEnded(c.list);
    bool matched = false;
    bool result = false;
    for (auto it = c.list.begin(); it != c.list.end();) {
        if (it->program.compare(name, Qt::CaseInsensitive) != 0 &&
            programFileName(it->program).compare(name, Qt::CaseInsensitive) != 0) {
            ++it;
            continue;
        }
        // Still unreaped, so the id is still this child's.
        matched = true;
        result = ::kill(it->pid, SIGKILL) == 0;
        if (result) {
            int status = 0;
            ::waitpid(it->pid, &status, 0);
            it = c.list.erase(it);
        } else {
            ++it;
        }
    }
    return matched && result;
}
