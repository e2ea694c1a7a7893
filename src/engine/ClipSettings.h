#pragma once
// A clip's edit settings (TVideoEditInfo) sent to its engine media or audio media. Plain routines
// without state of their own: the timeline preview, the export (on its own thread, with its own
// virtual video), the single-material preview and the crop editor's snapshot engine call them.
// Every engine failure is logged under the failing call's name; none stops the caller.
#include "core/UIStructAndFunction.h"
#include "videoengine/VideoEngine.h"

#include <QVector>
#include <cstdint>

class TImageVideo;

// Cut, picture settings (only for a medium with a picture and with bPicture), volume, timing,
// fades and audio settings. nStart, nEnd: the item's span on the timeline (0, 0: none); nLineType:
// the row type (0 main track, 6 picture in picture, -1 none). bRetime false leaves play speed and
// scene timing alone (the single-material preview and the snapshot engine keep their own).
void ApplyVideoEditInfo(HSCENE hScene, HMEDIA hMedia, const TAddVideoInfo& AddVideoInfo,
                        TVideoEditInfo* pEditInfo, int64_t nStart, int64_t nEnd, int nLineType, bool bPicture,
                        bool bRetime = true);

// Replaces the media's mosaic and logo-removal areas; with bUseCrop they are mapped into the
// (turned) crop rectangle, and areas outside it are dropped.
void ApplyMosaicDelogo(HMEDIA hMedia, bool bAudio, const TVideoEditInfo* pEditInfo, bool bUseCrop);

// Volume, fades, speed, effect, equalizer and noise level of a music or recording item.
void ApplyAudioMediaSettings(HAUDIOMEDIA hAudio, TImageVideo* item);
// The same from the values alone (the composition's copy of an item).
void ApplyAudioMediaSettings(HAUDIOMEDIA hAudio, const TVideoEditInfo& edit,
                             const QVector<int32_t>& frequencies, const QVector<float>& gains);

// The 10-band equalizer of an item: to its audio media (music, recordings) or to the media of a
// clip, at its band centres (the standard ones when it keeps none; the item is only read); without
// gains a flat curve is sent.
void ApplyAudioEQ(TImageVideo* item, HMEDIA hMedia, HAUDIOMEDIA hAudio);
// The same from the values alone: to hAudio when given, else to hMedia.
void ApplyAudioEQ(const QVector<int32_t>& frequencies, const QVector<float>& gains, HMEDIA hMedia,
                  HAUDIOMEDIA hAudio);
// The ten band centres of the equalizer, in Hz.
QVector<int32_t> DefaultEQFrequencies();
