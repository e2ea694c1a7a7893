/*
 * Turns BGRA pictures into palette pictures in two passes over the same sequence, each run by an
 * FFmpeg filter graph. The first pass gathers colours with addStatistics until endStatistics draws
 * one palette from them and builds the second graph around it. Then mapPush feeds the pictures
 * again, mapPull takes the mapped ones and mapEnd closes the input. The mapping calls return
 * EINVAL while the second graph does not exist. Both passes copy their input through one shared
 * buffer pool.
 */
#include "videoengine/encode/EncoderGif.h"

#include "videoengine/common/FfmpegUtil.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/imgutils.h>
}

#include <string>

namespace ve {

namespace {

struct PoolCloser {
    void operator()(AVBufferPool* pool) const { av_buffer_pool_uninit(&pool); }
};
// Buffers go back to the pool when the filters let go of them; the pool itself is freed once the
// last of them has come back.
using PoolPtr = std::unique_ptr<AVBufferPool, PoolCloser>;

// A graph with named buffer sources and one sink, built from a filter description.
struct Graph {
    // Owns the filter contexts below: once it is reset they dangle, so test this pointer, not
    // theirs, before using the graph.
    FilterGraphPtr graph;
    AVFilterContext* source = nullptr;
    AVFilterContext* palette = nullptr; // second source (paletteuse only)
    AVFilterContext* sink = nullptr;
};

int addSource(AVFilterGraph* graph, const char* name, const std::string& args, AVFilterContext** out) {
    return avfilter_graph_create_filter(out, avfilter_get_by_name("buffer"), name, args.c_str(), nullptr,
                                        graph);
}

// Creates the end points by hand, then lets the parser join them to the description. Empty
// paletteArgs mean a graph with a single input, and g.palette stays null.
int buildPaletteGraph(Graph& g, const std::string& sourceArgs, const std::string& paletteArgs,
                      const char* description) {
    g.graph.reset(avfilter_graph_alloc());
    if (!g.graph)
        return AVERROR(ENOMEM);
    g.graph->nb_threads = 1;
    int ret = addSource(g.graph.get(), "in", sourceArgs, &g.source);
    if (ret >= 0 && !paletteArgs.empty())
        ret = addSource(g.graph.get(), "pal", paletteArgs, &g.palette);
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&g.sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                           nullptr, g.graph.get());
    if (ret < 0)
        return ret;
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* palOut = g.palette ? avfilter_inout_alloc() : nullptr;
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs || (g.palette && !palOut)) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&palOut);
        avfilter_inout_free(&inputs);
        return AVERROR(ENOMEM);
    }
    // The names are seen from outside the description: a source's open output feeds its [in] or
    // [pal] label, and the sink's open input takes [out]. They must match the labels in the
    // description.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = g.source;
    // From here the palette's entry hangs on this list, so freeing outputs frees both. The error
    // path above has to free it separately.
    outputs->next = palOut;
    if (palOut) {
        palOut->name = av_strdup("pal");
        palOut->filter_ctx = g.palette;
    }
    inputs->name = av_strdup("out");
    inputs->filter_ctx = g.sink;
    ret = avfilter_graph_parse_ptr(g.graph.get(), description, &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (ret < 0)
        return ret;
    return avfilter_graph_config(g.graph.get(), nullptr);
}

} // namespace

class EncoderGifPrivate {
public:
    int width, height, fpsNum, fpsDen;
    Graph stats, mapper;
    FramePtr palette{av_frame_alloc()};
    FramePtr picture{av_frame_alloc()};
    PoolPtr pool;
    // Picture numbers used as time stamps, one count per pass. The time base is the inverse of the
    // frame rate: at 25/1 it is 1/25 s, so picture 10 stands at 0.4 s.
    int64_t nextStats = 0, nextMap = 0;

    std::string pictureArgs() const {
        return "video_size=" + std::to_string(width) + "x" + std::to_string(height) +
               ":pix_fmt=" + std::to_string(AV_PIX_FMT_BGRA) + ":time_base=" + std::to_string(fpsDen) + "/" +
               std::to_string(fpsNum) + ":pixel_aspect=1/1";
    }

