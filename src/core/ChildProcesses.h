#pragma once
// Processes: the program starts its tool programs as children it keeps track of,
// and only ever ends those children, through the handle it holds (never a process
// found by name).
#include <QString>
#include <QStringList>

// Starts the program (no shell: the arguments are passed as they are) and keeps it as
// our child. Returns its process id, or -1 when it could not be started.
qint64 startChildProcess(const QString& program, const QStringList& arguments);

// True when a running process's executable file name equals the file-name part of
// exeName, case ignored; false for an empty name.
bool IsProcessRunning(const QString& exeName);

// Ends every running child of ours whose program path, or its file-name part, equals
// the name (case ignored). Returns the result of the last termination; false when
// none matched. Processes we did not start are never touched.
bool KillProcessByName(const QString& name);
