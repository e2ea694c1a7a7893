/*
 * Decides where transitions and zoom items go, and converts what hangs on a clip to plain values
 * and back. The placing rules work on values passed in and touch no clip. The state functions read
 * a clip into values; the apply functions read its present state the same way, compare it with the
 * wanted one and rebuild only on a difference. Rebuilt items are filled in first and then moved
 * into the clip, which owns them from there.
 */
#include "timeline/TransitionRules.h"

#include "core/DpiScale.h"
#include "timeline/ImageVideo.h"
#include "timeline/StripMath.h"
#include "timeline/TimeScale.h"
#include "timeline/TimelineEngine.h"

#include <QFileInfo>
#include <algorithm>

namespace tl {

// The sources are tried in order, each only when the one before gave nothing: selected clips, the
// clip at the playback time, then the first of exactly two clips. Texts are skipped in the first
// two.
TransTargets chooseTransTargets(const QVector<MainClipInfo>& clips, std::optional<int> clipAtPlayTime) {
    TransTargets r;
    const int n = clips.size();
    if (n <= 1) {
        r.fail = TransTargets::Need2Video;
        return r;
    }
    for (int i = 0; i < n; ++i)
        if (clips[i].selected && !clips[i].text)
            r.indices << i;
    if (r.indices.isEmpty() && clipAtPlayTime && *clipAtPlayTime >= 0 && *clipAtPlayTime < n &&
        !clips[*clipAtPlayTime].text)
        r.indices << *clipAtPlayTime;
    if (r.indices.isEmpty() && n == 2)
        r.indices << 0;
    // A transition leads from a clip to the next, so a sole target at the end moves one back: with
    // 5 clips, index 4 becomes 3.
    if (r.indices.size() == 1 && r.indices.first() == n - 1)
        r.indices.first() = n - 2;
    if (r.indices.isEmpty())
        r.fail = TransTargets::NeedSelected;
    return r;
}

// Example with bRePos: spans 0-1000 and 1005-2000, start 500, length 300. The first pushes the
// start to 1010, the second to 2010, so the end is 2310; a clip duration of 2200 cuts it, giving
// 2010-2200 if clipEndTimeLine is no lower. The list is a copy, so sorting leaves the caller's
// order alone.
std::optional<ScaleSpan> placeScale(QVector<ScaleSpan> existing, int64_t nStart, int64_t nLength,
                                    int64_t clipDuration, int64_t clipEndTimeLine, bool bRePos) {
    if (nLength <= 0)
        return std::nullopt;
    int64_t start = std::max<int64_t>(0, nStart);
    int64_t end = start + nLength;
    if (bRePos && !existing.isEmpty()) {
        std::stable_sort(existing.begin(), existing.end(),
                         [](const ScaleSpan& a, const ScaleSpan& b) { return a.start < b.start; });
        // One pass is enough because of the sorting: the start only grows, so a span already
        // passed cannot overlap again, and the first span starting at or after the end rules out
        // the later ones.
        for (const ScaleSpan& s : existing) {
            if (s.start >= end)
                break;
            if ((s.start <= start && start < s.end) || (s.start > start && s.start < end)) {
                start = s.end + 10;
                end = start + nLength;
            }
        }
    }
    if (end > clipDuration)
        end = clipDuration;
    int64_t length = end - start;
    if (end > clipEndTimeLine)
        length = clipEndTimeLine - start;
    // This also catches a start pushed beyond the clip's end, where the length comes out negative.
    if (length <= 0)
        return std::nullopt;
    return ScaleSpan{start, start + length};
}

QVector<int> pickRandomTrans(const QVector<MainClipInfo>& clips, int tileCount, std::mt19937& gen) {
    QVector<int> out(clips.size(), -1);
    if (tileCount <= 0)
        return out;
    // Both bounds are inclusive, hence tileCount - 1; the early return above keeps the range from
    // being empty, which the distribution does not allow.
    std::uniform_int_distribution<int> pick(0, tileCount - 1);
    for (int i = 0; i + 1 < clips.size(); ++i)
        if (!clips[i].text)
            out[i] = pick(gen);
    return out;
}

QString transMaterialType(const QString& file) {
    static const QStringList pictures = {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                         QStringLiteral("bmp")};
    // The suffix is lower-cased first, so "A.PNG" counts as a picture; a file without an extension
    // counts as a shader.
    return pictures.contains(QFileInfo(file).suffix().toLower()) ? QStringLiteral("image")
                                                                 : QStringLiteral("shader");
}

TTransState transStateOf(const TImageVideo* clip) {
    TTransState s;
    if (const TImageVideo* t = clip ? clip->imgTrans() : nullptr) {
        s.bHas = true;
        s.VideoItem = t->VideoItemInfo();
        s.nKind = t->MaterialType();
        s.strPath = t->strMaterialPath();
        s.strType = t->strMaterialType();
        s.strDisplay = t->strDisplayText();
    }
    return s;
}

std::vector<TScaleState> scaleStatesOf(const TImageVideo* clip) {
    std::vector<TScaleState> out;
    if (clip)
        for (const TImageVideo* s : clip->ListScale)
            out.push_back({s->VideoItemInfo(), s->rcMediaPos()});
    return out;
}

namespace {

bool sameTimes(const TVideoItem& a, const TVideoItem& b) {
    return a.nStartTimeLine == b.nStartTimeLine && a.nEndTimeLine == b.nEndTimeLine &&
           a.nStartCutTime == b.nStartCutTime && a.nEndCutTime == b.nEndCutTime;
}
bool sameRect(const SLIDE_RECT& a, const SLIDE_RECT& b) {
    return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

} // namespace

void applyTransState(TImageVideo* clip, const TTransState& state) {
    if (!clip)
        return;
    const TTransState now = transStateOf(clip);
    // Two states without a transition are equal whatever their other fields hold. The display text
    // is not compared, so a difference in it alone changes nothing.
    const bool same = now.bHas == state.bHas &&
                      (!state.bHas || (now.strPath == state.strPath && now.strType == state.strType &&
                                       sameTimes(now.VideoItem, state.VideoItem)));
    if (!same) {
        if (!state.bHas) {
            clip->SetimgTrans(nullptr);
            clip->RefreshTransTimeLine(); // the clip's scene loses the transition too
            return;
        }
        if (TImageVideo* kept = clip->imgTrans(); kept && now.bHas && now.nKind == state.nKind &&
                                                  now.strPath == state.strPath &&
                                                  now.strType == state.strType) {
            // Only its times differ (a length put back): the same item takes them, so that an open
            // panel of it and the selection keep an item that lives.
            kept->RefreshVideoInfo(state.VideoItem);
            kept->SetstrDisplayText(state.strDisplay);
            kept->ReDraw();
            clip->RefreshTransTimeLine();
            return;
        }
        auto t = std::make_unique<TImageVideo>();
        t->SetMaterialType(state.nKind);
        t->RefreshVideoInfo(state.VideoItem);
        t->SetstrMaterialPath(state.strPath);
        t->SetstrMaterialType(state.strType);
        t->SetstrDisplayText(state.strDisplay);
        t->SetTimeRatio(clip->TimeRatio());
        t->SetTimeLineItem(clip->TimeLineItem());
        t->SetimgTransParent(clip);
        // The height is the clip's less 30 scaled units, but at least 2: at factor 1.5 a clip of
        // height 60 gives 15, one of 40 gives 2.
        const int h = std::max(2, clip->Height() - int(RoundHalfToEven(30 * g_fDPI)));
        t->SetBounds(clip->Left() + clip->Width() - 2, -100, 2, h);
        clip->SetimgTrans(std::move(t));
    }
    if (clip->imgTrans())
        clip->RefreshTransTimeLine(); // the clip's scene takes the transition
}

void applyScaleStates(TImageVideo* clip, const std::vector<TScaleState>& states) {
    if (!clip)
        return;
    const std::vector<TScaleState> now = scaleStatesOf(clip);
    bool same = now.size() == states.size();
    // States are compared position by position, so the same zoom items in another order count as
    // different and are rebuilt.
    for (size_t i = 0; same && i < now.size(); ++i)
        same = sameTimes(now[i].VideoItem, states[i].VideoItem) &&
               sameRect(now[i].rcMediaPos, states[i].rcMediaPos);
    // Leaving before ClearScale keeps the existing zoom items, and pointers to them, when nothing
    // differs.
    if (same)
        return;
    clip->ClearScale();
    const int h = int(RoundHalfToEven(30 * g_fDPI));
    for (const TScaleState& s : states) {
        auto z = std::make_unique<TImageVideo>();
        z->SetMaterialType(Material_TYPE_SCALE);
        z->RefreshVideoInfo(s.VideoItem);
        z->AddVideoInfo.bImage = -1;
        z->SetrcMediaPos(s.rcMediaPos);
        z->SetTimeRatio(clip->TimeRatio());
        z->SetTimeLineItem(clip->TimeLineItem());
        z->SetimgScaleParent(clip);
        // Every item starts at the clip's left edge with width 2, whatever its span;
        // RefreshScalePos runs once, after all are on the clip.
        z->SetBounds(clip->Left(), clip->Top(), 2, h);
        clip->AddScale(std::move(z));
    }
    clip->RefreshScalePos();
}

} // namespace tl
