/*
 * Holds one process-wide set of engine callbacks, empty until SetEngineReaders replaces it as a
 * whole.
 */
#include "timeline/EngineReaders.h"

namespace tl {

namespace {
EngineReaders& readers() {
    static EngineReaders r;
    return r;
}
} // namespace

const EngineReaders& engineReaders() {
    return readers();
}

void SetEngineReaders(EngineReaders r) {
    readers() = std::move(r);
}

} // namespace tl
