#pragma once
// Globals of the foundation, in one place. Code of our own takes what it needs as
// parameters; these exist for the program's callers.
#include "core/Log.h" // g_bWriteLog, g_strLogFile, g_bLogLockReady

#include <QString>
#include <cstdint>

// The work folder for temporary copies; empty until GetTempWorkDir first succeeds.
// Deleted at shutdown.
extern QString g_strTempWorkDir;

// Processor count, -1 until GetProcessorCount first runs.
extern int32_t g_nProcessorCount;

// The current language file (set by the language switch); empty until then, which
// makes GetConfigDir use its default folder.
extern QString g_strLangFile;
