// vecli frame OUT.png WIDTHxHEIGHT SECONDS WORDS...   renders one frame to a PNG file
// vecli play WIDTHxHEIGHT WORDS...                     plays the composition to a counting sink
// The words are described in CompositionArgs.h.
#include "videoengine/VideoEngine.h"
#include "videoengine/common/FrameSink.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"
#include "videoengine/tool/CompositionArgs.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Returns the exit code for a wrong command line, 2, so that main can tell it apart from failed
// work, which exits with 1.
int usage() {
    std::fprintf(stderr, "usage: vecli frame OUT.png WIDTHxHEIGHT SECONDS WORDS...\n"
                         "       vecli play WIDTHxHEIGHT WORDS...\n");
    return 2;
}

// The upper bound also limits the frame buffer: 8192 × 8192 × 4 is 268435456 bytes, and a row of w
// * 4 bytes fits an int easily.
bool parseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192;
}

// Writes premultiplied BGRA as an RGBA PNG through FFmpeg's PNG encoder.
bool writePng(const char* path, const std::vector<uint8_t>& bgra, int w, int h) {
    // Each of these may come back null. The work below runs only when all exist, and the free
    // calls at the end accept null, so a single exit serves every case.
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool ok = false;
    if (ctx && frame && packet) {
        ctx->width = w;
        ctx->height = h;
        ctx->pix_fmt = AV_PIX_FMT_RGBA;
        // avcodec_open2 refuses a video encoder without a time base; for a single still picture
        // the value itself does not matter.
        ctx->time_base = {1, 25};
        frame->format = AV_PIX_FMT_RGBA;
        frame->width = w;
        frame->height = h;
        if (avcodec_open2(ctx, codec, nullptr) >= 0 && av_frame_get_buffer(frame, 0) >= 0) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const uint8_t* s = &bgra[(static_cast<size_t>(y) * w + x) * 4];
                    // FFmpeg may pad its rows, so the target row is found through linesize and not
                    // through w * 4.
                    uint8_t* d = frame->data[0] + static_cast<size_t>(y) * frame->linesize[0] + x * 4;
                    // PNG stores straight alpha, so colour is divided by alpha again, and 2 - c
                    // turns BGR into RGB. Red 64 at alpha 128 gives 64 * 255 / 128 = 127. The
                    // minimum catches colour above alpha, and alpha 0 gives black instead of a
                    // division by zero.
                    const int a = s[3];
                    for (int c = 0; c < 3; ++c)
                        d[c] = static_cast<uint8_t>(a ? std::min(255, s[2 - c] * 255 / a) : 0);
                    d[3] = static_cast<uint8_t>(a);
                }
            }
            // The null frame tells the encoder that no more input follows, so it hands out the
            // packet without waiting for another frame.
            if (avcodec_send_frame(ctx, frame) >= 0 && avcodec_send_frame(ctx, nullptr) >= 0 &&
                avcodec_receive_packet(ctx, packet) >= 0) {
                if (FILE* file = std::fopen(path, "wb")) {
                    ok =
                        std::fwrite(packet->data, 1, packet->size, file) == static_cast<size_t>(packet->size);
                    // Buffered bytes may fail to reach the disk only at closing, so that result
                    // counts too. fclose stands first so that the file is closed even after a
                    // short write.
                    ok = std::fclose(file) == 0 && ok;
                }
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return ok;
}

// Asks for a fixed size and drops the pixels, so play measures rendering without display. The
// counter is atomic because frames may arrive on an engine thread while main reads it.
class CountingSink : public ve::FrameSink {
public:
    CountingSink(int w, int h) : m_w(w), m_h(h) {}
    void preferredSize(int32_t& w, int32_t& h) const override {
        w = m_w;
        h = m_h;
    }
    void presentFrame(const uint8_t*, int32_t, int32_t, int32_t, int64_t) override { frames.fetch_add(1); }
    std::atomic<int> frames{0};

private:
    int m_w, m_h;
};

std::atomic<bool> g_finished{false};
void onFinished(int32_t) {
    g_finished.store(true);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    std::string error;
    int w = 0, h = 0;
    if (command == "frame") {
        double seconds = 0;
        // Guarantees argv[3] and argv[4]. The words start at argv[5] and may be absent, which
        // gives an empty composition.
        if (argc < 5 || !parseSize(argv[3], w, h))
            return usage();
        seconds = std::atof(argv[4]);
        if (!vecli::buildComposition(vv, std::vector<std::string>(argv + 5, argv + argc), error)) {
            std::fprintf(stderr, "vecli: %s\n", error.c_str());
            return 1;
        }
        // The cast is unchecked and relies on the lookup having asked for this very kind.
        auto model = std::static_pointer_cast<ve::VirtualVideo>(ve::findUnlocked(vv, ve::Kind::VirtualVideo));
        ve::Renderer renderer(model);
        // Rows are packed without padding, as writePng expects when it indexes pixels by y * w +
        // x.
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
        if (renderer.render(static_cast<int64_t>(seconds * 1e6), w, h, pixels.data(), w * 4) !=
                VE_RESULT_OK ||
            !writePng(argv[2], pixels, w, h)) {
            std::fprintf(stderr, "vecli: cannot render or write %s\n", argv[2]);
            return 1;
        }
        rdVEVirtualVideoDestory(vv);
        return 0;
    }
    if (command == "play") {
        if (!parseSize(argv[2], w, h))
            return usage();
        if (!vecli::buildComposition(vv, std::vector<std::string>(argv + 3, argv + argc), error)) {
            std::fprintf(stderr, "vecli: %s\n", error.c_str());
            return 1;
        }
        CountingSink sink(w, h);
        rdVESetPreviewWindowsHwnd(vv, &sink);
        // Registered before playback starts, so that even a very short play cannot finish
        // unnoticed and leave the loop below waiting.
        rdVESetPreviewPlayFinishCallback(vv, onFinished, 0);
        rdVEPreviewInit(vv);
        const auto start = std::chrono::steady_clock::now();
        rdVEPreview(vv);
        while (!g_finished.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int frames = sink.frames.load();
        std::printf("played %.2f s of %.2f s: %d frames, %.1f frames per second\n", elapsed,
                    rdVEGetTotalPlaybackTime(vv) / 1e6, frames, frames / elapsed);
        // The sink lives on this stack frame, so the engine must let go of it before the block
        // ends.
        rdVESetPreviewWindowsHwnd(vv, nullptr);
        rdVEVirtualVideoDestory(vv);
        return 0;
    }
    return usage();
}
