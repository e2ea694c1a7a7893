#pragma once
// The plain records every subsystem exchanges (media, timing, edit settings,
// export settings), the few routines on them, and the log writer (Log.h).
//
// Conventions:
//  - flags are LongBool: 0 is false, any other value true; we always write -1;
//  - times are signed 64-bit microseconds unless a field says otherwise;
//  - colours are 0x00BBGGRR;
//  - a new record carries the defaults of a fresh timeline item (zero unless noted).
#include "core/Log.h"
#include "core/RectAndTextRecords.h"
#include "core/TextParamRecord.h"

#include <QList>
#include <QString>
#include <cstdint>

using LongBool = int32_t; // 32-bit boolean; write kTrue (-1) for true
using TColor = uint32_t;  // 0x00BBGGRR
inline constexpr LongBool kTrue = -1;

// SLIDE_RECT (fractions 0..1 of the frame) and the text record come from RectAndTextRecords.h.

// A size in pixels, width then height.
struct TSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

// Timing and media of one timeline item.
struct TVideoItem {
    int32_t nFileType = 0; // track and material type code
    LongBool bImage = 0;
    LongBool bAudio = 0;
    int32_t nVolume = 0;        // kept with the item; the applied level is TVideoEditInfo::fVolume
    int64_t nStartTimeLine = 0; // µs
    int64_t nEndTimeLine = 0;   // µs; duration = nEndTimeLine - nStartTimeLine
    int64_t nStartCutTime = 0;  // in-point inside the source, µs
    int64_t nEndCutTime = 0;    // out-point inside the source, µs
    int64_t nTotalTime = 0;     // source length, µs
    int64_t nFileSize = 0;      // bytes
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    QString strPath;  // source file (a text item's style file)
    QString strCover; // picture shown for the item
};
using PVideoItem = TVideoItem*;

// What probing a media file yields.
struct TAddVideoInfo {
    LongBool bImage = 0;
    LongBool bAudio = 0;
    LongBool bSubtitle = 0;
    LongBool bHasAudioTrack = 0;
    int32_t nVolume = 0;    // percent; the prober sets 100 for a new file
    int64_t nStartTime = 0; // µs
    int64_t nEndTime = 0;   // µs
    int64_t nTotalTime = 0; // µs
    int64_t nFileSize = 0;  // bytes
    int32_t nZoom = 0;      // "Zoom" in the media list
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nVideoRate = 0; // kbit/s
    float fFrameRate = 0;   // a probed value above 60 is stored as 30
    double dbAspect = 0;
    QString strPath;
    QString strCover;
    QString strGifCover;
};
using PAddVideoInfo = TAddVideoInfo*;

// One material of the online catalogue.
struct TMaterialNetInfo {
    int32_t nType = 0;
    QString strID;
    QString strName;
    QString strNickName;
    QString strNickNameListJson;
    QString strAudioType;
    QString strCategory;
    QString strCategoryName;
    QString strCategoryCover;
    QString strTimes;
    QString strUrlCover;
    QString strUrlGifCover;
    QString strUrlFile;
    QString strLocalCover;
    QString strLocalGifCover;
    QString strLocalFile;
};
using PMaterialNetInfo = TMaterialNetInfo*;

// One subtitle cue. Its times are MILLISECONDS, unlike every other record.
struct TSRTSubtitleInfo {
    int32_t nIndex = 0;
    int64_t startTime = 0; // ms
    int64_t endTime = 0;   // ms, never before startTime
    QString SubtitleText;  // lines joined by CR LF
};
using PSRTSubtitleInfo = TSRTSubtitleInfo*;

struct TChromaKeyInfo {
    LongBool bEnabled = 0;
    LongBool bEdgeSizeMode = 0;
    TColor clrChromaKey = 65280; // green
    int32_t nAlphaLower = 50;    // 0..100
    int32_t nAlphaUpper = 25;    // 0..100 (smaller than the lower one by default)
    int32_t nEdgeSize = 50;      // 0..100
};
using PChromaKeyInfo = TChromaKeyInfo*;

// In or out animation of a clip.
struct TMediaAnimationInfo {
    int32_t nEndAnimation = 0; // 1 = out animation at the clip's end, 0 = in animation
    int64_t nStartTime = 0;    // µs
    int64_t nDuration = 0;     // µs, 0 = none
    QString strConfig;         // the animation's configuration file; empty = none
    QString strConver;         // the tile's cover picture
};
using PMediaAnimationInfo = TMediaAnimationInfo*;

