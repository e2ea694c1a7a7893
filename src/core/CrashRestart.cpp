#include "core/CrashRestart.h"

#include <QFile>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kMaxPath = 4096;
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Prepared outside the handler; the handler only reads them.
char g_program[kMaxPath];
char g_record[kMaxPath];
char g_draftArg[kMaxPath];
char g_projectArg[kMaxPath];
std::atomic<bool> g_enabled{false};
std::atomic<int> g_inHandler{0};

void copyUtf8(char* dst, const QString& src) {
    const QByteArray utf8 = src.toUtf8();
    const size_t n = std::min(static_cast<size_t>(utf8.size()), kMaxPath - 1);
    std::memcpy(dst, utf8.constData(), n);
    dst[n] = 0;
}

// Formats an unsigned number into buf without the C library (not signal-safe).
size_t formatNumber(char* buf, uint64_t value) {
    char tmp[24];
    size_t n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < sizeof tmp);
    for (size_t i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    return n;
}

void writeRecord(int sig) {
    if (!g_record[0])
        return;
    const int fd = ::open(g_record, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    char line[64];
    size_t n = formatNumber(line, static_cast<uint64_t>(::time(nullptr)));
    line[n++] = ' ';
    n += formatNumber(line + n, static_cast<uint64_t>(sig));
    line[n++] = '\n';
    [[maybe_unused]] ssize_t w = ::write(fd, line, n);
    ::close(fd);
}

void onFatalSignal(int sig) {
    if (g_inHandler.fetch_add(1) == 0) {
        writeRecord(sig);
        if (g_enabled.load() && g_program[0]) {
            // The handled signal is blocked now and a new image inherits the mask: unblock all.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            char quotedRestart[] = "/restartbycrash";
            char* argv[] = {g_program, quotedRestart, g_draftArg, g_projectArg, nullptr};
            ::execv(g_program, argv);
        }
    }
    // No restart (or it failed): die with the original signal.
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

QString RestartParameterText(const QString& draftFile, const QString& projectFile) {
    return QStringLiteral("/restartbycrash \"%1\" \"%2\"").arg(draftFile, projectFile);
}

QStringList RestartArguments(const QString& draftFile, const QString& projectFile) {
    return {QStringLiteral("/restartbycrash"), draftFile, projectFile};
}

void InstallCrashHandlers(const QString& programFile, const QString& recordFile) {
    copyUtf8(g_program, programFile);
    copyUtf8(g_record, recordFile);
    static std::vector<char> altStack(std::max<size_t>(SIGSTKSZ, 64 * 1024));
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = onFatalSignal;
    sa.sa_flags = SA_ONSTACK | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals)
        sigaction(sig, &sa, nullptr);
    g_enabled = true;
}

void UpdateCrashRestartPaths(const QString& draftFile, const QString& projectFile) {
    // Arguments go to execv as they are, so no quoting is needed inside the vector.
    copyUtf8(g_draftArg, draftFile);
    copyUtf8(g_projectArg, projectFile);
}

void SetCrashRestartEnabled(bool enabled) {
    g_enabled = enabled;
}

QList<int64_t> ReadCrashTimes(const QString& recordFile) {
    QList<int64_t> times;
    QFile f(recordFile);
    if (!f.open(QIODevice::ReadOnly))
        return times;
    while (!f.atEnd()) {
        const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
        bool ok = false;
        const qint64 t = parts.value(0).toLongLong(&ok);
        if (ok)
            times.append(t);
    }
    return times;
}
