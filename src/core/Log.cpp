#include "core/Log.h"

#include <QFile>
#include <QLoggingCategory>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

std::atomic<bool> g_bWriteLog{false};
QString g_strLogFile;
std::atomic<bool> g_bLogLockReady{false};

namespace {

// Never destroyed: a worker may log while static objects are torn down at exit.
std::mutex& logMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

QString formatLogTimeStamp(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d:%03d", d.year(), d.month(), d.day(),
                  t.hour(), t.minute(), t.second(), t.msec());
    return QString::fromLatin1(buf);
}

bool AppendLogLine(const QString& path, const QString& message) {
    if (path.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(logMutex());
    const QByteArray line =
        (formatLogTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(": ") + message).toUtf8() + "\r\n";
    // Opened and closed per line so the file is complete on disk after every call;
    // O_APPEND keeps lines whole even against another process writing the same file.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = writeAll(fd, line.constData(), line.size());
    ::close(fd);
    return ok;
}

// The developer's trace (every message while file logging is off): shown on stderr only when
// this category is switched on for debug messages (QT_LOGGING_RULES="vantelo.trace.debug=true").
// Warnings and errors (qWarning, qCritical) reach the terminal as ever.
Q_LOGGING_CATEGORY(lcTrace, "vantelo.trace", QtWarningMsg)

void OutputLog(const QString& message) {
    if (!g_bWriteLog.load() || g_strLogFile.isEmpty()) {
        // The trace is for a developer at a debugger, not for the user's terminal: it is shown
        // only when the category is switched on (QT_LOGGING_RULES="vantelo.trace.debug=true").
        if (!lcTrace().isDebugEnabled())
            return;
        const QByteArray line = message.toUtf8() + '\n';
        std::lock_guard<std::mutex> lock(logMutex());
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        return;
    }
    // A lost line is not reported further: logging must never stop the caller.
    AppendLogLine(g_strLogFile, message);
}

void WriteLog(const QString& message) {
    OutputLog(message);
}

void initWriteLogLock() {
    g_bLogLockReady = true;
}

void deleteWriteLogLock() {
    g_bLogLockReady = false;
}
