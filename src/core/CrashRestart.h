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

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT. programFile is
// started again after a crash; recordFile receives one line per crash: "<epoch seconds> <signal>".
void InstallCrashHandlers(const QString& programFile, const QString& recordFile);

// Called whenever g_strDraftFile or g_strProjectFile changes, so that a crash restarts with them.
void UpdateCrashRestartPaths(const QString& draftFile, const QString& projectFile);

// Turns the restart off (tests; an orderly shutdown).
void SetCrashRestartEnabled(bool enabled);

// Reads the crash times of recordFile, oldest first.
QList<int64_t> ReadCrashTimes(const QString& recordFile);
