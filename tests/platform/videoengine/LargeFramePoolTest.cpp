// Large pictures decoded into the huge-page pool are the pictures FFmpeg's own buffers hold, byte
// for byte, whatever the plane layout (4:2:0 and 4:2:2, 8 and 10 bits, widths the codec pads), with
// frame threads asking at once; smaller pictures keep FFmpeg's buffers. The pool's memory is
// counted while it is held and given back with the pool. FFmpeg is told the pool may be asked from
// its frame threads at once: it says nothing of it at each open of a decoder.
#include "videoengine/decode/LargeFramePool.h"
#include "support/MediaFixtures.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/common/FfmpegUtil.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace LargeFramePoolTest_cpp {

namespace {

struct Stream {
    const char* name;
    const char* size;
    std::vector<std::string> codec;
    bool large; // its pictures are over LargeFramePool::kMinBytes
};

std::mutex g_logMutex;
std::vector<std::string> g_log; // the engine's messages, FFmpeg's among them

void keepLog(int32_t, const char* message, void*) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.emplace_back(message);
}

// Every decoded picture of the file's first picture stream, as plain bytes per line; pool: the
// decoder takes its buffers there.
std::vector<std::vector<uint8_t>> decodeAll(const std::string& path, ve::LargeFramePool* pool) {
    std::vector<std::vector<uint8_t>> pictures;
    ve::FormatPtr format;
    if (ve::openInputFile(path, format) < 0)
        return pictures;
    const int index = ve::findStream(format.get(), AVMEDIA_TYPE_VIDEO);
    ve::CodecPtr decoder;
    if (index < 0 || ve::openDecoder(format->streams[index], 3, decoder, [&](AVCodecContext* context) {
                         if (pool)
                             pool->serve(context);
                     }) < 0)
        return pictures;
    ve::PacketPtr packet(av_packet_alloc());
    ve::FramePtr frame(av_frame_alloc());
    const auto take = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
            std::vector<uint8_t> bytes;
            const int step = desc->comp[0].step;
            for (int p = 0; p < 3; ++p) {
                const int w = (p ? AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w) : frame->width) * step;
                const int h = p ? AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h) : frame->height;
                for (int y = 0; y < h; ++y) {
                    const uint8_t* line = frame->data[p] + static_cast<ptrdiff_t>(y) * frame->linesize[p];
                    bytes.insert(bytes.end(), line, line + w);
                }
            }
            pictures.push_back(std::move(bytes));
            av_frame_unref(frame.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        if (packet->stream_index == index)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        take();
    }
    avcodec_send_packet(decoder.get(), nullptr);
    take();
    return pictures;
}

TEST(LargeFramePool, PicturesInThePoolAreTheDecodersOwn) {
    const std::vector<Stream> streams{
        {"420",
         "2880x2048",
         {"-c:v", "libx264", "-preset", "ultrafast", "-bf", "2", "-pix_fmt", "yuv420p"},
         true},
        {"422-10bit-odd-width",
         "2002x1402",
         {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv422p10le"},
         true},
        {"hevc-420-10bit",
         "2056x1440",
         {"-c:v", "libx265", "-preset", "ultrafast", "-pix_fmt", "yuv420p10le", "-x265-params",
          "log-level=error"},
         true},
        {"1080p", "1920x1080", {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"}, false},
    };
    vetest::TempDir dir;
    for (const Stream& s : streams) {
        SCOPED_TRACE(s.name);
        const std::string path = dir.file(std::string(s.name) + ".mkv");
        std::vector<std::string> args{"-f", "lavfi", "-i",
                                      std::string("testsrc2=s=") + s.size + ":r=25:d=0.12", "-an"};
        args.insert(args.end(), s.codec.begin(), s.codec.end());
        args.push_back(path);
        ASSERT_TRUE(vetest::runFfmpeg(args));
        const std::vector<std::vector<uint8_t>> plain = decodeAll(path, nullptr);
        const size_t bytesBefore = ve::LargeFramePool::bytesInMemory();
        {
            ve::LargeFramePool pool;
            g_log.clear();
            veSetLogHandler(keepLog, nullptr);
            const std::vector<std::vector<uint8_t>> pooled = decodeAll(path, &pool);
            veSetLogHandler(nullptr, nullptr);
            for (const std::string& line : g_log)
                EXPECT_EQ(line.find("get_buffer2"), std::string::npos) << line;
            ASSERT_EQ(plain.size(), 3u);
            ASSERT_EQ(pooled.size(), plain.size());
            for (size_t i = 0; i < plain.size(); ++i)
                EXPECT_TRUE(pooled[i] == plain[i]) << "picture " << i << " differs";
            if (s.large) {
                EXPECT_GE(pool.served(), plain.size());
                // The decoder is closed: its buffers wait in the pool for the next pictures.
                EXPECT_GT(ve::LargeFramePool::bytesInMemory(), bytesBefore);
            } else {
                EXPECT_EQ(pool.served(), 0u);
            }
        }
        EXPECT_EQ(ve::LargeFramePool::bytesInMemory(), bytesBefore) << "the pool's buffers go with it";
    }
}

} // namespace

} // namespace LargeFramePoolTest_cpp
