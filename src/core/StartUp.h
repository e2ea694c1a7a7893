#pragma once
// The decisions of the main block, as plain functions.
#include <QString>
#include <QStringList>

// True when the first argument (after the program) is "/addfile" in any case.
bool IsAddFileCommand(const QStringList& arguments);

// The exit code of an "/addfile" run: 1 only when the file went into an existing media list.
int AddFileExitCode(bool addedToExistingList);

// The tracking endpoint: empty when the service library brings its own (sensors != 0),
// else the fallback host with "/sa?project=my_project" (test server) or "/sa?project=pc".
// logLine receives the line the main block logs.
QString TrackingEndpoint(int sensors, bool testServer, const QString& fallbackHost, QString* logLine);

// The update results after which the program ends at once (an installer runs, or an upgrade).
bool UpdateEndsProgram(int autoUpdateResult, QString* logLine);
