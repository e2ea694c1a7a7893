#pragma once
// Pure rules of the material previews: which sample picture shows a material, how long the
// preview's scenes are, how a play speed re-times them, how the preview's play state moves, and
// which stretch of the project an in-place preview plays. The single-material preview
// (SinglePreview), the text previews and the in-context preview take their numbers from here, so
// tests reach every rule without an engine.
//
// Times are µs. A speed factor f plays material time t at engine time t / f; positions read back
// from the engine are multiplied by f again. "Round" is halves to even.
#include "videoengine/VideoEngine.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace eb {

// The sample pictures (file names in the program's "Images/Sample" folder) a material kind is
// shown on: filters and video effects on a picture picked by the first word of the table found
// in the material's name, overlays on the landscape, transitions between the cat and the dog.
// Empty for kinds that show their own file.
QStringList SamplePictureNames(int nKind, const QString& strName);
// The sample picture's full path when it exists, else the material's cover (may be empty).
QString SamplePictureFile(const QString& sampleDir, const QString& name, const QString& cover);

// Length of the material's scene: 2 s for a transition; with an edit record its cut span (an
// unedited span 0..0, or one that is not positive, means the whole clip); else the material's.
int64_t SingleSceneLength(int nKind, bool bHasEditRecord, int64_t nCutStart, int64_t nCutEnd,
                          int64_t nTotalTime);
inline constexpr int64_t kTransitionSceneLength = 2000000;
inline constexpr int64_t kTransitionLength = 1000000;
inline constexpr int64_t kTextTemplateLength = 5000000;
inline constexpr int64_t kTextEffectLength = 2000000;

// Round(t ÷ speed) and Round(t × speed); a speed that is not above 0 counts as 1.
int64_t EngineTimeOf(int64_t nMaterialTime, double fSpeed);
int64_t MaterialTimeOf(int64_t nEngineTime, double fSpeed);

// The timing a speed gives the single-material preview's objects.
struct SingleSpeedTiming {
    int64_t sceneEnd = 0;                   // the material's scene: 0 .. sceneEnd
    int64_t scene2Start = 0, scene2End = 0; // a transition's second sample
    int64_t transitionLength = 0;           // a transition's length at the first scene's end
    int64_t audioEnd = 0;                   // audio media: 0 .. audioEnd
    int64_t effectEnd = 0;                  // a filter, effect or overlay: 0 .. effectEnd
    int64_t seek = 0;                       // where the preview is sought to for the position
};
SingleSpeedTiming PlanSingleSpeed(int nKind, int64_t nTotal, int64_t nPosition, double fSpeed);

// A text caption's timing at a speed: its end (the text's own duration when set, else the
// fallback), and its fades when either is set. Durations and fades of the record are seconds.
struct CaptionTiming {
    int64_t end = 0;
    bool bFades = false;
    int64_t fadeIn = 0, fadeOut = 0;
};
CaptionTiming TextCaptionTiming(const RD_VE_TEXT_PARAM& param, int64_t nFallbackEnd, double fSpeed);

// The number of texts a preview builds: the text windows and the item's text records are walked
// by index together, so only as many as both have.
int MatchedTextCount(int nWindows, int nRecords);

// A picture name in folder that no file has yet: time stamp "yyyyMMddhhmmsszzz", then suffix
// (e.g. "_0.png" or ".png"); when taken, "-1", "-2", ... is put before the suffix.
QString UniquePreviewPictureName(const QString& folder, const QDateTime& when, const QString& suffix);

// The preview's play states (stopped 0, playing 1, paused 2) and what moves them.
enum class SingleEvent { Build, Play, PlayRefused, Pause, Stop, StopShowFirstFrame, Finish, Close };
int NextSingleStatus(int nStatus, SingleEvent event, bool bHasVirtualVideo);

// Fill of the progress bar for a position: Round(pos ÷ total × width), 0 without a total, at most
// the width.
int SingleProgressFill(int64_t nPosition, int64_t nTotal, int nBarWidth);
// A press at x of a bar of width: the material position there (0 .. total).
int64_t SinglePositionAt(int x, int nBarWidth, int64_t nTotal);

// --- in-context preview
// Whether a library material is previewed in place on the timeline: not for local media (0) or
// music (4), not with an edit record, not in an empty project.
bool InContextApplies(int nKind, bool bHasEditRecord, int64_t nProjectTotal);
// The main-track clip a transition is tried on: of the clips (start, end) in order, the one at t,
// or the one before it when that is the last. -1 when fewer than two clips or none at t.
struct ClipSpan {
    int64_t start = 0, end = 0;
};
int MainTrackClipIndexAt(const QList<ClipSpan>& clips, int64_t t);
// The stretch an in-place preview plays.
struct InContextRange {
    bool ok = false;
    int64_t start = 0, end = 0;
    int64_t seek = 0; // the play-head when it starts
};
// A transition: ±2 s around the end of the clip it goes on (kept inside the project). Any other
// kind: from the play-head for the material's length, moved back so the whole length fits when it
// would run past the end, never before 0.
InContextRange InContextRangeFor(int nKind, int64_t nSeekTime, int64_t nProjectTotal, int64_t nMaterialLength,
                                 int64_t nTransitionClipEnd);
// The row the temporary item belongs to: stickers and animations go above the main clip as an
// animation row's picture; every other kind hangs on the main track (its engine object follows
// its kind).
int InContextRowType(int nKind);

} // namespace eb
