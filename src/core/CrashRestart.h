#pragma once
// The top-level crash path: fatal signals write a crash record and start the program again
// with "/restartbycrash" and the quoted paths of the current draft and project.
//
// Everything the signal handler needs (the program file, its arguments, the record file) is
// prepared beforehand in fixed buffers, because a handler may only make async-signal-safe
// calls. Handlers run on an alternate stack so that a stack overflow is caught too.
#include <QString>
#include <QStringList>
#include <cstdint>

// The parameter text of the restart: /restartbycrash "<draft>" "<project>", both always quoted.
QString RestartParameterText(const QString& draftFile, const QString& projectFile);

// The argument vector of the restart (without the program file itself).
QStringList RestartArguments(const QString& draftFile, const QString& projectFile);

// Restarts are bounded: a crash that follows kCrashLoopCount earlier crashes within
// kCrashLoopSeconds ends the program instead of starting it again, so a project or a
// machine that crashes the program at every start cannot keep it restarting forever.
// That crash leaves a notice (the record file + ".stopped") for the next ordinary start.
inline constexpr int kCrashLoopSeconds = 60;
inline constexpr int kCrashLoopCount = 2;

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. programFile is
// started again after a crash; recordFile receives one line per crash: "<epoch seconds> <signal>".
// The earlier crash times are read from recordFile here (the handler may not read files
// safely), and the record is cut to its latest lines.
void InstallCrashHandlers(const QString& programFile, const QString& recordFile);

// The record file the handlers were installed with; empty when none.
QString CrashRecordFile();

// True once after the crash restarts were stopped (recordFile as installed, see
// CrashRecordFile): removes the notice.
bool TakeCrashLoopNotice(const QString& recordFile);

// The draft and project paths of a "/restartbycrash" command line (arguments without the
// program); false for any other command line. The main block hands them to
// UpdateCrashRestartPaths before anything else can crash, so that a second crash restarts
// with the same paths.
bool CrashRestartPathsFromArguments(const QStringList& arguments, QString& draftFile, QString& projectFile);

// Called whenever g_strDraftFile or g_strProjectFile changes, so that a crash restarts with them.
void UpdateCrashRestartPaths(const QString& draftFile, const QString& projectFile);

// Turns the restart off (tests; an orderly shutdown).
void SetCrashRestartEnabled(bool enabled);

// Reads the crash times of recordFile, oldest first.
QList<int64_t> ReadCrashTimes(const QString& recordFile);
