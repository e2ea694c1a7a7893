#include "videoengine/decode/Probe.h"

#include "videoengine/VideoEngine.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/FfmpegUtil.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include <sys/stat.h>

namespace ve {
namespace {

int64_t streamDurationUs(const AVStream* stream) {
    if (stream->duration == AV_NOPTS_VALUE || stream->duration <= 0)
        return 0;
    return av_rescale_q(stream->duration, stream->time_base, AV_TIME_BASE_Q);
}

std::string longName(AVCodecID id) {
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(id);
    return descriptor && descriptor->long_name ? descriptor->long_name : "";
}

bool isPictureDemuxer(const AVInputFormat* format) {
    const std::string name = format->name;
    return name == "image2" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0);
}

double rationalOrZero(AVRational r) {
    return (r.num > 0 && r.den > 0) ? av_q2d(r) : 0.0;
}

// What a file's probe answered, for as long as the file stays the same one: a project places the
// same file in many items (cuts of one recording, a picture used again), and each item's media
// would otherwise open and read it anew. Same file: same device, inode, size and modification time.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};
struct KnownProbe {
    FileIdentity file;
    MediaInfo info;
};
// Bounded: a full cache drops an entry for each new one (a few hundred bytes each).
constexpr size_t kMaxKnownProbes = 16384;
std::mutex g_knownMutex;
std::unordered_map<std::string, KnownProbe> g_known;

// The model build running on this thread: the files it checked already. A build runs on one
// thread in one go (the preview's on the GUI thread, an export's on its own), so a file it checked
// is not looked at again until it ends; another thread checks for itself.
struct ProbeBatch {
    int depth = 0;
    std::unordered_set<std::string> checked;
};
thread_local ProbeBatch t_batch;

// The kept answer for a file this thread's build checked already; false when there is none.
bool answerFromBatch(const std::string& path, MediaInfo& info) {
    if (t_batch.depth == 0 || !t_batch.checked.count(path))
        return false;
    std::lock_guard<std::mutex> guard(g_knownMutex);
    auto it = g_known.find(path);
    if (it == g_known.end())
        return false;
    info = it->second.info;
    return true;
}

void rememberInBatch(const std::string& path) {
    if (t_batch.depth > 0)
        t_batch.checked.insert(path);
}

int probeFile(const std::string& path, MediaInfo& info) {
    FormatPtr format;
    int ret = openInputFile(path, format);
    if (ret < 0) {
        log(LogLevel::Info, "cannot open %s: %s", path.c_str(), ffmpegErrorText(ret).c_str());
        return VE_ERROR_OPEN_FILE;
    }
    AVFormatContext* fmt = format.get();
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVCodecParameters* par = fmt->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_AUDIO)
            ++info.audioStreams;
        else if (par->codec_type == AVMEDIA_TYPE_VIDEO &&
                 !(fmt->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
            ++info.videoStreams;
    }

    const int videoIndex = findStream(fmt, AVMEDIA_TYPE_VIDEO);
    if (videoIndex >= 0) {
        const AVStream* stream = fmt->streams[videoIndex];
        const AVCodecParameters* par = stream->codecpar;
        if (par->width > 0 && par->height > 0) {
            info.hasVideo = true;
            info.videoCodec = avcodec_get_name(par->codec_id);
            info.videoCodecLong = longName(par->codec_id);
            info.rotation = streamRotation(stream);
            AVRational sar = par->sample_aspect_ratio;
            if (sar.num <= 0 || sar.den <= 0)
                sar = stream->sample_aspect_ratio;
            const double pixelAspect = (sar.num > 0 && sar.den > 0) ? av_q2d(sar) : 1.0;
            double aspect = pixelAspect * par->width / par->height;
            info.width = par->width;
            info.height = par->height;
            if (info.rotation == 90 || info.rotation == 270) {
                std::swap(info.width, info.height);
                aspect = 1.0 / aspect;
            }
            info.aspect = aspect;
            info.frameRate = rationalOrZero(stream->avg_frame_rate);
            if (info.frameRate <= 0)
                info.frameRate = rationalOrZero(stream->r_frame_rate);
            info.videoBitrate = par->bit_rate;
            info.videoDuration = streamDurationUs(stream);
            info.stillPicture = isPictureDemuxer(fmt->iformat);
        }
    }

    const int audioIndex = findStream(fmt, AVMEDIA_TYPE_AUDIO);
    if (audioIndex >= 0) {
        const AVStream* stream = fmt->streams[audioIndex];
        const AVCodecParameters* par = stream->codecpar;
        info.channels = par->ch_layout.nb_channels;
        info.sampleRate = par->sample_rate;
        if (info.channels > 0 && info.sampleRate > 0) {
            info.hasAudio = true;
            info.audioCodec = avcodec_get_name(par->codec_id);
            info.audioCodecLong = longName(par->codec_id);
            info.audioBitrate = par->bit_rate;
            info.audioDuration = streamDurationUs(stream);
        }
    }
    if (!info.hasVideo && !info.hasAudio)
        return VE_ERROR_OPEN_FILE;

    if (info.stillPicture) {
        // One frame: short enough for the import's picture rule (below 50,000 µs), never 0, so a
        // picture always probes as a valid media.
        const double fps = info.frameRate > 0 ? info.frameRate : 25.0;
        info.duration = info.videoDuration = static_cast<int64_t>(1000000.0 / fps + 0.5);
    } else if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
        info.duration = fmt->duration;
    } else {
        info.duration = std::max(info.videoDuration, info.audioDuration);
    }
    // Containers such as Matroska carry only an overall bit rate: the picture gets what the sound
    // does not use.
    if (info.hasVideo && !info.stillPicture && info.videoBitrate <= 0 && fmt->bit_rate > 0)
        info.videoBitrate = std::max<int64_t>(0, fmt->bit_rate - info.audioBitrate);
    return VE_RESULT_OK;
}

} // namespace

int probeMedia(const std::string& path, MediaInfo& info) {
    info = MediaInfo();
    if (answerFromBatch(path, info))
        return VE_RESULT_OK;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return VE_ERROR_OPEN_FILE;
    const FileIdentity file{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    {
        std::lock_guard<std::mutex> guard(g_knownMutex);
        auto it = g_known.find(path);
        if (it != g_known.end() && it->second.file == file) {
            info = it->second.info;
            rememberInBatch(path);
            return VE_RESULT_OK;
        }
    }
    const int result = probeFile(path, info);
    if (result != VE_RESULT_OK) {
        info = MediaInfo();
        return result;
    }
    {
        std::lock_guard<std::mutex> guard(g_knownMutex);
        if (g_known.size() >= kMaxKnownProbes && !g_known.count(path))
            g_known.erase(g_known.begin());
        g_known[path] = KnownProbe{file, info};
    }
    rememberInBatch(path);
    return VE_RESULT_OK;
}

void beginProbeBatch() {
    ++t_batch.depth;
}

void endProbeBatch() {
    if (t_batch.depth > 0 && --t_batch.depth == 0)
        t_batch.checked = {}; // frees the set's table too
}

} // namespace ve
