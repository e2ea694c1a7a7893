#pragma once
// Building a big model: kept apart from VideoEngine.h so that the few callers that bracket their
// builds include it alone.
#include <cstdint>

extern "C" {

// Brackets the building of a model on the calling thread (pairs may nest): inside, a file checked
// once is taken as unchanged by the media, filters and overlays made after it, so a project whose
// items share a few files is built without a look at the disk per item. Returns VE_RESULT_OK.
int32_t rdVEModelBuildBegin();
int32_t rdVEModelBuildEnd();
}
