#include "core/HeapWarmup.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
// Below the smallest size the C library serves from a mapping of its own (128 KB): every block
// comes from the heap the thread's later allocations are carved from.
constexpr size_t kBlock = size_t(64) << 10;
} // namespace

HeapWarmup::HeapWarmup(size_t target) : m_target(target) {
    m_blocks.reserve(target / kBlock + 1);
}

HeapWarmup::~HeapWarmup() {
    release();
    std::free(m_fence);
}

bool HeapWarmup::step(size_t slice) {
    if (m_released)
        return false;
    for (size_t done = 0; done < slice && m_warmed < m_target; done += kBlock) {
        void* block = std::malloc(kBlock);
        if (!block)
            return false;
        std::memset(block, 0, kBlock);
        m_blocks.push_back(block);
        m_warmed += kBlock;
    }
    return m_warmed < m_target;
}

void HeapWarmup::release() {
    if (m_released)
        return;
    m_released = true;
    if (m_blocks.empty())
        return;
    // The block highest in the heap stays taken: the rest, below it, cannot join the free space
    // at the heap's top, which the allocator gives back to the system when a block next to it goes.
    auto highest = std::max_element(m_blocks.begin(), m_blocks.end(), [](void* a, void* b) {
        return reinterpret_cast<uintptr_t>(a) < reinterpret_cast<uintptr_t>(b);
    });
    m_fence = *highest;
    *highest = nullptr;
    for (void* block : m_blocks)
        std::free(block);
    m_blocks.clear();
    m_blocks.shrink_to_fit();
}

size_t HeapWarmup::ForProjectFile(long long fileBytes) {
    // The rows and the engine's model of a project took about six times its file's size (20,000
    // clips: an 11 MB file, about 72 MB written while they were built).
    constexpr long long kSmall = 1LL << 20, kMost = 512LL << 20;
    if (fileBytes < kSmall)
        return 0;
    return size_t(std::min(fileBytes * 6, kMost));
}
