#include "core/AllocatorRelease.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// Two arenas: the interface thread and the engine's threads seldom wait for each other, and a
// closed project's memory comes back (with one arena per thread a start page kept about 150 MB
// over its fresh size after ten projects of 20,000 items; with two, see bench/NOTES.md).
constexpr int kArenas = 2;
} // namespace

void KeepFewAllocatorArenas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kArenas);
#endif
}

void ReturnFreeMemoryToSystem() {
#if defined(__GLIBC__)
    // A closed project's items, undo cells and decoded frames are many allocations freed together;
    // the allocator keeps that memory for the process (free pages inside its heaps), so the start
    // page would go on holding it. One trim per close returns it: a few ms, never while editing.
    malloc_trim(0);
#endif
}
