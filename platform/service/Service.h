#pragma once
// The maker's service calls, done locally: there is no own tracking endpoint (the caller's
// fallback is used), no dump is uploaded, and the crash "window" always asks for a restart.
#include <cstdint>

// The records handed to the crash and update calls (8-bit texts, zero-filled).
struct TServiceProductRecord {
    char productNumber[64];
    char productId[64];
    char version[32];
};
static_assert(sizeof(TServiceProductRecord) == 160);

#pragma pack(push, 1)
struct TServiceUiRecord {
    uint32_t reserved0;
    char languageCode[6];
    uint32_t ownerWindow;
    uint32_t reserved1;
};
#pragma pack(pop)
static_assert(sizeof(TServiceUiRecord) == 18);

// Non-zero when the service brings its own tracking endpoint; always 0 here.
int Pellan_GetSensors(const char* productNumber);
void Pellan_EnableAutoDump(int enable, const void* exceptionInfo);
// 0 = restart the program.
int Pellan_Exception(const TServiceProductRecord* product, const TServiceUiRecord* ui, int flags);
int Pellan_UpdateTips(int32_t second, int32_t first, const TServiceUiRecord* ui, int trackingInstance);
