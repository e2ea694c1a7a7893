#include "videoengine/render/Renderer.h"

#include "videoengine/api/ApiSupport.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/YuvFromBgra.h"
#include "videoengine/decode/PictureCache.h"
#include "videoengine/decode/VideoSource.h"
#include "videoengine/model/MediaAnimationConfig.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Compositor.h"
#include "videoengine/render/FramePlan.h"
#include "videoengine/render/MaterialConfig.h"
#include "videoengine/render/MaterialRenderer.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>

namespace ve {
namespace {

// A decoder closed after this many frames without use; bounds memory while scenes come and go.
constexpr uint64_t kIdleFramesBeforeClose = 90;
constexpr int kMaxPictureSide = 8192;

// One media's source; closed after a while without use.
struct SourceSlot {
    std::unique_ptr<VideoSource> source;
    bool failed = false;
    uint64_t lastUse = 0;
};

// A frame being drawn. It is cleared to opaque black just before the first thing is drawn, unless
// that thing replaces every pixel (a full-frame opaque clip): one full-frame pass less.
struct Canvas {
    ImageView view;
    bool cleared = false;
    void prepare(bool coversAll) {
        if (!cleared && !coversAll)
            fillColour(view, 0x000000FF);
        cleared = true;
    }
};

// A still picture (a caption) sampled once for where it stands on the frame; drawn from here while
// its picture, place and frame size stay the same, so a caption costs its visible pixels per frame.
struct PlacedSlot {
    std::shared_ptr<const Picture> picture; // null: free
    Placement geometry;
    PlacedPicture placed;
    uint64_t lastUse = 0;
};

bool sameGeometry(const Placement& a, const Placement& b) {
    return a.srcLeft == b.srcLeft && a.srcTop == b.srcTop && a.srcRight == b.srcRight &&
           a.srcBottom == b.srcBottom && a.left == b.left && a.top == b.top && a.right == b.right &&
           a.bottom == b.bottom && a.flip == b.flip && a.angle == b.angle;
}

// Whether a placement fills the frame exactly, whole pixels one to one.
bool fillsFrame(const Placement& p, int width, int height) {
    return std::fabs(p.left) < kWholePixelSnap && std::fabs(p.top) < kWholePixelSnap &&
           std::fabs(p.right - width) < kWholePixelSnap && std::fabs(p.bottom - height) < kWholePixelSnap &&
           std::fmod(p.angle, 360.0) == 0 && p.opacity >= 1 && p.flip == Flip::None;
}

// Where a video layer lands in a 4:2:0 frame when its clip can be scaled straight to it: drawn
// opaque and unchanged (whole picture, not turned or mirrored, no effects, normal blending), its
// rectangle on even pixels (whole chroma samples: at most a pixel from its exact place, no second
// resampling) and inside the frame. False for any other layer.
struct EvenBox {
    int left = 0, top = 0, width = 0, height = 0;
};
bool scaledBoxOf(const LayerPlan& layer, const Placement& p, int frameWidth, int frameHeight, EvenBox& box) {
    if (layer.source != LayerPlan::Source::Video || layer.fillColour || layer.blurredBackground ||
        layer.overlayBlend || !layer.effects.none() || layer.blendMode != BlendMode::Normal ||
        layer.srcLeft != 0 || layer.srcTop != 0 || layer.srcRight != 1 || layer.srcBottom != 1 ||
        p.opacity < 1 || p.flip != Flip::None || std::fmod(p.angle, 360.0) != 0)
        return false;
    const auto even = [](double v) { return 2 * static_cast<long>(std::lround(v / 2)); };
    const long x0 = even(p.left), y0 = even(p.top), x1 = even(p.right), y1 = even(p.bottom);
    if (x0 < 0 || y0 < 0 || x1 > frameWidth || y1 > frameHeight || x1 - x0 < 2 || y1 - y0 < 2)
        return false;
    box = {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    return true;
}

struct LuminanceMap {
    std::string path;
    int width = 0, height = 0;
    std::vector<uint8_t> values;
};

} // namespace

class RendererPrivate {
public:
    std::shared_ptr<VirtualVideo> vv;
    int threads = 2;
    size_t recentBudget = 0;
    bool forwardOnly = false;
    bool skipLoopFilter = false; // a playing preview behind its clock
    bool nearest = false;        // a dragged play head: pictures at hand
    bool roughFrame = false;     // a picture of the frame rendered last was decoded without the loop filter
    uint64_t frameCounter = 0;
    std::map<uint64_t, SourceSlot> sources;
    std::set<std::string> reported;
    FramePlan plan;
    std::vector<uint8_t> incoming;
    MaterialRenderer materials; // filters, video effects and shader transitions
    std::vector<uint8_t> scratch;
    std::vector<PlacedSlot> placed;
    LuminanceMap luminance;
    VideoRequest request; // reused: copying the effects into it keeps their storage
    VideoRequest prefetchRequest;
    // The frame rendered next, when the caller named it: each clip's source time in it.
    FramePlan nextPlan;
    bool nextKnown = false;
    int64_t closedSeeks = 0;           // seeks of sources closed since
    int64_t closedSeeksBack = 0;       // of those, seeks back
    int64_t closedDecoded = 0;         // frames decoded by sources closed since
    int planWidth = 0, planHeight = 0; // the size of the frame being rendered
    VEErrorNotifyCallback errorCallback = nullptr;
    // The plan of a frame renderYuv declined, for the render() of the same frame that follows.
    struct {
        bool pending = false;
        int64_t t = 0, next = 0;
        int width = 0, height = 0;
    } declined;
    PlacedPicture placedVideo; // a video layer sampled for putting over 4:2:0 planes

