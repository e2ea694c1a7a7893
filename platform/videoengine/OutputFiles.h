#pragma once
// What the engine tells of the file an export writes, beyond the notify codes: why the file itself
// failed, in the system's words (its error number), so that the program can say "the disk is full"
// or "the name is too long" rather than only that writing failed.
#include "videoengine/VideoEngine.h"

extern "C" {

// The system's error number (errno) of the file operation that made the last rdVEEditMedia of vv
// fail (ENOSPC on a full disk, EFBIG past the file size limit, ENAMETOOLONG, EACCES ...); 0 when
// it did not fail on its file, or has not run.
int32_t rdVEEditFileError(HVIRTUALVIDEO vv);

} // extern "C"
