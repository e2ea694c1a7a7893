#include "videoengine/decode/PictureCache.h"

#include "videoengine/common/BgraConverter.h"
#include "videoengine/common/FfmpegUtil.h"

#include <deque>
#include <list>
#include <mutex>
#include <unordered_map>

#include <sys/stat.h>

namespace ve {
namespace {

struct CachedPicture {
    std::string path;
    timespec modified{};
    off_t size = 0;
    size_t bytes = 0;
    std::shared_ptr<const Picture> picture;
};

// Most recently used first. The index points into the list; a hit moves its node to the front
// (a splice: no allocation on the per-frame path).
std::mutex g_cacheMutex;
std::list<CachedPicture> g_recent;
std::unordered_map<std::string, std::list<CachedPicture>::iterator> g_index;
size_t g_bytes = 0;
size_t g_budget = kPictureCacheBudget;
// Pictures decoded only to check a new caption's file are kept while the cache holds less than
// this share of its bound.
constexpr size_t kCheckedShare = 4;

// Files decoded ahead of their captions on another thread (checkPictureAhead), as they were then:
// the caption made later on the window's thread finds its file here and does not decode it again.
// A record is used once; the oldest go beyond the bound (a few batches of an import's pictures).
struct CheckedFile {
    timespec modified{};
    off_t size = 0;
};
std::unordered_map<std::string, CheckedFile> g_checked;
std::deque<std::string> g_checkedOrder;
constexpr size_t kCheckedFiles = 4096;

size_t bytesOf(const Picture& p) {
    return p.bgra.size() + sizeof(Picture);
}

void dropLocked(std::list<CachedPicture>::iterator it) {
    g_bytes -= it->bytes;
    g_index.erase(it->path);
    g_recent.erase(it);
}

// Lets the least recently used go until the rest fits; the newest always stays.
void trimLocked() {
    while (g_bytes > g_budget && g_recent.size() > 1)
        dropLocked(std::prev(g_recent.end()));
}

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
        auto found = g_index.find(path);
        if (found != g_index.end()) {
            const auto it = found->second;
            if (it->modified.tv_sec == modified.tv_sec && it->modified.tv_nsec == modified.tv_nsec &&
                it->size == size) {
                g_recent.splice(g_recent.begin(), g_recent, it);
                return it->picture;
            }
        }
    }
    std::shared_ptr<const Picture> picture = decodePicture(path);
    if (!picture)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    if (auto found = g_index.find(path); found != g_index.end())
        dropLocked(found->second); // an older picture of the file, or one decoded meanwhile
    g_recent.push_front(CachedPicture{path, modified, size, bytesOf(*picture), picture});
    g_index.emplace(path, g_recent.begin());
    g_bytes += g_recent.front().bytes;
    trimLocked();
    return picture;
}

namespace {

// Keeps a picture decoded only to check its file behind every picture shown: the first to go when
// room is needed, and only while such pictures fill less than a quarter of the bound. An import
// makes a caption for each of thousands of subtitles, few of which are shown soon; holding all
// their pictures up to the bound added that much to the memory an import needs.
void keepCheckedLocked(const std::string& path, const struct stat& info,
                       const std::shared_ptr<const Picture>& picture) {
    const size_t bytes = bytesOf(*picture);
    if (!g_index.count(path) && g_bytes + bytes <= g_budget / kCheckedShare) {
        g_recent.push_back(CachedPicture{path, info.st_mtim, info.st_size, bytes, picture});
        g_index.emplace(path, std::prev(g_recent.end()));
        g_bytes += g_recent.back().bytes;
        trimLocked();
    }
}

bool sameFile(const CheckedFile& a, const struct stat& info) {
    return a.modified.tv_sec == info.st_mtim.tv_sec && a.modified.tv_nsec == info.st_mtim.tv_nsec &&
           a.size == info.st_size;
}

} // namespace

bool pictureReadable(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    {
        std::lock_guard<std::mutex> lock(g_cacheMutex);
        if (g_index.count(path))
            return true;
        // Checked ahead and unchanged since: used up here (its name stays in the order until the
        // bound pushes it out; a name found there without a record is passed over).
        if (auto found = g_checked.find(path); found != g_checked.end()) {
            const bool same = sameFile(found->second, info);
            g_checked.erase(found);
            if (same)
                return true;
        }
    }
    std::shared_ptr<const Picture> picture = decodePicture(path);
    if (!picture)
        return false;
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    keepCheckedLocked(path, info, picture);
    return true;
}

bool checkPictureAhead(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::shared_ptr<const Picture> picture = decodePicture(path);
    if (!picture)
        return false;
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    keepCheckedLocked(path, info, picture);
    if (g_checked.insert_or_assign(path, CheckedFile{info.st_mtim, info.st_size}).second)
        g_checkedOrder.push_back(path);
    while (g_checkedOrder.size() > kCheckedFiles) {
        g_checked.erase(g_checkedOrder.front());
        g_checkedOrder.pop_front();
    }
    return true;
}

void clearPictureCache() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_index.clear();
    g_recent.clear();
    g_bytes = 0;
    g_checked.clear();
    g_checkedOrder.clear();
}

void forgetPictures(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    for (const std::string& path : paths)
        if (auto found = g_index.find(path); found != g_index.end())
            dropLocked(found->second);
}

void setPictureCacheBudget(size_t bytes) {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_budget = bytes;
    trimLocked();
}

size_t pictureCacheBudget() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    return g_budget;
}

int pictureCacheSize() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    return static_cast<int>(g_recent.size());
}

size_t pictureCacheBytes() {
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    return g_bytes;
}

} // namespace ve