    // Builds the plan of the frame (or takes the one renderYuv declined); a VE_* result.
    int preparePlan(int64_t t, int width, int height, int64_t next);
    // Closes what went unused for a while, after a frame was drawn.
    void finishFrame();
    // Whether the planned frame can be drawn into 4:2:0 planes (see Renderer::renderYuv).
    bool suitsYuv(int width, int height);
    bool drawYuv(uint8_t* const planes[3], const int strides[3], int width, int height, YuvMatrix matrix);
    void drawLayerYuv(const LayerPlan& layer, YuvMatrix matrix, uint8_t* const planes[3],
                      const int strides[3], int width, int height);
    // A video layer's picture for the frame (its clip reads the next frame ahead); null after
    // reporting a failure.
    const VideoSource::Picture* fetchPicture(const LayerPlan& layer, const Placement& p, int frameWidth,
                                             int frameHeight);
    // The part of the picture the layer shows, in its pixels.
    static void setSourceRegion(Placement& p, const LayerPlan& layer, const VideoSource::Picture& picture);
    // A caption's picture (the large one where the frame needs it); null after reporting a failure.
    std::shared_ptr<const Picture> captionPicture(const LayerPlan& layer, double destHeight);
    void drawLayers(Canvas& canvas, const std::vector<LayerPlan>& layers);
    void drawLayer(Canvas& canvas, const LayerPlan& layer);
    Placement placementOf(const LayerPlan& layer, int frameWidth, int frameHeight);
    // Keeps the request's times before the layer's cut end (after fillRequest and the next time).
    static void endAtCut(VideoRequest& r, const LayerPlan& layer, const VideoSource& source);
    void fillRequest(VideoRequest& r, const LayerPlan& layer, const Placement& p, int frameWidth,
                     int frameHeight) const;
    // matrix: the frame is drawn into 4:2:0 planes of it (layers that can be are scaled straight).
    void prefetchVideoLayers(const YuvMatrix* matrix = nullptr);
    VideoSource* videoSource(const LayerPlan& layer);
    int64_t nextSourceTime(uint64_t sourceKey) const;
    void drawBlurredBackground(ImageView frame, const VideoSource::Picture& picture);
    const PlacedPicture& placedFor(const std::shared_ptr<const Picture>& picture, const Placement& p,
                                   int frameWidth, int frameHeight);
    void dropIdlePlaced();
    const uint8_t* luminanceFor(const std::string& path, int width, int height);
    void reportFailure(const std::string& path, uint8_t code);
};

void RendererPrivate::reportFailure(const std::string& path, uint8_t code) {
    if (!reported.insert(path).second)
        return;
    log(LogLevel::Warning, "renderer: cannot decode %s", path.c_str());
    if (errorCallback)
        errorCallback(code, path.c_str());
}

VideoSource* RendererPrivate::videoSource(const LayerPlan& layer) {
    SourceSlot& slot = sources[layer.sourceKey];
    slot.lastUse = frameCounter;
    if (!slot.source && !slot.failed) {
        slot.source = VideoSource::open(layer.path, threads, recentBudget, forwardOnly);
        if (!slot.source) {
            slot.failed = true;
            reportFailure(layer.path,
                          fileExists(layer.path.c_str()) ? VE_ERROR_LOAD_FILE : VE_ERROR_FILE_NOT_EXIST);
        }
    }
    return slot.source.get();
}

int64_t RendererPrivate::nextSourceTime(uint64_t sourceKey) const {
    if (!nextKnown)
        return VideoRequest::kGuessNext;
    for (const std::vector<LayerPlan>* layers : {&nextPlan.scene, &nextPlan.incoming, &nextPlan.above})
        for (const LayerPlan& layer : *layers)
            if (layer.source == LayerPlan::Source::Video && layer.sourceKey == sourceKey)
                return layer.sourceTime;
    return -1; // not in the next frame: nothing to read ahead
}

const PlacedPicture& RendererPrivate::placedFor(const std::shared_ptr<const Picture>& picture,
                                                const Placement& p, int frameWidth, int frameHeight) {
    PlacedSlot* free = nullptr;
    for (PlacedSlot& slot : placed) {
        if (slot.picture == picture && sameGeometry(slot.geometry, p) &&
            slot.placed.frameWidth == frameWidth && slot.placed.frameHeight == frameHeight) {
            slot.lastUse = frameCounter;
            return slot.placed;
        }
        // Reuse the slot drawn longest ago but not on this frame: a caption that moved replaces its
        // old place without the list growing.
        if (slot.lastUse != frameCounter && (!free || slot.lastUse < free->lastUse))
            free = &slot;
    }
    if (!free)
        free = &placed.emplace_back();
    free->picture = picture;
    free->geometry = p;
    free->lastUse = frameCounter;
    placePicture(free->placed, frameWidth, frameHeight,
                 ConstImageView(picture->bgra.data(), picture->width, picture->height, picture->width * 4),
                 p);
    return free->placed;
}

void RendererPrivate::dropIdlePlaced() {
    for (PlacedSlot& slot : placed) {
        if (slot.picture && frameCounter - slot.lastUse > kIdleFramesBeforeClose) {
            slot.picture.reset();
            slot.placed = PlacedPicture();
        }
    }
}

void RendererPrivate::drawBlurredBackground(ImageView frame, const VideoSource::Picture& picture) {
    if (picture.blurred.empty())
        return;
    const int bw = picture.blurWidth, bh = picture.blurHeight;
    const double frameAspect = static_cast<double>(frame.width) / frame.height;
    const double aspect = static_cast<double>(bw) / bh;
    // Cover the frame: the centred part of the copy that has the frame's aspect.
    Placement p;
    if (aspect > frameAspect) {
        const double w = bh * frameAspect;
        p.srcLeft = (bw - w) / 2;
        p.srcRight = p.srcLeft + w;
        p.srcBottom = bh;
    } else {
        const double h = bw / frameAspect;
        p.srcTop = (bh - h) / 2;
        p.srcBottom = p.srcTop + h;
        p.srcRight = bw;
    }
    p.right = frame.width;
    p.bottom = frame.height;
    drawPicture(frame, ConstImageView(picture.blurred.data(), bw, bh, bw * 4), p);
}

Placement RendererPrivate::placementOf(const LayerPlan& layer, int frameWidth, int frameHeight) {
    Placement p;
    double left = layer.left, top = layer.top, right = layer.right, bottom = layer.bottom;
    p.angle = layer.angle;
    p.opacity = layer.opacity;
    if (!layer.animation.configPath.empty() && layer.animation.duration > 0) {
        if (std::shared_ptr<const AnimationConfig> config = loadAnimationConfig(layer.animation.configPath)) {
            // An entrance runs from its start in the scene, an exit over the scene's last part.
            const int64_t from = layer.animation.exitAnimation ? layer.sceneLength - layer.animation.duration
                                                               : layer.animation.start;
            const AnimationKey key =
                config->at(static_cast<double>(layer.sceneLocal - from) / layer.animation.duration);
            const double cx = (left + right) / 2 + key.x, cy = (top + bottom) / 2 + key.y;
            const double hw = (right - left) / 2 * key.scale, hh = (bottom - top) / 2 * key.scale;
            left = cx - hw;
            right = cx + hw;
            top = cy - hh;
            bottom = cy + hh;
            p.angle += key.angle;
            p.opacity *= std::clamp(key.alpha, 0.0, 1.0);
        }
    }
    p.left = left * frameWidth;
    p.top = top * frameHeight;
    p.right = right * frameWidth;
    p.bottom = bottom * frameHeight;
    p.flip = layer.flip;
    p.blendMode = layer.blendMode;
    return p;
}

void RendererPrivate::fillRequest(VideoRequest& r, const LayerPlan& layer, const Placement& p, int frameWidth,
                                  int frameHeight) const {
    r.sourceTime = layer.sourceTime;
    r.destWidth = p.right - p.left;
    r.destHeight = p.bottom - p.top;
    r.srcLeft = layer.srcLeft;
    r.srcTop = layer.srcTop;
    r.srcRight = layer.srcRight;
    r.srcBottom = layer.srcBottom;
    r.effects = layer.effects;
    r.blurred = layer.blurredBackground;
    r.frameWidth = frameWidth;
    r.frameHeight = frameHeight;
    r.skipLoopFilter = skipLoopFilter;
    r.nearest = nearest;
}

void RendererPrivate::endAtCut(VideoRequest& r, const LayerPlan& layer, const VideoSource& source) {
    // The last µs of a cut (a held last frame, the play's end) would round up to the file's tick
    // at the cut's end and show the frame after the cut; a reversed clip's cut ends at the frame
    // of the source before its first.
    if (layer.sourceEnd == INT64_MAX)
        return;
    const int64_t last = source.timeBefore(layer.sourceEnd);
    r.sourceTime = std::min(r.sourceTime, last);
    if (r.nextSourceTime >= 0)
        r.nextSourceTime = std::min(r.nextSourceTime, last);
}

void RendererPrivate::prefetchVideoLayers(const YuvMatrix* matrix) {
    // The first clip is decoded on this thread while each other clip decodes on its source's own
    // worker, so a seek with a picture in picture waits for the slowest clip, not for their sum.
    bool first = true;
    for (const std::vector<LayerPlan>* layers : {&plan.scene, &plan.incoming, &plan.above})
        for (const LayerPlan& layer : *layers) {
            if (layer.source == LayerPlan::Source::Picture)
                continue;
            if (first) {
                first = false;
                continue;
            }
            if (VideoSource* source = videoSource(layer)) {
                const Placement p = placementOf(layer, planWidth, planHeight);
                fillRequest(prefetchRequest, layer, p, planWidth, planHeight);
                // As the fetch that follows asks it: a play's (it names the next frame) or not.
                prefetchRequest.nextSourceTime = nextSourceTime(layer.sourceKey);
                endAtCut(prefetchRequest, layer, *source);
                EvenBox box;
                if (matrix && scaledBoxOf(layer, p, planWidth, planHeight, box))
                    source->prefetchScaled(prefetchRequest, box.width, box.height, *matrix);
                else
                    source->prefetch(prefetchRequest);
            }
        }
}

const VideoSource::Picture* RendererPrivate::fetchPicture(const LayerPlan& layer, const Placement& p,
                                                          int frameWidth, int frameHeight) {
    VideoSource* source = videoSource(layer);
    if (!source)
        return nullptr;
    fillRequest(request, layer, p, frameWidth, frameHeight);
    request.nextSourceTime = nextSourceTime(layer.sourceKey);
    endAtCut(request, layer, *source);
    const VideoSource::Picture* picture = source->fetch(request);
    if (!picture)
        reportFailure(layer.path, VE_ERROR_DECODE_VIDEO);
    else if (picture->rough)
        roughFrame = true;
    return picture;
}

void RendererPrivate::setSourceRegion(Placement& p, const LayerPlan& layer,
                                      const VideoSource::Picture& picture) {
    p.srcLeft = layer.srcLeft * picture.width;
    p.srcRight = layer.srcRight * picture.width;
    p.srcTop = layer.srcTop * picture.height;
    p.srcBottom = layer.srcBottom * picture.height;
}

std::shared_ptr<const Picture> RendererPrivate::captionPicture(const LayerPlan& layer, double destHeight) {
    std::shared_ptr<const Picture> picture = loadPicture(layer.path);
    if (!layer.bigPath.empty() && (!picture || destHeight > picture->height)) {
        if (std::shared_ptr<const Picture> big = loadPicture(layer.bigPath))
            picture = big;
    }
    if (!picture)
        reportFailure(layer.path,
                      fileExists(layer.path.c_str()) ? VE_ERROR_LOAD_FILE : VE_ERROR_FILE_NOT_EXIST);
    return picture;
}

bool RendererPrivate::suitsYuv(int width, int height) {
    if (plan.transition != TransitionKind::None || plan.scene.empty() || !plan.filters.empty())
        return false;
    // A clip that covers the whole frame opaquely hides its fitting's background (a colour or its
    // blurred copy), which a project's clips carry by default: that background is not drawn at all.
    const LayerPlan& base = plan.scene.front();
    if (base.source != LayerPlan::Source::Video || base.overlayBlend || !base.effects.none() ||
        base.blendMode != BlendMode::Normal || base.srcLeft != 0 || base.srcTop != 0 || base.srcRight != 1 ||
        base.srcBottom != 1 || !fillsFrame(placementOf(base, width, height), width, height))
        return false;
    // Normal blending is the same over 4:2:0 samples as over the BGRA they stand for; the other
    // modes and the full-frame fills need the BGRA below them.
    const auto plainOver = [](const LayerPlan& layer) {
        return layer.blendMode == BlendMode::Normal && !layer.overlayBlend && !layer.fillColour &&
               !layer.blurredBackground;
    };
    return std::all_of(plan.scene.begin() + 1, plan.scene.end(), plainOver) &&
           std::all_of(plan.above.begin(), plan.above.end(), plainOver);
}

bool RendererPrivate::drawYuv(uint8_t* const planes[3], const int strides[3], int width, int height,
                              YuvMatrix matrix) {
    if (!suitsYuv(width, height))
        return false;
    const LayerPlan& base = plan.scene.front();
    VideoSource* source = videoSource(base);
    if (!source)
        return false; // render() leaves it out of a black frame
    prefetchVideoLayers(&matrix);
    fillRequest(request, base, placementOf(base, width, height), width, height);
    request.nextSourceTime = nextSourceTime(base.sourceKey);
    endAtCut(request, base, *source);
    const AVFrame* frame = source->fetchFrame(request, width, height, matrix);
    if (!frame)
        return false;
    uint8_t* dst[4] = {planes[0], planes[1], planes[2], nullptr};
    int dstStrides[4] = {strides[0], strides[1], strides[2], 0};
    av_image_copy(dst, dstStrides, const_cast<const uint8_t**>(frame->data), frame->linesize,
                  AV_PIX_FMT_YUV420P, width, height);
    for (size_t i = 1; i < plan.scene.size(); ++i)
        drawLayerYuv(plan.scene[i], matrix, planes, strides, width, height);
    for (const LayerPlan& layer : plan.above)
        drawLayerYuv(layer, matrix, planes, strides, width, height);
    return true;
}

void RendererPrivate::drawLayerYuv(const LayerPlan& layer, YuvMatrix matrix, uint8_t* const planes[3],
                                   const int strides[3], int width, int height) {
    Placement p = placementOf(layer, width, height);
    const double destW = p.right - p.left, destH = p.bottom - p.top;
    const PlacedPicture* placed = nullptr;
    if (layer.source == LayerPlan::Source::Picture) {
        std::shared_ptr<const Picture> picture = captionPicture(layer, destH);
        if (!picture || p.opacity <= 0 || destW < 0.5 || destH < 0.5)
            return;
        p.srcLeft = layer.srcLeft * picture->width;
        p.srcTop = layer.srcTop * picture->height;
        p.srcRight = layer.srcRight * picture->width;
        p.srcBottom = layer.srcBottom * picture->height;
        placed = &placedFor(picture, p, width, height);
    } else {
        EvenBox box;
        if (scaledBoxOf(layer, p, width, height, box)) {
            if (VideoSource* source = videoSource(layer)) {
                fillRequest(request, layer, p, width, height);
                request.nextSourceTime = nextSourceTime(layer.sourceKey);
                endAtCut(request, layer, *source);
                if (const AVFrame* scaled = source->fetchScaled(request, box.width, box.height, matrix)) {
                    uint8_t* dst[4] = {planes[0] + size_t(box.top) * strides[0] + box.left,
                                       planes[1] + size_t(box.top / 2) * strides[1] + box.left / 2,
                                       planes[2] + size_t(box.top / 2) * strides[2] + box.left / 2, nullptr};
                    int dstStrides[4] = {strides[0], strides[1], strides[2], 0};
                    av_image_copy(dst, dstStrides, const_cast<const uint8_t**>(scaled->data),
                                  scaled->linesize, AV_PIX_FMT_YUV420P, box.width, box.height);
                    return;
                }
            }
        }
        const VideoSource::Picture* picture = fetchPicture(layer, p, width, height);
        if (!picture || destW < 0.5 || destH < 0.5 || p.opacity <= 0)
            return;
        setSourceRegion(p, layer, *picture);
        placePicture(
            placedVideo, width, height,
            ConstImageView(picture->pixels.data(), picture->width, picture->height, picture->width * 4), p);
        placed = &placedVideo;
    }
    blendOntoYuv420(placed->pixels.data(), placed->width * 4, placed->left, placed->top, placed->width,
                    placed->height, placed->spans.data(), opacityOf(p.opacity), planes, strides, width,
                    height, matrix);
}

void RendererPrivate::drawLayer(Canvas& canvas, const LayerPlan& layer) {
    const ImageView frame = canvas.view;
    Placement p = placementOf(layer, frame.width, frame.height);
    const double destW = p.right - p.left, destH = p.bottom - p.top;

    if (layer.source == LayerPlan::Source::Picture) {
        std::shared_ptr<const Picture> picture = captionPicture(layer, destH);
        if (!picture || destW < 0.5 || destH < 0.5)
            return;
        p.srcLeft = layer.srcLeft * picture->width;
        p.srcTop = layer.srcTop * picture->height;
        p.srcRight = layer.srcRight * picture->width;
        p.srcBottom = layer.srcBottom * picture->height;
        canvas.prepare(false);
        if (p.opacity > 0)
            drawPlaced(frame, placedFor(picture, p, frame.width, frame.height), p.opacity, p.blendMode);
        return;
    }

    const VideoSource::Picture* picture = fetchPicture(layer, p, frame.width, frame.height);
    if (!picture)
        return;
    if (layer.fillColour && (layer.colour & 0xFF) == 0) {
        canvas.prepare(false); // a clear background keeps what lies below (a background picture)
    } else if (layer.fillColour) {
        canvas.prepare(true); // replaces every pixel
        fillColour(frame, layer.colour);
    }
    if (layer.blurredBackground) {
        canvas.prepare(false);
        drawBlurredBackground(frame, *picture);
    }
    if (destW < 0.5 || destH < 0.5 || p.opacity <= 0)
        return;
    setSourceRegion(p, layer, *picture);
    const int w = picture->width, h = picture->height;
    if (layer.overlayBlend)
        p.blendMode = picture->hasAlpha ? BlendMode::Normal : BlendMode::Screen;
    const bool opaque = !picture->hasAlpha && layer.effects.none() && p.opacity >= 1 &&
                        p.blendMode == BlendMode::Normal && std::fmod(p.angle, 360.0) == 0;
    canvas.prepare(opaque && p.left <= 0 && p.top <= 0 && p.right >= frame.width && p.bottom >= frame.height);
    drawPicture(frame, ConstImageView(picture->pixels.data(), w, h, w * 4), p);
}

void RendererPrivate::drawLayers(Canvas& canvas, const std::vector<LayerPlan>& layers) {
    for (const LayerPlan& layer : layers)
        drawLayer(canvas, layer);
}

const uint8_t* RendererPrivate::luminanceFor(const std::string& path, int width, int height) {
    if (luminance.path == path && luminance.width == width && luminance.height == height)
        return luminance.values.data();
    std::shared_ptr<const Picture> picture = loadPicture(path);
    if (!picture)
        return nullptr;
    scratch.assign(static_cast<size_t>(width) * height * 4, 0);
    Placement p;
    p.srcRight = picture->width;
    p.srcBottom = picture->height;
    p.right = width;
    p.bottom = height;
    drawPicture(ImageView{scratch.data(), width, height, width * 4},
                ConstImageView(picture->bgra.data(), picture->width, picture->height, picture->width * 4), p);
    luminance.values.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < luminance.values.size(); ++i) {
        const uint8_t* px = &scratch[i * 4];
        luminance.values[i] = static_cast<uint8_t>((29 * px[0] + 150 * px[1] + 77 * px[2] + 128) >> 8);
    }
    luminance.path = path;
    luminance.width = width;
    luminance.height = height;
    return luminance.values.data();
}

Renderer::Renderer(std::shared_ptr<VirtualVideo> vv) : d(std::make_unique<RendererPrivate>()) {
    d->vv = std::move(vv);
}

Renderer::~Renderer() = default;

void Renderer::setDecoderThreads(int threads) {
    d->threads = std::max(0, threads);
}

void Renderer::setForwardOnly(bool on) {
    d->forwardOnly = on;
}

void Renderer::setSkipLoopFilter(bool on) {
    d->skipLoopFilter = on;
}

bool Renderer::lastFrameRough() const {
    return d->roughFrame;
}

void Renderer::setNearestFrames(bool on) {
    d->nearest = on;
}

void Renderer::setRecentFrameBudget(size_t bytesPerSource) {
    d->recentBudget = bytesPerSource;
}

int64_t Renderer::sourceSeeks() const {
    int64_t seeks = d->closedSeeks;
    for (const auto& [key, slot] : d->sources)
        if (slot.source)
            seeks += slot.source->seekCount();
    return seeks;
}

int64_t Renderer::sourceSeeksBack() const {
    int64_t seeks = d->closedSeeksBack;
    for (const auto& [key, slot] : d->sources)
        if (slot.source)
            seeks += slot.source->seekBackCount();
    return seeks;
}

int64_t Renderer::restartTime(int64_t t) {
    if (!d->vv || t < 0)
        return -1;
    // The next frame's plan lends its storage (render() builds it anew before using it): no
    // allocation on a path the per-frame rule reaches.
    FramePlan& plan = d->nextPlan;
    d->nextKnown = false;
    {
        std::lock_guard<std::mutex> guard(d->vv->lock()->mutex);
        if (!d->vv->alive())
            return -1;
        // The size matters for nothing here but the plan's geometry.
        buildFramePlan(*d->vv, t, std::max(1, d->planWidth), std::max(1, d->planHeight), plan);
    }
    int64_t restart = -1, area = 0;
    for (const std::vector<LayerPlan>* layers : {&plan.scene, &plan.incoming, &plan.above}) {
        for (const LayerPlan& layer : *layers) {
            if (layer.source != LayerPlan::Source::Video)
                continue;
            VideoSource* source = d->videoSource(layer);
            if (!source)
                continue;
            const int64_t key = source->keyFrameAtOrBefore(layer.sourceTime);
            if (key < 0)
                continue;
            const double speed = layer.speed > 0 ? layer.speed : 1.0;
            const int64_t at =
                std::max<int64_t>(0, t - std::llround(static_cast<double>(layer.sourceTime - key) / speed));
            const int64_t pixels = source->pictureArea();
            if (pixels > area || (pixels == area && at < restart)) {
                area = pixels;
                restart = at;
            }
        }
    }
    return restart;
}

int64_t Renderer::decodedFrames() const {
    int64_t decoded = d->closedDecoded;
    for (const auto& [key, slot] : d->sources)
        if (slot.source)
            decoded += slot.source->decodedFrames();
    return decoded;
}

void Renderer::decodeOnWhilePaused(int64_t t, int64_t next, int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide || next <= t)
        return;
    if (d->preparePlan(t, width, height, next) != VE_RESULT_OK)
        return;
    // Each clip asked as the play's render of t asks it (exact: the time is free now).
    for (const std::vector<LayerPlan>* layers : {&d->plan.scene, &d->plan.incoming, &d->plan.above})
        for (const LayerPlan& layer : *layers) {
            if (layer.source == LayerPlan::Source::Picture)
                continue;
            VideoSource* source = d->videoSource(layer);
            if (!source)
                continue;
            const Placement p = d->placementOf(layer, width, height);
            d->fillRequest(d->prefetchRequest, layer, p, width, height);
            d->prefetchRequest.skipLoopFilter = false;
            d->prefetchRequest.nearest = false;
            d->prefetchRequest.nextSourceTime = d->nextSourceTime(layer.sourceKey);
            d->endAtCut(d->prefetchRequest, layer, *source);
            source->decodeOnWhilePaused(d->prefetchRequest);
        }
}

