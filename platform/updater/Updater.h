#pragma once
// The update check. It reads "update.json" in the application-data folder when present,
// {"version": "1.2.0.0", "notice": 1}, and tells the user through the notice callback that a
// newer version exists. It never downloads or starts anything, so the program always goes on
// (result 1); 0 and 7 ("installer started", "upgrading") are never returned here.
#include <cstdint>

using QvUpdateTipsCallback = int (*)(int32_t first, int32_t second);

constexpr int kQvUpdateGoOn = 1;

int qvupdater_init(const char* productId, const char* version, const char* reserved,
                   const char* appDataDirUtf8, int intervalSeconds, int flags, QvUpdateTipsCallback callback,
                   int trackingInstance, int testServer);
int qvupdater_auto_update();
void qvupdater_uninit();

// Compares dotted version texts numerically: <0, 0, >0.
int CompareVersions(const char* a, const char* b);
