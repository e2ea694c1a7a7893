#pragma once
// The program's one log writer, safe from any thread.
//
// Until the main window switches logging on (g_bWriteLog with g_strLogFile set),
// and whenever it is off, messages are the developer's trace: unchanged on stderr
// only with the logging category "vantelo.trace" on for debug messages
// (QT_LOGGING_RULES="vantelo.trace.debug=true"), nowhere otherwise; warnings and
// errors (qWarning, qCritical) reach the terminal as ever. When it is on, each
// message becomes one line "YYYY/MM/DD HH:MM:SS:ZZZ: message" appended to the
// log file as UTF-8 with CR LF. The lock that keeps lines whole lives as long as
// the process, so workers may log during and after shutdown.
#include <QDateTime>
#include <QString>
#include <atomic>

// Log state. Set on the main thread at window creation, before any worker starts.
extern std::atomic<bool> g_bWriteLog;
extern QString g_strLogFile;
// Whether the main window has set up the log lock (kept for the shutdown order's
// log line; the lock itself never goes away).
extern std::atomic<bool> g_bLogLockReady;

void WriteLog(const QString& message);
void OutputLog(const QString& message);

// Appends one stamped line to the file; false when the file could not be written.
bool AppendLogLine(const QString& path, const QString& message);

// The main window's creation and destruction mark the lock ready and released.
void initWriteLogLock();
void deleteWriteLogLock();

// "2024/02/26 14:05:09:042" whatever the locale.
QString formatLogTimeStamp(const QDateTime& time);
