#pragma once
// What exports killed or crashed in an earlier run left behind. An export is written under a
// temporary name beside its file ("<file>.XXXXXX.partial") and renamed only once whole; the file
// of a running export is held by its process, so only leftovers go.
#include <QStringList>

namespace ex {

// Removes such files from each folder (each once; empty entries are skipped). Returns how many.
int RemoveStaleExportFiles(const QStringList& folders);

} // namespace ex
