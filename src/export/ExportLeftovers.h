#pragma once
// What exports killed or crashed in an earlier run left behind. An export is written under a
// hidden temporary name with the program's mark beside its file (".<start of the name>.vtmp-
// XXXXXX.partial") and renamed only once whole; the file of a running export is held by its
// process, so only leftovers go, and a file of the user's without the mark never does.
#include <QStringList>

namespace ex {

// Removes such files from each folder (each once; empty entries are skipped). Returns how many.
int RemoveStaleExportFiles(const QStringList& folders);

} // namespace ex