    // Copies a caller's BGRA picture into the graph. The copies come from a pool: a fresh buffer for
    // every picture (a large allocation and its page faults) was the cost of each GIF frame.
    int push(AVFilterContext* source, const uint8_t* bgra, int stride, int64_t pts) {
        // A successful add takes the buffer and leaves picture blank; after a failed one it still
        // holds its buffer, which goes back to the pool here.
        av_frame_unref(picture.get());
        // Rows are padded to a multiple of 64 bytes: a width of 500 needs 2000 and gets 2048. The
        // caller's stride may differ, so the copy below goes row by row.
        const int linesize = FFALIGN(width * 4, 64);
        if (!pool)
            pool.reset(av_buffer_pool_init(static_cast<size_t>(linesize) * height + 64, nullptr));
        AVBufferRef* buffer = pool ? av_buffer_pool_get(pool.get()) : nullptr;
        if (!buffer)
            return AVERROR(ENOMEM);
        picture->buf[0] = buffer;
        picture->data[0] = buffer->data;
        picture->linesize[0] = linesize;
        picture->format = AV_PIX_FMT_BGRA;
        picture->width = width;
        picture->height = height;
        av_image_copy_plane(picture->data[0], picture->linesize[0], bgra, stride, width * 4, height);
        picture->pts = pts;
        return av_buffersrc_add_frame(source, picture.get());
    }
};

EncoderGif::EncoderGif(int width, int height, int fpsNum, int fpsDen)
    : d(std::make_unique<EncoderGifPrivate>()) {
    d->width = width;
    d->height = height;
    d->fpsNum = fpsNum;
    d->fpsDen = fpsDen;
}

EncoderGif::~EncoderGif() = default;

int EncoderGif::addStatistics(const uint8_t* bgra, int stride) {
    if (!d->stats.graph) {
        int ret = buildPaletteGraph(d->stats, d->pictureArgs(), {}, "[in]palettegen=stats_mode=full[out]");
        if (ret < 0)
            return ret;
    }
    return d->push(d->stats.source, bgra, stride, d->nextStats++);
}

int EncoderGif::endStatistics() {
    if (!d->stats.graph)
        return AVERROR(EINVAL);
    // The end of input makes palettegen give out its palette; in this mode it yields none before.
    int ret = av_buffersrc_add_frame(d->stats.source, nullptr);
    if (ret < 0)
        return ret;
    ret = av_buffersink_get_frame(d->stats.sink, d->palette.get());
    // The palette frame holds its own reference, so the graph can go before the result is checked,
    // which frees it on failure too.
    d->stats.graph.reset();
    if (ret < 0)
        return ret;
    // The mapper takes the palette once; it stays in force for every later picture.
    const std::string paletteArgs =
        "video_size=" + std::to_string(d->palette->width) + "x" + std::to_string(d->palette->height) +
        ":pix_fmt=" + std::to_string(d->palette->format) + ":time_base=" + std::to_string(d->fpsDen) + "/" +
        std::to_string(d->fpsNum) + ":pixel_aspect=1/1";
    ret = buildPaletteGraph(d->mapper, d->pictureArgs(), paletteArgs,
                            "[in][pal]paletteuse=dither=sierra2_4a[out]");
    if (ret < 0)
        return ret;
    // Time 0 is also that of the first mapped picture, so the palette applies from there on.
    d->palette->pts = 0;
    ret = av_buffersrc_add_frame(d->mapper.palette, d->palette.get());
    if (ret < 0)
        return ret;
    // Closing the palette input tells paletteuse that no later palette follows, so it need not
    // wait for one.
    return av_buffersrc_add_frame(d->mapper.palette, nullptr);
}

int EncoderGif::mapPush(const uint8_t* bgra, int stride) {
    if (!d->mapper.graph)
        return AVERROR(EINVAL);
    return d->push(d->mapper.source, bgra, stride, d->nextMap++);
}

int EncoderGif::mapEnd() {
    if (!d->mapper.graph)
        return AVERROR(EINVAL);
    // Pictures may still be queued after this; keep calling mapPull until it returns AVERROR_EOF.
    return av_buffersrc_add_frame(d->mapper.source, nullptr);
}

// AVERROR(EAGAIN) means the graph wants another picture first, not a failure. The caller owns what
// lands in out and must unreference it before reusing the frame.
int EncoderGif::mapPull(AVFrame* out) {
    if (!d->mapper.graph)
        return AVERROR(EINVAL);
    return av_buffersink_get_frame(d->mapper.sink, out);
}

} // namespace ve
