/*
 * Stateless bodies that ignore their arguments, null ones included; those with a result return 0.
 */
#include "service/Service.h"

int Pellan_GetSensors(const char*) {
    return 0;
}

void Pellan_EnableAutoDump(int, const void*) {}

int Pellan_Exception(const TServiceProductRecord*, const TServiceUiRecord*, int) {
    return 0;
}

int Pellan_UpdateTips(int32_t, int32_t, const TServiceUiRecord*, int) {
    return 0;
}
