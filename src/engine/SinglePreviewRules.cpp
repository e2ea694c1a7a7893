/*
 * Turns a material's kind, times and play speed into the numbers a preview is built from, and
 * holds no state between calls. Material times pass through one guarded division or multiplication
 * with half-to-even rounding, so scene ends, seeks and positions read back agree on how a speed is
 * applied. Only the two picture-file helpers look at the disk; the rest is arithmetic and case
 * selection on the arguments. The in-context helpers work in project time and apply no speed.
 */
#include "engine/SinglePreviewRules.h"

#include "core/DpiScale.h"
#include "timeline/TimelineGlobals.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace eb {

namespace {
// Zero and negative factors become 1, and so does NaN because it fails the comparison, so the
// divisions below never divide by zero.
double speedOrOne(double f) {
    return f > 0 ? f : 1.0;
}
int64_t roundTime(double t) {
    return int64_t(RoundHalfToEven(t));
}
} // namespace

QStringList SamplePictureNames(int nKind, const QString& strName) {
    switch (nKind) {
    case Material_TYPE_FILTER:
    case Material_TYPE_VIDEOEFFECT: {
        // Tested in this order: the first word found picks the picture.
        static const struct {
            const char16_t* word;
            const char* file;
        } words[] = {{u"人像", "lut_people.jpg"},
                     {u"美食", "lut_food.jpg"},
                     {u"风景", "lut_view.jpg"},
                     {u"电影", "lut_movie.jpg"}};
        // The word may stand anywhere in the name. A name holding both the first and the last word
        // gets lut_people.jpg.
        for (const auto& w : words)
            if (strName.contains(QString::fromUtf16(w.word)))
                return {QString::fromLatin1(w.file)};
        return {QStringLiteral("cat.jpg")};
    }
    case Material_TYPE_OVERLAY:
        return {QStringLiteral("view.jpg")};
    case Material_TYPE_TRANS:
        return {QStringLiteral("cat.jpg"), QStringLiteral("dog.jpg")};
    default:
        return {};
    }
}

QString SamplePictureFile(const QString& sampleDir, const QString& name, const QString& cover) {
    const QString file = QDir(sampleDir).filePath(name);
    return QFileInfo::exists(file) ? file : cover;
}

int64_t SingleSceneLength(int nKind, bool bHasEditRecord, int64_t nCutStart, int64_t nCutEnd,
                          int64_t nTotalTime) {
    // Tested before the edit record, so a cut span never changes a transition's sample scenes.
    if (nKind == Material_TYPE_TRANS)
        return kTransitionSceneLength;
    // A clip never trimmed keeps a cut span of 0..0: that is the whole clip, not an empty scene.
    if (bHasEditRecord && nCutEnd > nCutStart)
        return nCutEnd - nCutStart;
    return nTotalTime;
}

int64_t EngineTimeOf(int64_t nMaterialTime, double fSpeed) {
    return roundTime(double(nMaterialTime) / speedOrOne(fSpeed));
}

int64_t MaterialTimeOf(int64_t nEngineTime, double fSpeed) {
    return roundTime(double(nEngineTime) * speedOrOne(fSpeed));
}

SingleSpeedTiming PlanSingleSpeed(int nKind, int64_t nTotal, int64_t nPosition, double fSpeed) {
    SingleSpeedTiming t;
    const bool trans = nKind == Material_TYPE_TRANS;
    t.sceneEnd = EngineTimeOf(trans ? kTransitionSceneLength : nTotal, fSpeed);
    t.audioEnd = EngineTimeOf(nTotal, fSpeed);
    t.effectEnd = EngineTimeOf(nTotal, fSpeed);
    // The second scene starts at the same rounded value as sceneEnd, so the two meet without a
    // gap. At speed 2 they span 0..1000000 and 1000000..2000000, with a transition of 500000. For
    // other kinds these fields stay 0.
    if (trans) {
        t.scene2Start = EngineTimeOf(kTransitionSceneLength, fSpeed);
        t.scene2End = EngineTimeOf(2 * kTransitionSceneLength, fSpeed);
        t.transitionLength = EngineTimeOf(kTransitionLength, fSpeed);
    }
    t.seek = EngineTimeOf(nPosition, fSpeed);
    return t;
}

CaptionTiming TextCaptionTiming(const RD_VE_TEXT_PARAM& param, int64_t nFallbackEnd, double fSpeed) {
    const double f = speedOrOne(fSpeed);
    CaptionTiming c;
    // The record's seconds become µs before the speed is applied: 3 s at speed 1.5 ends at
    // 2000000. The fallback is already in µs.
    c.end = param.dbDuration != 0 ? roundTime(param.dbDuration * 1000000.0 / f) : roundTime(nFallbackEnd / f);
    c.bFades = param.dbFadeInTime > 0 || param.dbFadeOutTime > 0;
    if (c.bFades) {
        c.fadeIn = roundTime(param.dbFadeInTime * 1000000.0 / f);
        c.fadeOut = roundTime(param.dbFadeOutTime * 1000000.0 / f);
    }
    return c;
}

int MatchedTextCount(int nWindows, int nRecords) {
    return std::max(0, std::min(nWindows, nRecords));
}

