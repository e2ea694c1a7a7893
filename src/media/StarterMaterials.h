#pragma once
// The starter materials that come with the program (its data folder's "Materials/", laid out
// like the catalogue cache: catalogue lists, material folders, sounds) are copied into the
// catalogue cache, so that the library shows filters, transitions, effects, animations, stickers,
// overlays, backdrops and sound effects without a catalogue server. A newer program brings newer
// starter files, and a cache copy that is still as the starter set left it takes them (a player
// and an export drawing with last version's shader would not look like this version's). A file
// that a catalogue reply or a download replaced is never overwritten: a newer reply or download
// wins, and a user's own cache is left as it is. The record of what was copied is
// StarterRecordFile. This is the one way starter materials reach the cache: the main window runs
// it as it starts, before any catalogue loader reads the cache.
#include <QString>

// Copies every starter file that the cache lacks or holds in an earlier starter version; returns
// how many were copied (-1 when the starter folder is missing). Both folders end with '/'.
int InstallStarterMaterials(const QString& starterRoot, const QString& cacheRoot);

// The cache's record of the starter files copied into it (relative path -> digest of the copy).
QString StarterRecordFile(const QString& cacheRoot);
