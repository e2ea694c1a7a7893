// Decoded pictures of a large stream in memory the kernel backs with huge pages where it can.
//
// A 4K 10-bit picture is 25 MB, some 6,000 pages of 4 KB: a decoder starting to play (its frame
// threads and the pictures they refer to, a dozen such buffers at once) first touches a few hundred
// megabytes page by page, and on a virtual machine each page fault costs microseconds. That made the
// first frames of a 4K play stand for a third of a second each. Buffers aligned to 2 MB and advised
// for transparent huge pages (the usual "madvise" setting of the kernel) fault in 2 MB at a time.
// Where the kernel gives no huge pages they are ordinary memory: nothing else changes.
//
// The pool lays a picture out as FFmpeg's own default does (the codec's aligned dimensions, every
// plane's lines aligned), keeps its buffers for the next pictures of the same size, and serves only
// decoders that let the caller provide buffers for software pictures (AV_CODEC_CAP_DR1); every other
// picture, and pictures too small to gain, come from FFmpeg's default.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>

struct AVCodecContext;
struct AVFrame;
struct AVBufferPool;

namespace ve {

class LargeFramePool {
public:
    // Pictures below this many bytes come from FFmpeg's default pool: rounding a smaller one up to
    // whole huge pages would cost more memory than its faults cost time.
    static constexpr size_t kMinBytes = 8u << 20; // above a 1440p picture's: a 4K one gains

    LargeFramePool() = default;
    ~LargeFramePool(); // buffers still held elsewhere are freed when they are let go
    LargeFramePool(const LargeFramePool&) = delete;
    LargeFramePool& operator=(const LargeFramePool&) = delete;

    // Has decoder take its pictures from this pool; the pool must outlive the decoder (the
    // pictures may outlive both). Call before the decoder opens (see openDecoder).
    void serve(AVCodecContext* decoder);
    // Pictures handed out from this pool so far (for tests and figures); any thread.
    size_t served() const;
    // Bytes of pool buffers in memory now, those of every pool of the process (for tests and
    // figures); any thread.
    static size_t bytesInMemory();

private:
    static int getBuffer(AVCodecContext* decoder, AVFrame* frame, int flags);
    int fill(AVCodecContext* decoder, AVFrame* frame, int flags);

    mutable std::mutex m_mutex; // the decoder's frame threads ask at once
    AVBufferPool* m_pool = nullptr;
    size_t m_poolBytes = 0;
    size_t m_served = 0;
};

} // namespace ve
