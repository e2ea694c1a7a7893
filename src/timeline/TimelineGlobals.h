#pragma once
// Type codes, row metrics and the shared state of the timeline.
#include <QList>
#include <cstdint>

using LongBool = int32_t; // 32-bit boolean: any non-zero value is true, -1 is written
using TColor = uint32_t;  // 0x00BBGGRR

struct TTimeLineItem;
using PTimeLineItem = TTimeLineItem*;
class TImageVideo;

// Track and material type codes (row types and item kinds).
enum : int32_t {
    Material_TYPE_VIDEO = 0,
    Material_TYPE_TEXT = 1,
    Material_TYPE_FILTER = 2,
    Material_TYPE_OVERLAY = 3,
    Material_TYPE_MUSIC = 4,
    Material_TYPE_RECORDAUDIO = 5,
    Material_TYPE_PICTUREINVIDEO = 6,
    Material_TYPE_TRANS = 7,
    Material_TYPE_SCALE = 8,
    Material_TYPE_TEXT_AUDIO = 9,
    Material_TYPE_ANIMATION = 10,
    Material_TYPE_VIDEOEFFECT = 24,
    Material_TYPE_BLANK_TOP = 25,
    Material_TYPE_BLANK_BOTTOM = 26,
};

// Groups of kinds and rows that several rules share.
inline constexpr bool isClipKind(int32_t t) { // clips and pictures: main and picture-in-video rows
    return t == Material_TYPE_VIDEO || t == Material_TYPE_PICTUREINVIDEO;
}
inline constexpr bool isAudioKind(int32_t t) {
    return t == Material_TYPE_MUSIC || t == Material_TYPE_RECORDAUDIO;
}
inline constexpr bool isAudioRow(int32_t t) {
    return isAudioKind(t);
}
// Rows whose items carry a kind badge and their name in the badge's line.
inline constexpr bool hasKindBadge(int32_t row) {
    return isClipKind(row) || isAudioRow(row);
}

// Kinds placed freely in time on their rows like a text: texts, subtitles, filters,
// overlays, effects (animations join them where the rule says so).
inline constexpr bool isTextLikeKind(int32_t t) {
    return t == Material_TYPE_TEXT || t == Material_TYPE_FILTER || t == Material_TYPE_OVERLAY ||
           t == Material_TYPE_TEXT_AUDIO || t == Material_TYPE_VIDEOEFFECT;
}

// Row types from top to bottom.
inline constexpr int g_arrTimeLineSequence[11] = {25, 3, 24, 2, 9, 1, 10, 6, 0, 4, 26};

// Row heights in pixels; the main window scales them by the display factor at creation.
extern int32_t g_nMainLineHeight;  // 72 design pixels
extern int32_t g_nPipLineHeight;   // 53
extern int32_t g_nOtherLineHeight; // 34

inline constexpr TColor kTimeLineDefaultColor = 986378; // RGB 10, 13, 15
inline constexpr TColor kTimeLineHiddenColor = 328965;  // RGB 5, 5, 5

// Rows top to bottom; null until the first row is made.
extern QList<PTimeLineItem>* g_ListItem;

// Play-head time, µs. Owner: the GUI thread (the timeline's seek and drag handlers), the only one
// that reads or writes it. The playing preview's own play-head is the engine's, read through the
// transport's CurrentPlaybackTime.
extern int64_t g_nSeekTime;
extern int64_t g_nTotalTime;         // project length, µs (kept up to date by the engine bridge)
extern int64_t g_nTimeLineWidth;     // scroll range and row background width, pixels
extern int64_t g_nTimeLineScrollPos; // scroll offset the ruler was drawn for
extern LongBool g_bIsTimeLineScrolling;
extern LongBool g_bIsLoadingProject;
extern TImageVideo* g_SelectVideoTimeLineItem;

// Messages of the timeline (WM_USER = 0x0400).
inline constexpr int WM_MOVETIMELINECURSOR = 0x0400 + 300;
inline constexpr int WM_TIMELINESCROLL = 0x0400 + 641;
