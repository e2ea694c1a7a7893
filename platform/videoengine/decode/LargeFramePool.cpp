#include "videoengine/decode/LargeFramePool.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace ve {
namespace {

constexpr size_t kHugePage = 2u << 20;
// Each plane starts on this boundary (FFmpeg's widest SIMD loads), as av_malloc would place it.
constexpr size_t kPlaneAlign = 64;

size_t roundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

std::atomic<size_t> g_bytesInMemory{0};

// A pool buffer's free: its size in memory rides in the opaque pointer.
void freeAligned(void* bytes, uint8_t* data) {
    std::free(data);
    g_bytesInMemory.fetch_sub(reinterpret_cast<uintptr_t>(bytes));
}

// A pool buffer: whole huge pages, advised so, zeroed once as FFmpeg's own pool does.
AVBufferRef* allocateHuge(void*, size_t size) {
    const size_t bytes = roundUp(size, kHugePage);
    void* data = std::aligned_alloc(kHugePage, bytes);
    if (!data)
        return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(data, bytes, MADV_HUGEPAGE); // a hint: without huge pages the memory is plain
#endif
    std::memset(data, 0, size);
    AVBufferRef* ref = av_buffer_create(static_cast<uint8_t*>(data), size, freeAligned,
                                        reinterpret_cast<void*>(static_cast<uintptr_t>(bytes)), 0);
    if (!ref)
        std::free(data);
    else
        g_bytesInMemory.fetch_add(bytes);
    return ref;
}

} // namespace

LargeFramePool::~LargeFramePool() {
    av_buffer_pool_uninit(&m_pool);
}

void LargeFramePool::serve(AVCodecContext* decoder) {
    if (!decoder || !decoder->codec || !(decoder->codec->capabilities & AV_CODEC_CAP_DR1))
        return;
    decoder->opaque = this;
    decoder->get_buffer2 = &LargeFramePool::getBuffer;
#if LIBAVCODEC_VERSION_MAJOR < 60
    // Frame threads call it side by side: the pool is taken under m_mutex and the rest reads only
    // the frame in hand. Not marked so, FFmpeg 5 warned at every open of a frame-threaded decoder
    // (each clip of a project as it opens); from 6 on every get_buffer2 is taken as thread-safe.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    decoder->thread_safe_callbacks = 1;
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
#endif
}

size_t LargeFramePool::bytesInMemory() {
    return g_bytesInMemory.load();
}

size_t LargeFramePool::served() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_served;
}

int LargeFramePool::getBuffer(AVCodecContext* decoder, AVFrame* frame, int flags) {
    return static_cast<LargeFramePool*>(decoder->opaque)->fill(decoder, frame, flags);
}

int LargeFramePool::fill(AVCodecContext* decoder, AVFrame* frame, int flags) {
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (!desc ||
        (desc->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
        decoder->hw_frames_ctx || frame->width <= 0 || frame->height <= 0)
        return avcodec_default_get_buffer2(decoder, frame, flags);
    // The layout of FFmpeg's default: dimensions as the codec needs them, widened until every
    // plane's line is aligned as the codec asks.
    int w = frame->width, h = frame->height;
    int lineAlign[AV_NUM_DATA_POINTERS] = {};
    avcodec_align_dimensions2(decoder, &w, &h, lineAlign);
    int linesize[4] = {};
    for (bool unaligned = true; unaligned;) {
        if (av_image_fill_linesizes(linesize, static_cast<AVPixelFormat>(frame->format), w) < 0)
            return avcodec_default_get_buffer2(decoder, frame, flags);
        w += w & ~(w - 1);
        unaligned = false;
        for (int i = 0; i < 4; ++i)
            unaligned = unaligned || (lineAlign[i] > 0 && linesize[i] % lineAlign[i] != 0);
    }
    ptrdiff_t lines[4] = {linesize[0], linesize[1], linesize[2], linesize[3]};
    size_t planeBytes[4] = {};
    if (av_image_fill_plane_sizes(planeBytes, static_cast<AVPixelFormat>(frame->format), h, lines) < 0)
        return avcodec_default_get_buffer2(decoder, frame, flags);
    size_t offsets[4] = {};
    size_t total = 0;
    for (int i = 0; i < 4; ++i) {
        offsets[i] = total;
        // The slack FFmpeg's pool adds after each plane (16 bytes and an alignment's worth).
        total += planeBytes[i] ? roundUp(planeBytes[i] + 16 + kPlaneAlign - 1, kPlaneAlign) : 0;
    }
    if (total < kMinBytes)
        return avcodec_default_get_buffer2(decoder, frame, flags);
    AVBufferRef* buffer = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pool || m_poolBytes != total) {
            // A new size (a stream that changes it, rarely): the old buffers go once let go.
            av_buffer_pool_uninit(&m_pool);
            m_pool = av_buffer_pool_init2(total, nullptr, allocateHuge, nullptr);
            m_poolBytes = m_pool ? total : 0;
        }
        buffer = m_pool ? av_buffer_pool_get(m_pool) : nullptr;
        if (buffer)
            ++m_served;
    }
    if (!buffer)
        return AVERROR(ENOMEM);
    frame->buf[0] = buffer;
    for (int i = 0; i < 4; ++i) {
        frame->data[i] = planeBytes[i] ? buffer->data + offsets[i] : nullptr;
        frame->linesize[i] = planeBytes[i] ? linesize[i] : 0;
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace ve