// The name is only checked, not reserved: until the caller writes the file, a second call with the
// same time and suffix returns the same name.
QString UniquePreviewPictureName(const QString& folder, const QDateTime& when, const QString& suffix) {
    const QString stamp = when.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    const QDir dir(folder);
    QString file = dir.filePath(stamp + suffix);
    // Two previews within one millisecond (or a name left by an earlier run) must not share a file.
    for (int n = 1; QFileInfo::exists(file); ++n)
        file = dir.filePath(stamp + QLatin1Char('-') + QString::number(n) + suffix);
    return file;
}

int NextSingleStatus(int nStatus, SingleEvent event, bool bHasVirtualVideo) {
    constexpr int STOP = 0, PLAYING = 1, PAUSE = 2;
    switch (event) {
    case SingleEvent::Build:
        // A freshly built preview stands paused on its first frame (or the edited position).
        return bHasVirtualVideo ? PAUSE : STOP;
    // Without a virtual video, the play, pause and stop events leave the status as it was, while
    // Finish and Close below reset it regardless.
    case SingleEvent::Play:
        return bHasVirtualVideo ? PLAYING : nStatus;
    case SingleEvent::PlayRefused:
        return nStatus;
    case SingleEvent::Pause:
        return bHasVirtualVideo ? PAUSE : nStatus;
    case SingleEvent::Stop:
        return bHasVirtualVideo ? STOP : nStatus;
    case SingleEvent::StopShowFirstFrame:
        // Stopped, then run and paused at 0 to show the first frame.
        return bHasVirtualVideo ? PAUSE : nStatus;
    case SingleEvent::Finish:
        return STOP;
    case SingleEvent::Close:
        return STOP;
    }
    return nStatus;
}

// Example: 2500000 of 10000000 on a 200 pixel bar fills 50. Positions outside 0..nTotal are
// clamped first.
int SingleProgressFill(int64_t nPosition, int64_t nTotal, int nBarWidth) {
    if (nTotal <= 0 || nBarWidth <= 0)
        return 0;
    const int64_t p = std::clamp<int64_t>(nPosition, 0, nTotal);
    return int(std::min<long long>(RoundHalfToEven(double(p) / double(nTotal) * nBarWidth), nBarWidth));
}

int64_t SinglePositionAt(int x, int nBarWidth, int64_t nTotal) {
    if (nBarWidth <= 0 || nTotal <= 0)
        return 0;
    // A drag can leave the bar, so x is held to its edges: left of it gives 0, right of it nTotal.
    const int cx = std::clamp(x, 0, nBarWidth);
    return roundTime(double(cx) / double(nBarWidth) * double(nTotal));
}

bool InContextApplies(int nKind, bool bHasEditRecord, int64_t nProjectTotal) {
    return nProjectTotal > 0 && !bHasEditRecord && nKind != Material_TYPE_VIDEO &&
           nKind != Material_TYPE_MUSIC;
}

int MainTrackClipIndexAt(const QList<ClipSpan>& clips, int64_t t) {
    if (clips.size() < 2)
        return -1;
    // Spans are half-open, so a time on a shared boundary belongs to the later clip. Stepping back
    // from the last clip is valid because there are at least two, and it means the returned clip
    // always has a successor to make a transition into. A time in a gap or at the last clip's end
    // gives -1.
    for (int i = 0; i < clips.size(); ++i)
        if (clips.at(i).start <= t && t < clips.at(i).end)
            return i == clips.size() - 1 ? i - 1 : i;
    return -1;
}

InContextRange InContextRangeFor(int nKind, int64_t nSeekTime, int64_t nProjectTotal, int64_t nMaterialLength,
                                 int64_t nTransitionClipEnd) {
    InContextRange r;
    if (nProjectTotal <= 0)
        return r;
    r.seek = nSeekTime;
    if (nKind == Material_TYPE_TRANS) {
        // A negative clip end, such as the -1 of a failed lookup, returns with ok still false;
        // callers must test ok before using the range.
        if (nTransitionClipEnd < 0)
            return r;
        // Example: a clip ending at 1 s in a 10 s project plays 0..3 s, since the part before 0 is
        // cut off and not added at the other end.
        r.start = std::max<int64_t>(0, nTransitionClipEnd - kTransitionSceneLength);
        r.end = std::min<int64_t>(nProjectTotal, nTransitionClipEnd + kTransitionSceneLength);
        r.seek = r.start;
        r.ok = true;
        return r;
    }
    const int64_t len = std::max<int64_t>(0, nMaterialLength);
    r.start = std::clamp<int64_t>(nSeekTime, 0, nProjectTotal);
    r.end = std::min<int64_t>(r.start + len, nProjectTotal);
    // Example: a 3 s material at 9 s of a 10 s project is first cut to 9..10 s, then its start
    // moves back to 7 s. A material longer than the project plays the whole project.
    if (r.end - r.start < len)
        r.start = std::max<int64_t>(0, r.end - len);
    // The play-head follows the moved start, so it can land before the position that was asked
    // for.
    r.seek = r.start;
    r.ok = true;
    return r;
}

int InContextRowType(int nKind) {
    return nKind == Material_TYPE_ANIMATION ? Material_TYPE_ANIMATION : Material_TYPE_VIDEO;
}

} // namespace eb
