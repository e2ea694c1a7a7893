#pragma once
// The program's one log writer. Lines go to the log file once the main window
// switches logging on; before that (and when it is off) they go to stderr.
#include <QString>

void WriteLog(const QString& message);
void OutputLog(const QString& message);