void Renderer::clearCaches() {
    d->closedSeeks = sourceSeeks();
    d->closedSeeksBack = sourceSeeksBack();
    d->closedDecoded = decodedFrames();
    d->sources.clear();
    d->placed.clear();
    d->luminance = LuminanceMap();
}

int RendererPrivate::preparePlan(int64_t t, int width, int height, int64_t next) {
    if (declined.pending && declined.t == t && declined.next == next && declined.width == width &&
        declined.height == height) {
        declined.pending = false;
        return VE_RESULT_OK;
    }
    declined.pending = false;
    if (!vv)
        return VE_ERROR_INVALID_HANDLE;
    {
        std::lock_guard<std::mutex> guard(vv->lock()->mutex);
        if (!vv->alive())
            return VE_ERROR_INVALID_HANDLE;
        buildFramePlan(*vv, t, width, height, plan);
        nextKnown = next >= t;
        if (nextKnown)
            buildFramePlan(*vv, next, width, height, nextPlan);
    }
    ++frameCounter;
    errorCallback = plan.errorCallback;
    planWidth = width;
    planHeight = height;
    return VE_RESULT_OK;
}

void RendererPrivate::finishFrame() {
    dropIdlePlaced();
    for (auto it = sources.begin(); it != sources.end();) {
        if (frameCounter - it->second.lastUse > kIdleFramesBeforeClose) {
            if (it->second.source) {
                closedSeeks += it->second.source->seekCount();
                closedSeeksBack += it->second.source->seekBackCount();
                closedDecoded += it->second.source->decodedFrames();
            }
            it = sources.erase(it);
        } else {
            ++it;
        }
    }
}

