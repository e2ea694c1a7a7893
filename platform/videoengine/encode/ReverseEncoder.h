// Writes a media file played backwards, picture and sound. Memory stays bounded: the file is
// worked through from its end in chunks of at most one group of pictures (a group too large for the
// budget is split, each part decoded again from its key frame); only one chunk of decoded pictures
// is held at a time. The sound of each chunk's time span is reversed with it.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace ve {

struct ReverseControl {
    std::atomic<bool> stop{false};
    std::atomic<double> percent{0.0}; // 0 … 100, never goes down
};

struct ReverseResult {
    int result = 0; // VE_RESULT_OK, VE_RESULT_FAILED (a fault or a stop), VE_ERROR_OPEN_FILE
    bool stopped = false;
    std::string detail; // for the log
};

// Decoded pictures held at once stay below this many bytes (at least a few pictures).
constexpr size_t kReverseMemoryBudget = size_t(128) << 20;

// threads: encoder and decoder threads (0: one per core). The output's container comes from its
// extension; its codecs are the container's usual ones, its size, frame rate and sound rate the
// source's.
ReverseResult reverseMedia(const std::string& input, const std::string& output, int threads,
                           ReverseControl& control, size_t memoryBudget = kReverseMemoryBudget);

} // namespace ve
