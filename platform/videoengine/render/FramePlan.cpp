#include "videoengine/render/FramePlan.h"

#include "videoengine/model/KeyFrameCurve.h"
#include "videoengine/render/AreaEffects.h"
#include "videoengine/render/CaptionAnimation.h"

#include <algorithm>
#include <cmath>

namespace ve {
namespace {

double interpolate(double a, double b, double f) {
    return a + (b - a) * f;
}

double sourceAspect(const MediaInfo& info) {
    if (info.aspect > 0)
        return info.aspect;
    if (info.width > 0 && info.height > 0)
        return static_cast<double>(info.width) / info.height;
    return 16.0 / 9.0;
}

// The zoom in force at `local` (µs from the scene start): the region and how far it is eased in.
bool activeZoom(const Media& media, int64_t local, SLIDE_RECT& region, double& weight) {
    for (const ZoomRange& zoom : media.zooms) {
        if (local < zoom.start || local >= zoom.start + zoom.duration)
            continue;
        const double ease = std::min<double>(zoom.duration / 4.0, 500000.0);
        const double into = static_cast<double>(local - zoom.start);
        const double left = static_cast<double>(zoom.start + zoom.duration - local);
        weight = ease > 0 ? std::clamp(std::min(into, left) / ease, 0.0, 1.0) : 1.0;
        region = zoom.rect;
        return true;
    }
    return false;
}

// How far a fade-in or fade-out over [start, end) has come at t: 1 outside both fades.
double fadeFactor(int64_t t, int64_t start, int64_t end, int64_t fadeIn, int64_t fadeOut) {
    double factor = 1;
    if (fadeIn > 0 && t - start < fadeIn)
        factor = std::min(factor, static_cast<double>(t - start) / static_cast<double>(fadeIn));
    if (fadeOut > 0 && end - t < fadeOut)
        factor = std::min(factor, static_cast<double>(end - t) / static_cast<double>(fadeOut));
    return std::clamp(factor, 0.0, 1.0);
}

// The next layer of a list being rebuilt: a layer of the previous frame reused in place, or a new one.
LayerPlan& nextLayer(std::vector<LayerPlan>& list, size_t& used) {
    if (used == list.size())
        list.emplace_back();
    LayerPlan& layer = list[used++];
    layer.reset();
    return layer;
}

void addSceneLayers(const Scene& scene, int64_t t, double frameAspect, std::vector<LayerPlan>& out,
                    size_t& used) {
    for (const auto& media : scene.media) {
        if (!media->info.hasVideo)
            continue;
        int64_t sourceTime = 0;
        if (!mediaSourceTime(*media, scene.start, scene.end, t, sourceTime))
            continue;
        LayerPlan& layer = nextLayer(out, used);
        layer.sourceTime = sourceTime;
        int64_t cutStart = 0, cutEnd = 0;
        effectiveCut(media->cutStart, media->cutEnd, media->info.duration, cutStart, cutEnd);
        if (cutEnd > cutStart)
            layer.sourceEnd = cutEnd;
        layer.speed = media->speed;
        layer.source = LayerPlan::Source::Video;
        layer.sourceKey = media->id();
        layer.path = media->path;
        mediaGeometry(*media, scene.start, t, frameAspect, layer);
        // The clip's fades take its picture in from and out to what lies below (black on the
        // main track), as they take its sound in and out.
        int64_t start = 0, end = 0;
        mediaTimelineSpan(*media, scene.start, scene.end, start, end);
        layer.opacity *= fadeFactor(t, start, end, media->audio.fadeIn, media->audio.fadeOut);
        layer.animation = media->effects.animation;
        layer.sceneLocal = t - scene.start;
        layer.sceneLength = scene.end - scene.start;
    }
}

// A stable insertion sort: the lists hold a handful of items, and std::stable_sort takes a buffer
// from the heap.
template <typename T, typename Less> void sortStable(std::vector<T>& items, Less less) {
    for (size_t i = 1; i < items.size(); ++i) {
        T item = items[i];
        size_t j = i;
        for (; j > 0 && less(item, items[j - 1]); --j)
            items[j] = items[j - 1];
        items[j] = item;
    }
}

} // namespace

void mediaGeometry(const Media& media, int64_t sceneStart, int64_t t, double frameAspect, LayerPlan& layer) {
    const int64_t local = t - sceneStart;
    // Source region: the crop, then the part of it a zoom range shows.
    double sl = 0, st = 0, sr = 1, sb = 1;
    if (!(media.crop.Left == 0 && media.crop.Top == 0 && media.crop.Right == 0 && media.crop.Bottom == 0)) {
        sl = media.crop.Left;
        st = media.crop.Top;
        sr = media.crop.Right;
        sb = media.crop.Bottom;
    }
    SLIDE_RECT zoom{0, 0, 1, 1};
    double weight = 0;
    if (activeZoom(media, local, zoom, weight)) {
        const double w = sr - sl, h = sb - st;
        const double zl = interpolate(0, zoom.Left, weight), zt = interpolate(0, zoom.Top, weight);
        const double zr = interpolate(1, zoom.Right, weight), zb = interpolate(1, zoom.Bottom, weight);
        const double nl = sl + zl * w, nt = st + zt * h, nr = sl + zr * w, nb = st + zb * h;
        sl = nl;
        st = nt;
        sr = nr;
        sb = nb;
    }
    layer.srcLeft = sl;
    layer.srcTop = st;
    layer.srcRight = sr;
    layer.srcBottom = sb;
    layer.flip = media.flip;
    layer.opacity = media.opacity;
    layer.angle = media.angle;
    layer.blendMode = media.effects.blendMode;
    layer.effects.assign(media.effects);
    // The areas are set in the cropped picture; the effects run on the whole source picture.
    mapAreasOutOfCrop(layer.effects.mosaics, media.crop);
    mapAreasOutOfCrop(layer.effects.delogos, media.crop);

    SLIDE_RECT rect = media.showRect;
    DisplayMode mode = media.displayMode;
    if (!media.keyFrames.empty()) {
        // Key frames replace the show rectangle, angle and opacity: the media follows them.
        const KeyFramePose pose = keyFrameAt(media.keyFrames.data(), media.keyFrames.size(), local);
        rect = pose.rect;
        layer.angle = pose.angle;
        layer.opacity = std::clamp(pose.alpha, 0.0, 1.0);
        mode = DisplayMode::FreeRect;
    }
    if (mode == DisplayMode::FreeRect) {
        layer.left = rect.Left;
        layer.top = rect.Top;
        layer.right = rect.Right;
        layer.bottom = rect.Bottom;
        return;
    }
    // Fit the shown part (aspect kept) into the show rectangle, centred in it: the whole frame
    // unless the picture was scaled or moved, which then uncovers the background around it.
    const double regionW = std::max(1e-6, sr - sl), regionH = std::max(1e-6, sb - st);
    const double aspect = sourceAspect(media.info) * regionW / regionH;
    const double boxW = std::max(1e-6, double(rect.Right) - rect.Left);
    const double boxH = std::max(1e-6, double(rect.Bottom) - rect.Top);
    const double boxAspect = frameAspect * boxW / boxH;
    double w = boxW, h = boxH;
    if (aspect > boxAspect)
        h = boxH * boxAspect / aspect;
    else
        w = boxW * aspect / boxAspect;
    // For a part of the picture (a crop or a zoom), a gap narrower than one of its source pixels
    // is the rounding of a rectangle made to the frame's shape in whole pixels, not a shape of its
    // own: the part fills that side (stretched by less than a pixel) rather than leaving a dark
    // line at each edge once scaled up. A whole picture keeps its own exact shape.
    const double aspectNow = sourceAspect(media.info);
    const double sourceW = std::max<double>(media.info.width, media.info.height * aspectNow);
    const double sourceH = std::max<double>(media.info.height, media.info.width / aspectNow);
    if ((regionW < 1 || regionH < 1) && media.info.width > 0 && media.info.height > 0) {
        if (h < boxH && (boxH / h - 1) * regionH * sourceH < 1)
            h = boxH;
        if (w < boxW && (boxW / w - 1) * regionW * sourceW < 1)
            w = boxW;
    }
    layer.left = rect.Left + (boxW - w) / 2;
    layer.right = layer.left + w;
    layer.top = rect.Top + (boxH - h) / 2;
    layer.bottom = layer.top + h;
    if (mode == DisplayMode::FitColour) {
        layer.fillColour = true;
        layer.colour = media.backgroundColour;
    } else {
        layer.blurredBackground = true;
    }
}

void buildFramePlan(const VirtualVideo& vv, int64_t t, int width, int height, FramePlan& plan) {
    // The layers of the previous frame are overwritten in place: their strings and lists keep
    // their storage, so a frame like the last one allocates nothing.
    size_t sceneUsed = 0, incomingUsed = 0, aboveUsed = 0;
    plan.transition = TransitionKind::None;
    plan.transitionPath.clear();
    plan.progress = 0;
    plan.errorCallback = vv.errorCallback;
    const double frameAspect = static_cast<double>(width) / std::max(1, height);

    // Main track: the scene at t, or the two sides of a transition centred on a cut. Shown scenes
    // by start.
    std::vector<const Scene*>& scenes = plan.sceneOrder;
    scenes.clear();
    for (const auto& scene : vv.scenes) {
        if (scene->enabled && scene->end > scene->start)
            scenes.push_back(scene.get());
    }
    sortStable(scenes, [](const Scene* a, const Scene* b) { return a->start < b->start; });
    bool done = false;
    for (size_t i = 0; i + 1 < scenes.size() && !done; ++i) {
        const Scene& out = *scenes[i];
        const Scene& in = *scenes[i + 1];
        if (out.transition.kind == TransitionKind::None || out.transition.duration <= 0)
            continue;
        const int64_t d = std::min({out.transition.duration, out.end - out.start, in.end - in.start});
        if (d <= 0)
            continue;
        const int64_t from = out.end - d / 2;
        if (t < from || t >= from + d)
            continue;
        plan.transition = out.transition.kind;
        plan.transitionPath = out.transition.path;
        plan.progress = static_cast<double>(t - from) / static_cast<double>(d);
        // Past its end the outgoing scene holds its last frame; before its start the incoming
        // scene holds its first.
        addSceneLayers(out, std::min(t, out.end - 1), frameAspect, plan.scene, sceneUsed);
        addSceneLayers(in, std::max(t, in.start), frameAspect, plan.incoming, incomingUsed);
        done = true;
    }
    if (!done) {
        for (auto it = scenes.rbegin(); it != scenes.rend(); ++it) {
            if (t >= (*it)->start && t < (*it)->end) {
                addSceneLayers(**it, t, frameAspect, plan.scene, sceneUsed);
                break;
            }
        }
    }

    // Picture in picture by level, ties in insertion order.
    scenes.clear();
    for (const auto& scene : vv.pipScenes)
        scenes.push_back(scene.get());
    sortStable(scenes, [](const Scene* a, const Scene* b) { return a->level < b->level; });
    for (const Scene* scene : scenes) {
        if (scene->enabled && t >= scene->start && t < scene->end)
            addSceneLayers(*scene, t, frameAspect, plan.above, aboveUsed);
    }

    std::vector<const Caption*>& captions = plan.captionOrder;
    captions.clear();
    for (const auto& caption : vv.captions) {
        if (caption->added && caption->enabled && t >= caption->start && t < caption->end)
            captions.push_back(caption.get());
    }
    sortStable(captions, [](const Caption* a, const Caption* b) { return a->order < b->order; });
    auto addCaptions = [&] {
        for (const Caption* caption : captions) {
            LayerPlan& layer = nextLayer(plan.above, aboveUsed);
            layer.source = LayerPlan::Source::Picture;
            layer.sourceKey = caption->id();
            layer.path = caption->path;
            layer.bigPath = caption->bigPath;
            layer.left = caption->rect.Left;
            layer.top = caption->rect.Top;
            layer.right = caption->rect.Right;
            layer.bottom = caption->rect.Bottom;
            layer.opacity = fadeFactor(t, caption->start, caption->end, caption->fadeIn, caption->fadeOut);
            applyCaptionAnimation(*caption, t, layer);
        }
    };
    if (!vv.captionsTopMost)
        addCaptions();

    // Filters work on everything drawn below them; overlays lie above them.
    size_t filtersUsed = 0;
    plan.filtersAt = aboveUsed;
    for (const auto& effect : vv.effects) {
        if (effect->effectKind != EffectKind::Filter || !effect->enabled || t < effect->start ||
            t >= effect->end)
            continue;
        if (filtersUsed == plan.filters.size())
            plan.filters.emplace_back();
        FilterPlan& filter = plan.filters[filtersUsed++];
        filter.path = effect->path;
        filter.seconds = static_cast<double>(t - effect->start) / 1e6;
        filter.progress =
            static_cast<double>(t - effect->start) / static_cast<double>(effect->end - effect->start);
    }
    plan.filters.resize(filtersUsed);
    for (const auto& effect : vv.effects) {
        if (effect->effectKind != EffectKind::Overlay || !effect->enabled || t < effect->start ||
            t >= effect->end)
            continue;
        LayerPlan& layer = nextLayer(plan.above, aboveUsed);
        layer.sourceKey = effect->id();
        layer.path = effect->path;
        const int64_t length = effect->info.duration;
        const int64_t offset = t - effect->start;
        layer.sourceTime = length > 0 ? offset % length : 0;
        // Opaque overlays are screened so that their black is transparent; files with alpha are
        // drawn with it (the compositor knows which once it decodes them).
        layer.overlayBlend = true;
    }
    if (vv.captionsTopMost)
        addCaptions();

    // Layers left over from a frame that had more go.
    plan.scene.resize(sceneUsed);
    plan.incoming.resize(incomingUsed);
    plan.above.resize(aboveUsed);
}

void LayerPlan::reset() {
    // Every value from a fresh layer, but the strings and lists keep their storage.
    std::string keptPath = std::move(path), keptBig = std::move(bigPath);
    std::string keptMask = std::move(effects.maskPath), keptConfig = std::move(animation.configPath);
    std::vector<MediaArea> keptMosaics = std::move(effects.mosaics), keptDelogos = std::move(effects.delogos);
    *this = LayerPlan();
    path = std::move(keptPath);
    path.clear();
    bigPath = std::move(keptBig);
    bigPath.clear();
    effects.maskPath = std::move(keptMask);
    effects.maskPath.clear();
    animation.configPath = std::move(keptConfig);
    animation.configPath.clear();
    effects.mosaics = std::move(keptMosaics);
    effects.mosaics.clear();
    effects.delogos = std::move(keptDelogos);
    effects.delogos.clear();
}

} // namespace ve
