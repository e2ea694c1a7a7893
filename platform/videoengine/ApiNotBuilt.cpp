// The preview player is a later layer of the engine. Until they exist their
// calls answer VE_ERROR_NOT_SUPPORTED (logged once per call), so no caller takes a step that was
// never done for a success.
#include "ApiSupport.h"
#include "Handles.h"
#include "Model.h"

#define VE_NOT_BUILT(call, ...)                                                                              \
    int32_t call(__VA_ARGS__) {                                                                              \
        return ve::notSupported(#call);                                                                      \
    }

#undef VE_NOT_BUILT
