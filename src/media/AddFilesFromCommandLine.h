#pragma once
#include <QString>

// The "/addfile" start: probes file and puts it at the top of the media list file in the
// configuration folder. True only when it went into an existing list (the process exit code 1).
bool AddFilesFromCommandLine(const QString& file, const QString& appVersion = QStringLiteral("1.1.0.0"));
