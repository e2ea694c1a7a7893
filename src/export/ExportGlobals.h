#pragma once
// The state one export shares between the export dialog, the progress window and the export
// thread. Owners: g_strExportFile and g_nLastExportPercent the GUI thread; g_bCancelExport is
// written by the GUI thread and read by the worker (atomic); the engine's last error is written by
// the engine's error callback on an engine thread and read on the GUI thread (behind a lock).
#include <QString>
#include <atomic>
#include <cstdint>

class TThreadExport;

extern QString g_strExportFile;           // the output file chosen in the export dialog
extern std::atomic<bool> g_bCancelExport; // the user confirmed cancelling
extern TThreadExport* g_ThreadExport;     // the running export, null when none
extern double g_nLastExportPercent;       // the progress shown last; never goes back

namespace ex {
// The last error the engine reported during an export: the callback stores only the code and the
// engine's detail; the text is made on the GUI thread when it is read.
void SetEngineError(int32_t code, const QString& detail);
void ClearEngineError();
int32_t EngineErrorCode(); // g_nEngineErrorCode
// g_strEngineError: the code's name, the detail put into its "%s" (codes 1, 2); a failed write of
// the output file says why (FileErrorText) instead.
QString EngineErrorText();
// The text of an engine error code (language section "VE_ERROR_TYPE"); empty outside 1 … 13.
QString EngineErrorName(int32_t code);
// The system's error number of the output file's operation that failed (the engine's
// rdVEEditFileError) and that file; cleared with the engine error.
void SetEngineFileError(int systemError, const QString& file);
int EngineFileError();
// What the user is told of a failed write of file: the disk had no room (and which folder), the
// name is too long, or the file may not be written; empty for any other error (the engine's
// code says then what failed).
QString FileErrorText(int systemError, const QString& file);
} // namespace ex
