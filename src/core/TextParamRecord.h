#pragma once
// The text record as the program keeps it: every member of the engine's RD_VE_TEXT_PARAM under the
// same name, but the words in a string instead of the engine's fixed 1,024-unit array. A subtitle
// import keeps one per cue, and a draft's snapshot another: the fixed array made 2 KB of each
// record, most of it zeros, where a cue's words take a few dozen units.
//
// It converts both ways with RD_VE_TEXT_PARAM, implicitly, so a record passes wherever the engine's
// form is read (a copy of 2,300 bytes made for the call) and the engine's form can be assigned to
// it. The words keep the engine's limit: at most 1,023 units, cut when set.
#include "core/RectAndTextRecords.h"

#include <QString>
#include <cstdint>

struct TTextParam {
    int32_t nType = 0;
    int32_t nIndex = 0;
    int32_t nMotion = 0;
    double dbMotionTime = 0;
    double dbDelayTime = 0;
    double dbDuration = 0;
    double dbFadeInTime = 0;
    double dbFadeOutTime = 0;
    QString strText; // the engine's szText
    char16_t szFontName[64] = {};
    int32_t nFontSize = 0;
    uint32_t clrText = 0;
    double dbTranspancy = 0;
    int32_t nStrokeSize = 0;
    uint32_t clrStroke = 0;
    int32_t nShadow = 0;
    uint32_t clrShadow = 0;
    int32_t nBold = 0;
    int32_t nItalic = 0;
    int32_t nUnderLine = 0;
    int32_t nAlignment = 0;
    int32_t nVertical = 0;
    int32_t nEnableBkColor = 0;
    uint32_t clrBack = 0;
    double dbBackClrTranspancy = 0;
    uint32_t clrRect = 0;

    TTextParam() = default;
    TTextParam(const RD_VE_TEXT_PARAM& param); // NOLINT(google-explicit-constructor): see above
    operator RD_VE_TEXT_PARAM() const;         // NOLINT(google-explicit-constructor)
    bool operator==(const TTextParam&) const = default;
};
// One per subtitle, and as many again in a draft's snapshot: the words stay out of the record.
static_assert(sizeof(TTextParam) < 320, "the kept text record holds no fixed text array");

// The words of a record (the engine's zero-terminated szText, or the kept string).
QString TextParamText(const RD_VE_TEXT_PARAM& param);
QString TextParamText(const TTextParam& param);
// Stores text cut to 1,023 units, so that the engine's form always holds it with its terminator.
void SetTextParamText(RD_VE_TEXT_PARAM& param, const QString& text);
void SetTextParamText(TTextParam& param, const QString& text);
