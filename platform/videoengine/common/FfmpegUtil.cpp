/*
 * Opens media inputs under a guard and supplies the decoder, seek and stream-choice steps that
 * follow. openInputFile probes the content, turns away the listed formats, then opens a context
 * whose interrupt callback and io_open both lead to one InputGuard with the permitted URL and the
 * deadline. FormatCloser finds that guard again and frees it after the context, so a FormatPtr
 * owns both. The other helpers keep no state between calls.
 */
#include "videoengine/common/FfmpegUtil.h"

#include "videoengine/common/EngineLog.h"

extern "C" {
#include <libavutil/display.h>
#include <libavutil/time.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <sys/stat.h>
#include <vector>

namespace ve {

namespace {

// Lives as long as the input's format context: FFmpeg copies the interrupt callback into every I/O
// context it opens, so the callback's state must outlast them all.
struct InputGuard {
    std::string url;                 // the one file the input may open
    std::atomic<int64_t> deadlineUs; // av_gettime_relative() after which I/O gives up
    decltype(AVFormatContext::io_open) defaultOpen = nullptr;
};

int interruptAfterDeadline(void* opaque) {
    const auto* guard = static_cast<const InputGuard*>(opaque);
    // A result of 1 makes FFmpeg abandon the blocking operation.
    return av_gettime_relative() > guard->deadlineUs.load() ? 1 : 0;
}

bool isRegularFile(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file passes; a path that cannot be
    // examined counts as not regular.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int openOnlyTheNamedFile(AVFormatContext* s, AVIOContext** pb, const char* url, int flags,
                         AVDictionary** options) {
    auto* guard = static_cast<InputGuard*>(s->opaque);
    // The comparison is exact and includes the "file:" prefix that openInputFile puts on the URL,
    // so another spelling of the same path is refused too.
    if (!url || guard->url != url || (flags & AVIO_FLAG_WRITE)) {
        log(LogLevel::Warning, "refused to open %s while reading %s", url ? url : "(null)",
            guard->url.c_str());
        return AVERROR(EPERM);
    }
    return guard->defaultOpen(s, pb, url, flags, options);
}

// The io_open pointer serves as the mark of a guarded input: a context with another callback, such
// as an output, may use opaque for something else, so it yields null and nothing is deleted.
InputGuard* guardOf(const AVFormatContext* format) {
    return format && format->io_open == openOnlyTheNamedFile ? static_cast<InputGuard*>(format->opaque)
                                                             : nullptr;
}

constexpr const char* kFurtherFileFormats[] = {
    "hls", "applehttp",          "dash",     "concat",      "imf",    "vobsub", "mlv", "sdp", "rtsp",
    "rtp", "webm_dash_manifest", "avisynth", "vapoursynth", "libgme",
};

// The format the content of the named file shows, found by reading its beginning only.
int probeFormat(InputGuard& guard, const AVInputFormat** format) {
    AVIOInterruptCB interrupt{interruptAfterDeadline, &guard};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVIOContext* pb = nullptr;
    int ret = avio_open2(&pb, guard.url.c_str(), AVIO_FLAG_READ, &interrupt, &options);
    av_dict_free(&options);
    if (ret < 0)
        return ret;
    ret = av_probe_input_buffer2(pb, format, guard.url.c_str(), nullptr, 0, 0);
    avio_closep(&pb);
    // A successful probe returns a score, which is folded to 0 so that callers see only success or
    // an error.
    return ret < 0 ? ret : 0;
}

} // namespace

void FormatCloser::operator()(AVFormatContext* p) const {
    // The guard must be looked up first, because closing frees the context and nulls p. It is
    // deleted last, because closing may still consult the interrupt callback.
    InputGuard* guard = guardOf(p);
    avformat_close_input(&p);
    delete guard;
}

bool opensFurtherFiles(const AVInputFormat* format) {
    if (!format || !format->name)
        return false;
    // A demuxer may answer to several comma-separated names.
    const std::string names = std::string(",") + format->name + ",";
    // The commas on both sides make only whole names match: "mov,mp4" is searched as ",mov,mp4,",
    // where "mp4" would be found but "mp" would not.
    for (const char* refused : kFurtherFileFormats) {
        if (names.find(std::string(",") + refused + ",") != std::string::npos)
            return true;
    }
    return false;
}

int openInputFile(const std::string& path, FormatPtr& out, bool findStreamInfo, int timeoutMs) {
    out.reset();
    routeFfmpegLog();
    if (path.empty())
        return AVERROR(ENOENT);
    if (!isRegularFile(path))
        return AVERROR(EINVAL);
    auto guard = std::make_unique<InputGuard>();
    guard->url = "file:" + path;
    // The clock starts before probing, so the probe, the header and the stream information share
    // one allowance. The default 15000 ms becomes 15,000,000 µs; a negative timeout counts as 0.
    guard->deadlineUs = av_gettime_relative() + int64_t(std::max(0, timeoutMs)) * 1000;

    // Decide on the format before any demuxer reads its header: a playlist's header already opens
    // the files it names.
    const AVInputFormat* inputFormat = nullptr;
    int ret = probeFormat(*guard, &inputFormat);
    if (ret < 0)
        return ret;
    if (opensFurtherFiles(inputFormat)) {
        log(LogLevel::Info, "refused %s: a %s input opens further files", path.c_str(), inputFormat->name);
        return kRefusedInput;
    }

    AVFormatContext* format = avformat_alloc_context();
    if (!format)
        return AVERROR(ENOMEM);
    format->interrupt_callback = {interruptAfterDeadline, guard.get()};
    format->opaque = guard.get();
    // The default callback is saved before it is replaced, since openOnlyTheNamedFile forwards
    // permitted opens to it.
    guard->defaultOpen = format->io_open;
    format->io_open = openOnlyTheNamedFile;

    AVDictionary* options = nullptr;
    // Enough for the stream parameters of ordinary files; keeps a folder import quick.
    av_dict_set(&options, "probesize", "2000000", 0);
    av_dict_set(&options, "analyzeduration", "2000000", 0);
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "pattern_type", "none", 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    ret = avformat_open_input(&format, guard->url.c_str(), inputFormat, &options); // frees it on failure
    av_dict_free(&options);
    if (ret < 0)
        return ret;
    // Until here the unique_ptr frees the guard on each early return. Now the closer takes over,
    // and g stays valid for as long as out holds the context.
    InputGuard* g = guard.release();
    out.reset(format); // the closer frees the guard with the context
    if (findStreamInfo) {
        // Reading the stream information decodes a first frame: bounded like every decoder.
        std::vector<AVDictionary*> streamOptions(format->nb_streams, nullptr);
        for (AVDictionary*& o : streamOptions)
            av_dict_set_int(&o, "max_pixels", kMaxDecodePixels, 0);
        ret = avformat_find_stream_info(format, streamOptions.empty() ? nullptr : streamOptions.data());
        // The call may leave unused options in these dictionaries or replace them, so each is
        // freed whether it succeeded or not.
        for (AVDictionary*& o : streamOptions)
            av_dict_free(&o);
        if (ret < 0) {
            out.reset();
            return ret;
        }
    }
    // Reading from here on (playback, export) is not bounded in time.
    g->deadlineUs = INT64_MAX;
    return 0;
}

int openDecoder(const AVStream* stream, int threads, CodecPtr& out,
                const std::function<void(AVCodecContext*)>& beforeOpen) {
    out.reset();
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return AVERROR_DECODER_NOT_FOUND;
    // The context stays local until it has opened, so out is empty after a failure.
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context)
        return AVERROR(ENOMEM);
    int ret = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (ret < 0)
        return ret;
    context->pkt_timebase = stream->time_base;
    context->thread_count = threads;
    context->max_pixels = kMaxDecodePixels;
    // The hook runs after the stream's parameters and the defaults above are set, so it can
    // override them, the thread count and pixel limit included.
    if (beforeOpen)
        beforeOpen(context.get());
    ret = avcodec_open2(context.get(), codec, nullptr);
    if (ret < 0)
        return ret;
    out = std::move(context);
    return 0;
}

int seekSoundBefore(AVFormatContext* format, int stream, int64_t ts) {
    auto seek = [&](int64_t target) {
        int ret = av_seek_frame(format, stream, target, AVSEEK_FLAG_BACKWARD);
        // The second attempt gives a range instead of a direction: any position up to target will
        // do, but none after it.
        if (ret < 0)
            ret = avformat_seek_file(format, stream, INT64_MIN, target, target, 0);
        return ret;
    };
    int ret = seek(ts);
    const AVStream* st = format->streams[stream];
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    // Only a target before the start is retried there. With a start of 0, a refused ts of -1024
    // becomes a seek to 0, while a refused ts of 5000 returns its error.
    if (ret < 0 && ts < start)
        ret = seek(start);
    return ret;
}

int findStream(AVFormatContext* format, AVMediaType type) {
    int best = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->codecpar->codec_type != type)
            continue;
        if (type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        // The first match is kept until a stream marked default replaces it and ends the search:
        // with sound in streams 1 and 2 and only 2 marked default, the result is 2.
        if (best < 0 || (stream->disposition & AV_DISPOSITION_DEFAULT))
            best = static_cast<int>(i);
        if (stream->disposition & AV_DISPOSITION_DEFAULT)
            break;
    }
    return best;
}

int streamRotation(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    // FFmpeg reports the angle counterclockwise, hence the sign change. A reported 90 becomes -90,
    // then 270 once 360 is added; a reported 45 becomes 315, which is no quarter turn and gives 0.
    int clockwise = static_cast<int>(std::lround(-counterClockwise)) % 360;
    if (clockwise < 0)
        clockwise += 360;
    // Only quarter turns are honoured; anything else is shown unrotated.
    return (clockwise % 90 == 0) ? clockwise : 0;
}

std::string ffmpegErrorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

} // namespace ve
