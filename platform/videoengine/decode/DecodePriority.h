// Decoding that feeds an encoder runs below the encoder's priority: where the decoders and the
// encoder compete for cores, the encoder (the export's limit) is served first and the decoders
// take what it leaves. Linux's nice value is per thread and inherited by the threads a thread
// starts, so a decoder opened on a lowered thread keeps its frame threads lowered too.
#pragma once

namespace ve {

// The nice value steps a lowered thread goes below its creator (about a third of the CPU share
// where both want the same core).
constexpr int kDecodeNiceSteps = 5;

// Lowers the calling thread's priority by kDecodeNiceSteps (for good: a thread cannot raise it
// again without privileges). Only for threads the engine owns.
void lowerThisThreadForDecoding();

// While one lives on a thread, the video sources opened on that thread decode on lowered threads
// (the export's rendering thread belongs to the caller and keeps its priority).
class LoweredDecodingScope {
public:
    LoweredDecodingScope();
    ~LoweredDecodingScope();
    LoweredDecodingScope(const LoweredDecodingScope&) = delete;
    LoweredDecodingScope& operator=(const LoweredDecodingScope&) = delete;

private:
    bool m_previous;
};
// Whether a LoweredDecodingScope lives on the calling thread.
bool decodingLowered();

} // namespace ve
