#pragma once
// The frame rectangle and the text style record: the engine's interface takes the rectangle, and
// the program keeps both in its items and project files (the text record is a file format: its
// layout never changes). Texts reach the engine as pictures drawn from the text record.
#include <cstddef>
#include <cstdint>

// A rectangle in fractions of the frame (0..1 spans the frame; values outside it lie off-frame).
struct SLIDE_RECT {
    float Left;
    float Top;
    float Right;
    float Bottom;
};
static_assert(sizeof(SLIDE_RECT) == 16, "SLIDE_RECT is four floats");

// The style record of one text.
#pragma pack(push, 1)
struct RD_VE_TEXT_PARAM {
    int32_t nType;
    int32_t nIndex;
    int32_t nMotion;
    double dbMotionTime;
    double dbDelayTime;
    double dbDuration;
    double dbFadeInTime;
    double dbFadeOutTime;
    char16_t szText[1024];
    char16_t szFontName[64];
    int32_t nFontSize;
    uint32_t clrText;
    double dbTranspancy;
    int32_t nStrokeSize;
    uint32_t clrStroke;
    int32_t nShadow;
    uint32_t clrShadow;
    int32_t nBold;
    int32_t nItalic;
    int32_t nUnderLine;
    int32_t nAlignment;
    int32_t nVertical;
    int32_t nEnableBkColor;
    uint32_t clrBack;
    double dbBackClrTranspancy;
    uint32_t clrRect;
};
#pragma pack(pop)
static_assert(sizeof(RD_VE_TEXT_PARAM) == 2300, "text record size");
static_assert(offsetof(RD_VE_TEXT_PARAM, dbMotionTime) == 12 && offsetof(RD_VE_TEXT_PARAM, szText) == 52 &&
                  offsetof(RD_VE_TEXT_PARAM, szFontName) == 2100 &&
                  offsetof(RD_VE_TEXT_PARAM, nFontSize) == 2228 &&
                  offsetof(RD_VE_TEXT_PARAM, dbTranspancy) == 2236 &&
                  offsetof(RD_VE_TEXT_PARAM, nBold) == 2260 && offsetof(RD_VE_TEXT_PARAM, clrBack) == 2284 &&
                  offsetof(RD_VE_TEXT_PARAM, clrRect) == 2296,
              "text record layout");
