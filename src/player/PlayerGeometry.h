#pragma once
// The player's arithmetic on plain values: the player rectangle for the project aspect, the
// progress bar, time conversions for the play speed, steps and edit points, and the geometry of
// the overlay frame (handles, drags, snapping, turned frames, alignment lines, arrow nudges,
// the rotate handle's sign table) and of the volume slider. No widget, no engine: the widgets
// of this folder call these and tests reach them directly.
//
// Rounding: Round(x) is the nearest integer with halves to even (RoundHalfToEven);
// RoundHalfAwayFromZero where the player's fraction-to-pixel rule names it; a div b truncates.
// Every routine is defined for zero sizes and lengths: nothing divides by zero.
#include "core/Geometry.h"
#include "core/UIStructAndFunction.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <cstdint>

namespace vp {

// ------------------------------------------------------------------ player rectangle

struct PlayerSize {
    int width = 0;
    int height = 0;
    QString label; // the aspect label ("16:9", ..., or the original-size caption)
};

// The player's size inside an area of W × H for the project aspect (0 16:9, 1 9:16, 2 4:3,
// 3 1:1, 4 3:4, 5 6:7, -1 custom frame). A custom frame with a zero side is laid out 16:9 for
// display; the project's aspect itself is never changed here.
PlayerSize PlayerSizeForAspect(int nAspectRatio, QSize customFrame, int W, int H,
                               const QString& originalCaption);
// The exact width:height of that aspect (a custom frame with a zero side: 16:9), of which the
// player's pixel size is a rounding.
float PlayerFrameRatio(int nAspectRatio, QSize customFrame);
// Centred in the control panel's width and the area's height; one pixel down in full screen.
QPoint PlayerPosition(int ctrlWidth, int H, QSize player, bool fullScreen);

// ------------------------------------------------------------------ progress bar and times

// Fill width for a position in a length: 0 for an empty length, clamped to 0..trackWidth.
int ProgressFill(int64_t pos, int64_t len, int trackWidth);
// The thumb centred on the fill's end.
inline int ThumbLeft(int trackLeft, int fill, int thumbWidth) {
    return trackLeft + fill - thumbWidth / 2;
}
// A press on the control bar counts as one on the track from 20 px above to 2 px below it.
bool PressOnTrack(QPoint p, const QRect& track);
// Time for a press at x on the track (0..trackWidth); while playing at a speed factor the engine
// time (divided by the factor).
int64_t SeekTimeForTrackX(int x, int trackWidth, int64_t total, bool wasPlaying, double speed);
// New thumb left while dragging: keeps the thumb's centre on the track.
int DragThumbLeft(int x, int mouseDownX, int thumbLeft, int trackLeft, int trackWidth, int thumbWidth);

// Engine time = timeline time / speed; timeline time = engine time × speed (speed <= 0 counts as 1).
int64_t ToEngineTime(int64_t t, double speed);
int64_t ToTimelineTime(int64_t t, double speed);

// A step from t by step µs forward (nType 0) or back (1), kept in 0..total and, when given, in
// the span lo..hi of the item whose edit panel is open.
int64_t StepTime(int64_t t, int nType, int64_t step, int64_t total, const int64_t* lo = nullptr,
                 const int64_t* hi = nullptr);

// Item spans of one row in list order (time order).
struct Span {
    int64_t start = 0;
    int64_t end = 0;
};
using RowSpans = QList<QList<Span>>;
// The latest item start or end strictly before seek (0 when none).
int64_t SearchPreEditPos(const RowSpans& rows, int64_t seek);
// The earliest item start or end strictly after seek, at most total (total when none).
int64_t SearchNextEditPos(const RowSpans& rows, int64_t seek, int64_t total);

// ------------------------------------------------------------------ overlay frame

inline constexpr int kHandle = 8;         // handle size (FnPtWidth, FnPtHeight)
inline constexpr int kEdge = kHandle / 2; // the frame exceeds the picture by this on every side
inline constexpr int kSnap = 8;           // snapping distance

// Move types: Windows hit-test codes.
enum MoveType : int {
    HT_NOWHERE = 0,
    HT_CLIENT = 1,
    HT_LEFT = 10,
    HT_RIGHT = 11,
    HT_TOP = 12,
    HT_TOPLEFT = 13,
    HT_TOPRIGHT = 14,
    HT_BOTTOM = 15,
    HT_BOTTOMLEFT = 16,
    HT_BOTTOMRIGHT = 17,
};

// pt = (x, y) turned by nAngle degrees about (cx, cy); clockwise with y growing downward.
void RotatePointAboutCenter(int nAngle, QPoint& pt, float x, float y, float cx, float cy);
// The axis-aligned box of a w × h rectangle turned by nAngle degrees.
QSizeF GetRotatedRectSize(float nAngle, float w, float h);
// The turned box of a player rectangle, as fractions of a W × H player (rc unchanged when the
// player has no area).
SLIDE_RECT GetPosWithAngle(const SLIDE_RECT& rc, int nAngle, int W, int H);

// Frame bounds (handles included) for a picture rectangle in fractions of a PW × PH overlay.
QRect FrameFromSlide(const SLIDE_RECT& rc, int PW, int PH);
// The picture rectangle of frame bounds (RefreshSelfPos): edges within 0.005 of 0 and 0.01 of 1
// read as exactly 0 and 1. All 0 for an overlay without area.
SLIDE_RECT SlideFromFrame(const QRect& frame, int PW, int PH);
// The straight picture rectangle of a turned frame: its centre and its size before turning,
// taken from the true corners (not the clamped ones the frame paints).
SLIDE_RECT StraightSlideOfTurnedFrame(const QRect& frame, int widthNoAngle, int heightNoAngle, int PW,
                                      int PH);
// The turned frame's corners in frame client coordinates (TL, TR, BL, BR) as it paints them: an
// x below 4 is raised to 4.
QList<QPoint> TurnedCorners(const QRect& frame, int nAngle, int widthNoAngle, int heightNoAngle);

// Hit tests in frame client coordinates (w × h frame). canChangeSize false: always moving.
int HitTestHandles(int x, int y, int w, int h, bool canChangeSize);
int HitTestEdges(int x, int y, int w, int h, bool canChangeSize);
// The cursor shape for a move type (Qt::CursorShape value).
int CursorForMoveType(int code, bool turned);

// A straight frame dragged from pressed by (dx, dy) with move type code inside a PW × PH
// overlay; ratio -1 is free, any other value keeps inner width ÷ height. False for codes that
// change nothing.
bool DragRect(int code, const TRect& pressed, int dx, int dy, int PW, int PH, float ratio, TRect& out);
// Snapping to the overlay's edges and centre lines within 8 px. shrink: 4 for a frame with
// handles (the inner rectangle snaps), 0 for a text window.
TRect CheckIsAlignment(const TRect& rect, int nMoveType, int PW, int PH, int shrink = kEdge);
// A turned frame resized through one of its bands: the straight rectangle, centred on the pressed
// one, keeping the pressed width ÷ height. False for other codes.
bool ResizeRotated(int code, const TRect& pressed, int dx, int dy, TRect& out);

// ------------------------------------------------------------------ overlay window

// Width ÷ height the frame keeps for an item: main-track clips always, picture-in-video and
// animation items when asked; -1 (free) otherwise and for media without a size.
float OverlayKeepRatio(int rowType, bool keepAspect, int originWidth, int originHeight,
                       const SLIDE_RECT& crop, int nAngle);

// The key-frame tab's values for a frame f over the item's base rectangle: scale (10000 = 100 %)
// = Round(f width ÷ base width × 10000), kept for a base without width; offsets = f's centre −
// the base's centre, in fractions of the player.
void ApplyFrameToKeyFrame(const SLIDE_RECT& f, const SLIDE_RECT& base, int32_t& scale, double& left,
                          double& top);

// The rotate handle's centre: 30 px below the picture's lower edge, turned with the frame.
QPoint RotateHandleCentre(const QRect& frame, int heightNoAngle, int nAngle);
// Sign of a handle move: true when the measured angle adds to the current angle b.
bool RotateSignPositive(int b, QPoint from, QPoint to);
// The new angle 0..359 from the current one and a signed step.
int AddAngle(int b, int a);
// Angle in degrees (0..180) between from and to seen from the centre; 0 on the centre.
int HandleAngle(QPoint from, QPoint to, QPoint centre);

struct AlignmentLines {
    bool v = false, h = false, top = false, left = false, right = false, bottom = false;
};
// Which of the six lines show for frame bounds in an OW × OH overlay.
AlignmentLines AlignmentFor(const QRect& frame, int OW, int OH);

// Arrow keys (0x25..0x28) move the frame one pixel, kept partly on the overlay. Other keys: frame.
QRect NudgeFrame(const QRect& frame, int nKey, int OW, int OH);

// ------------------------------------------------------------------ volume slider

struct VolumeTrack {
    int top = 0;      // track top
    int height = 150; // track height
    int thumbHeight = 20;
    int min = 0, max = 100;
};
// Thumb top for a wanted top, clamped so the thumb's centre stays on the track.
int ClampVolumeThumb(const VolumeTrack& t, int thumbTop);
// The value at a thumb top (max at the top, min at the bottom).
int VolumeForThumb(const VolumeTrack& t, int thumbTop);
// The thumb top that shows a value.
int ThumbForVolume(const VolumeTrack& t, int value);

} // namespace vp
