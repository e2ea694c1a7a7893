#pragma once
// Set (true) on a panel that reads its own captions on a change of the interface language: the
// main window's key table, which finds controls by their names, leaves the captions inside it
// alone.
inline constexpr const char* kReadsOwnWordsProperty = "readsOwnWords";
