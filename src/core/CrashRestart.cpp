/*
 * Restarts the program after a fatal signal, working from file-level buffers that are filled
 * beforehand. InstallCrashHandlers loads them and the earlier crash times before it registers the
 * signals, and UpdateCrashRestartPaths refreshes the two path arguments later. On a crash the
 * handler appends to the record, then replaces the process through execv unless restarts are off
 * or a crash loop is found; a loop leaves the stop notice instead. The new process recovers its
 * paths with CrashRestartPathsFromArguments, and TakeCrashLoopNotice consumes the notice.
 */
#include "core/CrashRestart.h"

#include "core/WholeFileWriter.h"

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
char g_stopNotice[kMaxPath];
char g_draftArg[kMaxPath];
char g_projectArg[kMaxPath];
// The latest earlier crashes, epoch seconds (0: none).
int64_t g_recentCrashes[kCrashLoopCount];
std::atomic<bool> g_enabled{false};
// Counts handler entries and is never reset: a second fault inside the handler finds it above 0
// and goes straight to the default action.
std::atomic<int> g_inHandler{0};
QString g_recordFile;

// Lines of the crash record kept at start-up.
constexpr int kRecordLinesKept = 20;

QString stopNoticeFile(const QString& recordFile) {
    return recordFile + QStringLiteral(".stopped");
}

// The array holds only times read at install, so the present crash is not counted. With earlier
// crashes at 1000 and 1030, a crash at 1050 finds both recent and stops; at 1060 the first is
// exactly 60 seconds old, one is left, and the restart goes ahead.
bool crashLoop(int64_t now) {
    int recent = 0;
    for (int64_t t : g_recentCrashes)
        if (t > 0 && now - t < kCrashLoopSeconds)
            ++recent;
    return recent >= kCrashLoopCount;
}

void writeStopNotice() {
    if (!g_stopNotice[0])
        return;
    const int fd = ::open(g_stopNotice, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] ssize_t w = ::write(fd, "1\n", 2);
    ::close(fd);
}

// dst must hold kMaxPath bytes. Longer text is cut to 4095 bytes so the terminator fits, and an
// empty string leaves an empty buffer, which the handler's functions treat as not set.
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
    // The loop body runs at least once, so 0 still yields one digit.
    do {
        tmp[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value && n < sizeof tmp);
    // Digits were gathered lowest first: 405 sits in tmp as 5, 0, 4 and is copied back reversed.
    // No terminator is written; callers go by the returned length.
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
    // Two numbers of at most 20 digits, a space and a newline need 42 bytes at most.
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
        const bool loop = crashLoop(static_cast<int64_t>(::time(nullptr)));
        if (loop && g_enabled.load())
            writeStopNotice();
        if (g_enabled.load() && g_program[0] && !loop) {
            // The handled signal is blocked now and a new image inherits the mask: unblock all.
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            char quotedRestart[] = "/restartbycrash";
            // The order must match RestartArguments, since the new process reads the paths by
            // position. execv returns only on failure, and control then falls through to the
            // default action.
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
    copyUtf8(g_stopNotice, recordFile.isEmpty() ? QString() : stopNoticeFile(recordFile));
    g_recordFile = recordFile;
    const QList<int64_t> times = ReadCrashTimes(recordFile);
    // Stored newest first: of times 100, 200 and 300 the array takes 300 and 200. Unused slots
    // become 0, which crashLoop skips.
    for (int i = 0; i < kCrashLoopCount; ++i)
        g_recentCrashes[i] = i < times.size() ? times.at(times.size() - 1 - i) : 0;
    QFile record(recordFile);
    if (times.size() > kRecordLinesKept && record.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = record.readAll().split('\n');
        record.close();
        QByteArray kept;
        int count = 0;
        // Walks back from the end and prepends, so the newest lines are kept in their old order.
        // Blank pieces, such as the one split leaves after the final newline, do not count towards
        // the limit.
        for (qsizetype i = lines.size() - 1; i >= 0 && count < kRecordLinesKept; --i) {
            if (lines.at(i).trimmed().isEmpty())
                continue;
            kept.prepend(lines.at(i) + '\n');
            ++count;
        }
        WriteFileWhole(recordFile, kept); // the record stays as it was when it cannot be cut
    }
    // Static, because the kernel keeps using this memory as the signal stack after the function
    // returns.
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
    // Set last, and it overrides an earlier SetCrashRestartEnabled(false), so switching restarts
    // off must come after the install.
    g_enabled = true;
}

QString CrashRecordFile() {
    return g_recordFile;
}

// Only the existence of the notice counts; its content is not read.
bool TakeCrashLoopNotice(const QString& recordFile) {
    if (recordFile.isEmpty())
        return false;
    const QString notice = stopNoticeFile(recordFile);
    if (!QFile::exists(notice))
        return false;
    QFile::remove(notice);
    return true;
}

// The flag is matched without regard to case. Missing paths come back empty, and on false both
// outputs keep their values.
bool CrashRestartPathsFromArguments(const QStringList& arguments, QString& draftFile, QString& projectFile) {
    if (arguments.value(0).toLower() != QLatin1String("/restartbycrash"))
        return false;
    draftFile = arguments.value(1);
    projectFile = arguments.value(2);
    return true;
}

void UpdateCrashRestartPaths(const QString& draftFile, const QString& projectFile) {
    // Arguments go to execv as they are, so no quoting is needed inside the vector.
    copyUtf8(g_draftArg, draftFile);
    copyUtf8(g_projectArg, projectFile);
}

void SetCrashRestartEnabled(bool enabled) {
    g_enabled = enabled;
}

// A missing or unreadable file gives an empty list. Lines whose first field is not a number are
// skipped.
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
