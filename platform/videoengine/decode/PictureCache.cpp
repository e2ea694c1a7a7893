#include "videoengine/decode/PictureCache.h"

#include "videoengine/common/BgraConverter.h"
#include "videoengine/common/FfmpegUtil.h"

#include <map>
#include <mutex>

#include <sys/stat.h>

namespace ve {
namespace {

struct CachedPicture {
    timespec modified{};
    off_t size = 0;
    std::shared_ptr<const Picture> picture;
};

std::mutex g_cacheMutex;
std::map<std::string, CachedPicture> g_cache;

std::shared_ptr<Picture> decodePicture(const std::string& path) {
    FormatPtr format;
    if (openInputFile(path, format) < 0)
        return nullptr;
    const int index = findStream(format.get(), AVMEDIA_TYPE_VIDEO);
    if (index < 0)
        return nullptr;
    AVStream* stream = format->streams[index];
    CodecPtr decoder;
    if (openDecoder(stream, 1, decoder) < 0)
        return nullptr;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame)
        return nullptr;
    bool got = false;
    bool draining = false;
    while (!got) {
        int ret = avcodec_receive_frame(decoder.get(), frame.get());
        if (ret == 0) {
            got = true;
            break;
        }
        if (ret != AVERROR(EAGAIN) || draining)
            break;
        if (av_read_frame(format.get(), packet.get()) < 0) {
            avcodec_send_packet(decoder.get(), nullptr);
            draining = true;
            continue;
        }
        if (packet->stream_index == index)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
    }
    if (!got)
        return nullptr;
    auto picture = std::make_shared<Picture>();
    picture->width = frame->width;
    picture->height = frame->height;
    picture->bgra.resize(static_cast<size_t>(frame->width) * frame->height * 4);
    BgraConverter converter;
    if (!converter.convert(frame.get(), 0, frame->width, frame->height, picture->bgra.data()))
        return nullptr;
    // Premultiply once here, so the compositor blends without dividing.
    for (size_t i = 0; i < picture->bgra.size(); i += 4) {
        const unsigned a = picture->bgra[i + 3];
        if (a == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            picture->bgra[i + c] = static_cast<uint8_t>((picture->bgra[i + c] * a + 127) / 255);
    }
    return picture;
}

} // namespace

std::shared_ptr<const Picture> loadPicture(const std::string& path) {
    // stat() on the name as it is: asked for every frame, so no path object (an allocation) here.
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    const timespec modified = info.st_mtim;
    const off_t size = info.st_size;
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        auto it = g_cache.find(path);
        if (it != g_cache.end() && it->second.modified.tv_sec == modified.tv_sec &&
            it->second.modified.tv_nsec == modified.tv_nsec && it->second.size == size)
            return it->second.picture;
    }
    std::shared_ptr<const Picture> picture = decodePicture(path);
    if (!picture)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache[path] = CachedPicture{modified, size, picture};
    return picture;
}

void clearPictureCache() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cache.clear();
}

int pictureCacheSize() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    return static_cast<int>(g_cache.size());
}

} // namespace ve
