/*
 * Does the time arithmetic of the model: which stretch of the timeline an item covers, which
 * source time belongs to a timeline time, how long the whole plays and in which order scenes come.
 * The functions keep no state and change nothing in the model. A pair of zero times stands for
 * "not set" in cuts and media spans, and the ends of spans are exclusive.
 */
#include "videoengine/model/Model.h"

#include <algorithm>
#include <cmath>

namespace ve {

bool Equalizer::isFlat() const {
    return std::all_of(gains.begin(), gains.end(), [](float g) { return g == 0.0f; });
}

// Both ends zero mean the whole source, with a negative duration counted as 0. An end before the
// start gives an empty cut, not a negative length.
void effectiveCut(int64_t cutStart, int64_t cutEnd, int64_t sourceDuration, int64_t& start, int64_t& end) {
    if (cutStart == 0 && cutEnd == 0) {
        start = 0;
        end = std::max<int64_t>(0, sourceDuration);
        return;
    }
    start = cutStart;
    end = std::max(cutStart, cutEnd);
}

void mediaTimelineSpan(const Media& media, int64_t sceneStart, int64_t sceneEnd, int64_t& start,
                       int64_t& end) {
    if (media.timelineStart == 0 && media.timelineEnd == 0) {
        start = sceneStart;
        end = sceneEnd;
        return;
    }
    // The media's times count from the scene's start and are clipped at its end: 1 to 10 in a
    // scene from 5 to 8 gives 6 to 8.
    start = std::min(sceneStart + media.timelineStart, sceneEnd);
    end = std::min(sceneStart + media.timelineEnd, sceneEnd);
}

bool mediaSourceTime(const Media& media, int64_t sceneStart, int64_t sceneEnd, int64_t t,
                     int64_t& sourceTime) {
    int64_t start = 0, end = 0;
    mediaTimelineSpan(media, sceneStart, sceneEnd, start, end);
    if (t < start || t >= end)
        return false;
    int64_t cutStart = 0, cutEnd = 0;
    effectiveCut(media.cutStart, media.cutEnd, media.info.duration, cutStart, cutEnd);
    if (media.info.stillPicture) {
        sourceTime = 0;
        return true;
    }
    // With speed 1.5, 2000 into the span is 3000 into the cut. For a cut from 10000 to 12000 that
    // gives 11000 when repeating, else 11999.
    int64_t offset = std::llround(static_cast<double>(t - start) * media.speed);
    const int64_t length = cutEnd - cutStart;
    // An empty cut stays at its start; this also keeps the modulo below from dividing by zero.
    if (length <= 0) {
        offset = 0;
    } else if (media.repeat) {
        offset %= length;
    } else if (offset >= length) {
        offset = length - 1; // hold the last frame of the cut
    }
    sourceTime = cutStart + offset;
    return true;
}

// An end after the start is taken as it is; otherwise the cut's length divided by the speed
// decides, so a cut of 6000 at speed 2 lasts 3000. The speed must not be zero there.
void audioTimelineSpan(const AudioMedia& audio, int64_t& start, int64_t& end) {
    start = audio.timelineStart;
    if (audio.timelineEnd > audio.timelineStart) {
        end = audio.timelineEnd;
        return;
    }
    int64_t cutStart = 0, cutEnd = 0;
    effectiveCut(audio.cutStart, audio.cutEnd, audio.info.duration, cutStart, cutEnd);
    end = start + std::llround(static_cast<double>(cutEnd - cutStart) / audio.speed);
}

// The latest end of all items, with timelineLength as a lower limit; captions count only once
// added.
int64_t totalPlaybackTime(const VirtualVideo& vv) {
    int64_t total = std::max<int64_t>(vv.timelineLength, 0);
    for (const auto& scene : vv.scenes)
        total = std::max(total, scene->end);
    for (const auto& scene : vv.pipScenes)
        total = std::max(total, scene->end);
    for (const auto& effect : vv.effects)
        total = std::max(total, effect->end);
    for (const auto& audio : vv.audioMedia) {
        int64_t start = 0, end = 0;
        audioTimelineSpan(*audio, start, end);
        total = std::max(total, end);
    }
    for (const auto& caption : vv.captions) {
        if (caption->added)
            total = std::max(total, caption->end);
    }
    return total;
}

// The pointers are borrowed from the virtual video and hold only while it keeps these scenes.
// Scenes with equal starts stay in list order.
std::vector<Scene*> orderedMainScenes(const VirtualVideo& vv) {
    std::vector<Scene*> out;
    for (const auto& scene : vv.scenes)
        out.push_back(scene.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const Scene* a, const Scene* b) { return a->start < b->start; });
    return out;
}

// Sorted by level, not by time; scenes on the same level keep their list order.
std::vector<Scene*> orderedPipScenes(const VirtualVideo& vv) {
    std::vector<Scene*> out;
    for (const auto& scene : vv.pipScenes)
        out.push_back(scene.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const Scene* a, const Scene* b) { return a->level < b->level; });
    return out;
}

} // namespace ve
