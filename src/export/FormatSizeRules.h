#pragma once
// Frame sizes, bit-rate levels and the limits of the custom values of the output settings: the
// rules of the format dialog that need no window.
#include "core/UIStructAndFunction.h"

#include <QString>

namespace ex {

// The project aspects (TfrmMain::m_nAspectRatio): 0 16:9, 1 9:16, 2 4:3, 3 1:1, 4 3:4, 5 6:7,
// -1 the project's own frame size.
inline constexpr int32_t kAspectCustom = -1;

// The format file's key of the frame-size list for a project aspect; for the custom aspect the
// key follows the ratio of the custom frame ("s" when it has no positive size).
QString FrameSizeKeyForAspect(int32_t nAspectRatio, const TSize& szCustomFrame);

// The standard landscape size for a frame size (by its larger side).
TSize GetSimilarFrameSize(int32_t nWidth, int32_t nHeight);
// The default output frame size of a project aspect.
TSize GetDefaultFrameSize(int32_t nAspectRatio);
// "1280x720" or "1280*720" (any case, blanks around) into a size; 1280 and 720 stand in for a side
// that is no number.
TSize ParseFrameSizeText(const QString& text);
// "%dx%d": the name of a frame size in the lists.
QString FrameSizeText(const TSize& size);
// The section of a format file that holds the bit rates of a frame size: larger side first.
QString FrameSizeSection(int32_t nWidth, int32_t nHeight);

// Quality codes of the radios.
enum : int32_t { kQualityLow = 0, kQualityStandard = 1, kQualityHigh = 2 };
// The quality that a chosen video bit rate means for the levels of the frame size; -1 for v <= 0.
int32_t QualityForVideoRate(int32_t v, int32_t nLowVideoRate, int32_t nHighVideoRate);

// Limits of the custom edits.
enum class CustomEdit { Width, Height, FrameRate, VideoRate };
// The most digits each edit takes. The bit-rate edit takes six, so that its upper limit can be
// typed (a five-digit box could never reach 204800).
int CustomEditMaxDigits(CustomEdit edit);
// While typing: the value to keep (a value above the upper limit is replaced by the last accepted
// value; the bit rate is only limited on leaving).
int32_t CustomEditWhileTyping(CustomEdit edit, int32_t value, int32_t lastAccepted);
// On leaving the edit: the value brought into its range.
int32_t CustomEditOnLeave(CustomEdit edit, int32_t value);

// Delphi's StrToIntDef on a trimmed text.
int32_t TextToIntDef(const QString& text, int32_t defaultValue);

} // namespace ex