// All edit settings of one item. The initialisers are the state of a new timeline item.
struct TVideoEditInfo {
    LongBool bEdit = 0;
    LongBool bKeepAspect = kTrue;
    LongBool bKeepAspect_PictureInVideo = kTrue;
    int32_t nAngle = 0; // degrees 0..360
    LongBool bHFlip = 0;
    LongBool bVFlip = 0;
    LongBool bReversePlay = 0;
    LongBool bMute = 0;
    LongBool bSplitAudio = 0;
    LongBool bUseNsLevel = 0;
    int32_t nBrightness = 0; // -255..255 (panel value x 2.55)
    int32_t nSaturation = 0;
    int32_t nContrast = 0;
    int32_t nWhiteBalance = 0;
    int32_t nSharp = 0;
    int32_t nVignette = 0;
    int32_t nBeautyBlur = 0;
    int32_t nBeautyBright = 0;
    int32_t nBeautyTone = 0;
    int32_t nBeautyBigEye = 0;
    int32_t nBeautyThinFace = 0;
    int32_t nBkType = 0;  // 0 colour, 1 blurred copy, 2 image
    int32_t nBkColor = 0; // TColor for type 0
    int32_t nAudioEffect = 0;
    int32_t nAudioEQType = 0;
    int32_t nAudioNsLevel = 1;     // 1..4
    int32_t nScalePercent = 10000; // hundredths of a percent, 1..40000
    int32_t nMediaBlend = 0;
    int64_t nCutStartTime = 0; // µs
    int64_t nCutEndTime = 0;   // µs
    TChromaKeyInfo ChromaKeyInfo;
    double fFadeIn = 0;       // s, 0..5
    double fFadeOut = 0;      // s, 0..5
    double fVolume = 1;       // 0..4
    double fSpeed = 1;        // 0.1..10
    double fTransparency = 1; // opacity 0..1
    SLIDE_RECT rcCrop = {0, 0, 0, 0};
    TMediaAnimationInfo MediaAnimationInfo;
    QList<SLIDE_RECT> arrRcMosaic;
    QList<SLIDE_RECT> arrRcDelogo;
    QString strReverseFile;
    QString strBKImage;
    QString strMediaMask;
};
using PVideoEditInfo = TVideoEditInfo*;

// Output settings of an export.
struct TVideoParam {
    LongBool bAudio = 0;
    int32_t nQuality = 1; // 2 selects the encoder's "high" profile
    float fAspectRatio = 0;
    float fFps = 25;           // 12 for GIF
    int32_t nVideoRate = 6000; // kbit/s
    int32_t nAudioRate = 128;  // kbit/s
    int32_t nAudioSample = 44100;
    int32_t nChannels = 0; // 1 or 2
    TSize szFrame;         // output frame size, pixels
    QString strExt;        // without the dot
    QString strVCode;
    QString strACode;
};
using PVideoParam = TVideoParam*;

// One text of a text or subtitle item.
struct TTextInfo {
    LongBool bEdit = 0;
    int32_t nAnimation = 0; // caption animation id
    int32_t nAngle = 0;     // degrees
    SLIDE_RECT rcPos = {0, 0, 0, 0};
    QString strDefaultText;
    QString strSaveImg;            // the text's picture at player size
    QString strSaveImg_FullScreen; // the text's picture at output size
    TTextParam TextParam;          // all zero
};
using TArrTextInfo = QList<TTextInfo>;

// Copies the texts element by element: the destination gets the source's length, and each element
// starts zero-filled and takes every field of its source element. A text holds no engine caption
// (the engine bridge keeps those), so a copy never shares one with the texts it came from.
void CopyTextInfoArray(TArrTextInfo& destination, const TArrTextInfo& source);

// True when Right or Bottom is exactly 0: the rectangle was never set.
bool IsSlideRectEmpty(const SLIDE_RECT& rect);

// Copies every field; the arrays get storage of the destination's own. Null does nothing.
void CopyVideoEditInfo(const TVideoEditInfo* source, TVideoEditInfo* destination);

// The user's desktop folder with a trailing '/'; the home folder when there is no desktop.
QString GetDesktopDir();
