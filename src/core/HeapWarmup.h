#pragma once
// Memory the calling thread's allocator will hand out soon, brought in while the thread would
// otherwise wait.
//
// The first write to a page the process has not used yet costs a fault, and on the virtual
// machines users and builders run on that was 13-40 µs a page: opening a project of 20,000 items
// spent most of its time building the timeline's rows and the engine's model in memory just taken
// from the system. While the loader reads on its worker, the interface thread (which builds both
// afterwards) writes that much of its own heap once in blocks, then frees them together but the
// highest, which keeps the freed run inside the heap (the allocator returns only free memory at
// its top by itself), so the rows and the model are carved from pages already in.
// Nothing here depends on it working: without it the memory is taken as before.
#include <cstddef>
#include <vector>

class HeapWarmup {
public:
    // Up to target bytes of the calling thread's heap, brought in by step() on the same thread.
    explicit HeapWarmup(size_t target);
    ~HeapWarmup();
    HeapWarmup(const HeapWarmup&) = delete;
    HeapWarmup& operator=(const HeapWarmup&) = delete;

    // Brings in up to slice bytes more; false once the target is reached or release() was called.
    bool step(size_t slice = size_t(4) << 20);
    // Gives the memory brought in to the allocator, kept in the heap until this object goes.
    void release();
    size_t warmed() const { return m_warmed; }

    // The memory worth warming for a project file of this size (none for a small one).
    static size_t ForProjectFile(long long fileBytes);

private:
    std::vector<void*> m_blocks;
    void* m_fence = nullptr;
    size_t m_target;
    size_t m_warmed = 0;
    bool m_released = false;
};
