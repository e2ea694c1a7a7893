#pragma once
// The output settings of an export handed to the engine, in the order the export makes them.
#include "core/UIStructAndFunction.h"
#include "videoengine/VideoEngine.h"

#include <QString>

namespace ex {

// The frame rate the engine gets: fFps within 1 … 60, 30 above, 25 below.
double ExportFrameRate(float fFps);

// Output path; for a video format the profile ("high" at quality 2, only logged when refused), the
// video codec, frame rate and bit rate; unless the extension is "gif" the audio codec, bit rate,
// sample rate and channels. Returns 1, or the value of the first step that failed (logged under
// the call's name); the steps after a failure are not made.
int32_t ApplyOutputSettings(HVIRTUALVIDEO vv, const TVideoParam& param, const QString& strSavePath);

} // namespace ex
