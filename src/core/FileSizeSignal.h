#pragma once
// A write past the file size limit (RLIMIT_FSIZE, set by a shell's "ulimit -f", a job system or a
// container) sends SIGXFSZ, whose default ends the process at once: unsaved work is lost and a
// temporary file stays. Ignored, the same write fails with EFBIG, which every writer of the
// program reports as it reports a full disk (core/WholeFileWriter.h IsDiskFullError), and the
// sound system's client falls back from the shared memory it could not size.

// Called once at the start of main(), before any thread starts.
void IgnoreFileSizeSignal();
