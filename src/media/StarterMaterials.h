#pragma once
// The starter materials that come with the program (its data folder's "Materials/", laid out
// like the catalogue cache: catalogue lists, material folders, sounds) are copied into the
// catalogue cache, so that the library shows filters, transitions, effects, animations, stickers,
// overlays, backdrops and sound effects without a catalogue server. A file already in the cache
// is never replaced: a newer catalogue reply or download wins, and a user's cache is left as it is.
// This is the one way starter materials reach the cache: the main window runs it as it starts,
// before any catalogue loader reads the cache.
#include <QString>

// Copies every starter file that the cache lacks; returns how many were copied (-1 when the
// starter folder is missing). Both folders end with '/'.
int InstallStarterMaterials(const QString& starterRoot, const QString& cacheRoot);
