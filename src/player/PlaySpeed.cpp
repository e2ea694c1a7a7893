/*
 * Re-times the video engine when the playback speed changes. PlanPlaySpeed walks the timeline rows
 * and makes a list of SpeedCall records without touching the engine; ApplyPlaySpeed carries them
 * out in list order, remembers the speed in m_fApplied and may then seek. Times are microseconds
 * on the timeline and are divided by the speed on the way to the engine; the timeline items
 * themselves are not changed.
 */
#include "player/PlaySpeed.h"

#include "core/DpiScale.h"
#include "core/Log.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineRow.h"

namespace vp {

double g_fPlaySpeed = 1.0;

namespace {

// At speed 2 a length of 10,000,000 becomes 5,000,000; at 0.5 it doubles. f must be above zero,
// which PlanPlaySpeed ensures.
int64_t scaled(int64_t t, double f) {
    return RoundHalfToEven(double(t) / f);
}

// Adds two calls for each caption that has an engine handle. Delay and duration are in seconds,
// item times in microseconds, hence the 1e6: an item at 4,000,000 with a delay of 1 s starts its
// caption at 2,500,000 at speed 2.
void planCaptions(const TImageVideo* item, double f, QList<SpeedCall>& out) {
    const TVideoItem& v = item->VideoItemInfo();
    const int64_t D = scaled(item->Duration(), f);
    const int64_t start0 = scaled(v.nStartTimeLine, f);
    for (const TTextInfo& t : item->ArrTextInfo) {
        if (!t.hCap)
            continue;
        SpeedCall s;
        s.kind = SpeedCall::CaptionSpeed;
        s.handle = t.hCap;
        s.speed = f;
        out.append(s);
        SpeedCall tl;
        tl.kind = SpeedCall::CaptionTimeline;
        tl.handle = t.hCap;
        tl.start = RoundHalfToEven((double(v.nStartTimeLine) + t.TextParam.dbDelayTime * 1e6) / f);
        const int64_t L = RoundHalfToEven(t.TextParam.dbDuration * 1e6 / f);
        // A caption length of zero, or one longer than the item, falls back to the item's length
        // D.
        tl.end = start0 + (L != 0 && D >= L ? L : D);
        out.append(tl);
    }
}

void planZoom(const TImageVideo* item, double f, QList<SpeedCall>& out) {
    if (item->ListScale.isEmpty() || !item->hMedia())
        return;
    for (const TImageVideo* z : item->ListScale) {
        if (!z->hScenes())
            continue;
        SpeedCall c;
        c.kind = SpeedCall::Zoom;
        c.media = item->hMedia();
        c.handle = z->hScenes();
        c.rect = z->rcMediaPos();
        c.start = scaled(z->VideoItemInfo().nStartTimeLine, f);
        // In a Zoom record end holds the scaled length of the zoom, not the time at which it ends.
        c.end = scaled(z->Duration(), f);
        out.append(c);
    }
}

// A speed of zero or below counts as 1, so the product with f stays above zero.
double clipSpeed(const TImageVideo* item) {
    const double s = item->VideoEditInfo()->fSpeed;
    return s > 0 ? s : 1.0;
}

} // namespace

QList<SpeedCall> PlanPlaySpeed(const QList<PTimeLineItem>& rows, double fSpeed) {
    const double f = fSpeed > 0 ? fSpeed : 1.0;
    QList<SpeedCall> out;
    for (PTimeLineItem row : rows) {
        if (!row || !row->lstItem)
            continue;
        int64_t position = 0; // the main track stays packed at the new speed
        for (TImageVideo* item : *row->lstItem) {
            const int64_t d = scaled(item->Duration(), f);
            const int64_t s = scaled(item->VideoItemInfo().nStartTimeLine, f);
            switch (row->nType) {
            case Material_TYPE_VIDEO:
                if (item->MaterialType() == Material_TYPE_TEXT) {
                    planCaptions(item, f, out);
                } else if (item->hScenes() && item->hMedia()) {
                    // The clip's own speed multiplies: a clip at 1.5 played at 2 runs at 3.
                    out.append({SpeedCall::MediaSpeed, item->hMedia(), nullptr, f * clipSpeed(item)});
                    SpeedCall t;
                    t.kind = SpeedCall::SceneTimeline;
                    t.handle = item->hScenes();
                    // Taken from the sum of rounded lengths instead of s, so that clips meet
                    // exactly. Three clips of 1,000,000 at speed 1.5 last 666,667 each; the second
                    // ends at 1,333,334, while the third's own rounded start would be 1,333,333.
                    t.start = position;
                    t.end = position + d;
                    out.append(t);
                    planZoom(item, f, out);
                }
                // Advances for text and for clips without handles too, so the clips after them
                // keep their places.
                position += d;
                break;
            case Material_TYPE_PICTUREINVIDEO:
            case Material_TYPE_ANIMATION:
                if (item->hScenes() && item->hMedia()) {
                    out.append({SpeedCall::MediaSpeed, item->hMedia(), nullptr, f * clipSpeed(item)});
                    SpeedCall t;
                    t.kind = SpeedCall::SceneTimeline;
                    t.handle = item->hScenes();
                    t.start = s;
                    t.end = s + d;
                    out.append(t);
                }
                break;
            case Material_TYPE_FILTER:
            case Material_TYPE_OVERLAY:
                if (item->hScenes()) {
                    SpeedCall t;
                    t.kind = SpeedCall::SceneTimeline;
                    t.handle = item->hScenes();
                    t.start = s;
                    t.end = s + d;
                    out.append(t);
                }
                break;
            case Material_TYPE_TEXT:
            case Material_TYPE_TEXT_AUDIO:
                planCaptions(item, f, out);
                break;
            default:
                break; // audio and effect items keep their timing
            }
        }
    }
    return out;
}

// Returns the number of engine calls made, failed ones and the seek included. Without a handle or
// a change of speed it returns 0 before doing anything, so the seek is left out as well.
int PlaySpeedState::ApplyPlaySpeed(HVIRTUALVIDEO vv, const QList<PTimeLineItem>* rows, bool bSeek,
                                   double fSpeed, int64_t nSeekTime) {
    if (!vv)
        return 0;
    const double f = fSpeed > 0 ? fSpeed : 1.0;
    if (f == m_fApplied)
        return 0; // the engine already runs at this speed: nothing to re-time
    int calls = 0;
    auto check = [](int32_t res, const char* name) {
        // A result of 1 counts as success; a failure is logged and the remaining calls still run.
        if (res != 1)
            WriteLog(QStringLiteral("%1 失败，返回值:%2").arg(QLatin1String(name)).arg(res));
    };
    if (rows)
        for (const SpeedCall& c : PlanPlaySpeed(*rows, f)) {
            ++calls;
            switch (c.kind) {
            case SpeedCall::MediaSpeed:
                check(rdVESetMediaPlaySpeed(static_cast<HMEDIA>(c.handle), c.speed), "rdVESetMediaPlaySpeed");
                break;
            case SpeedCall::SceneTimeline:
                check(rdVEUpdateSceneTimeline(static_cast<HSCENE>(c.handle), c.start, c.end),
                      "rdVEUpdateSceneTimeline");
                break;
            case SpeedCall::CaptionSpeed:
                check(rdVESetCaptionSpeed(vv, static_cast<HCAPTION>(c.handle), float(c.speed)),
                      "rdVESetCaptionSpeed");
                break;
            case SpeedCall::CaptionTimeline:
                check(rdVESetCaptionTimeLine(vv, static_cast<HCAPTION>(c.handle), c.start, c.end),
                      "rdVESetCaptionTimeLine");
                break;
            case SpeedCall::Zoom:
                check(rdVEMediaUpdateZoom(static_cast<HMEDIA>(c.media), static_cast<HMEDIAAREA>(c.handle),
                                          c.rect, c.start, c.end),
                      "rdVEMediaUpdateZoom");
                break;
            }
        }
    m_fApplied = f;
    if (bSeek) {
        ++calls;
        // nSeekTime is on the unscaled timeline and must be scaled like the items: 10,000,000 at
        // speed 2 seeks to 5,000,000.
        rdVEPreviewSeek(vv, RoundHalfToEven(double(nSeekTime) / f));
    }
    return calls;
}

} // namespace vp