int Renderer::renderYuv(int64_t t, int width, int height, uint8_t* const planes[3], const int strides[3],
                        YuvMatrix matrix, int64_t next) {
    if (!planes || !strides || width <= 0 || height <= 0 || width % 2 || height % 2 ||
        width > kMaxPictureSide || height > kMaxPictureSide)
        return VE_ERROR_INVALID_ARGUMENT;
    for (int i = 0; i < 3; ++i)
        if (!planes[i] || strides[i] < (i ? width / 2 : width))
            return VE_ERROR_INVALID_ARGUMENT;
    if (const int code = d->preparePlan(t, width, height, next); code != VE_RESULT_OK)
        return code;
    if (!d->drawYuv(planes, strides, width, height, matrix)) {
        d->declined = {true, t, next, width, height};
        return kNeedsBgra;
    }
    d->finishFrame();
    return VE_RESULT_OK;
}

int Renderer::render(int64_t t, int width, int height, uint8_t* out, int stride, int64_t next) {
    if (!out || width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide ||
        stride < width * 4)
        return VE_ERROR_INVALID_ARGUMENT;
    d->roughFrame = false;
    if (const int code = d->preparePlan(t, width, height, next); code != VE_RESULT_OK)
        return code;
    ImageView frame{out, width, height, stride};
    Canvas canvas{frame};
    d->prefetchVideoLayers();
    d->drawLayers(canvas, d->plan.scene);
    if (d->plan.transition != TransitionKind::None) {
        d->incoming.resize(static_cast<size_t>(width) * height * 4);
        ImageView in{d->incoming.data(), width, height, width * 4};
        Canvas incoming{in};
        d->drawLayers(incoming, d->plan.incoming);
        incoming.prepare(false);
        canvas.prepare(false);
        // A grey picture (named directly or by a config) wipes on the CPU; shaders run on the GPU
        // path, which crossfades when it cannot.
        const uint8_t* lum = nullptr;
        double softness = 0.1;
        if (d->plan.transition == TransitionKind::GrayImage) {
            lum = d->luminanceFor(d->plan.transitionPath, width, height);
        } else if (std::shared_ptr<const TransitionMaterial> m =
                       loadTransitionMaterial(d->plan.transitionPath);
                   m && m->grey) {
            lum = d->luminanceFor(m->image, width, height);
            softness = m->softness;
        }
        if (lum)
            greyWipe(frame, frame, in, lum, d->plan.progress, softness);
        else if (d->plan.transition == TransitionKind::Shader)
            d->materials.applyTransition(frame, frame, in, d->plan.transitionPath, d->plan.progress);
        else
            crossfade(frame, frame, in, d->plan.progress);
    }
    const std::vector<LayerPlan>& above = d->plan.above;
    const size_t filtersAt = std::min(d->plan.filtersAt, above.size());
    for (size_t i = 0; i < filtersAt; ++i)
        d->drawLayer(canvas, above[i]);
    if (!d->plan.filters.empty()) {
        canvas.prepare(false);
        for (const FilterPlan& filter : d->plan.filters)
            d->materials.applyFilter(frame, filter);
    }
    for (size_t i = filtersAt; i < above.size(); ++i)
        d->drawLayer(canvas, above[i]);
    canvas.prepare(false); // nothing was drawn
    d->finishFrame();
    return VE_RESULT_OK;
}

} // namespace ve
