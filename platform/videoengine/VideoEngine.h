// The video engine's call interface: flat functions, opaque handles, times in signed 64-bit
// microseconds, UTF-8 paths, 1 (VE_RESULT_OK) for success. No call throws; a null, destroyed or
// wrong-kind handle gives VE_ERROR_INVALID_HANDLE. See README.md beside this file.
//
// Overview
//
// The engine owns the composition the program builds through these calls (virtual videos with
// their scenes, media, captions, audio media, filters, overlays and every per-media setting) and
// everything that turns it into pictures and sound: decoders, the renderer, the mixer, the
// preview players and the encoders. The program holds only handles; the engine checks each one.
//
// Its stages, one folder each:
//   api/     the calls below: check the handle and the values, then hand over to a stage
//   model/   the composition (Model.h), the handle registry and the locks, the timing rules that
//            map a timeline time to a source time
//   decode/  probing, snapshots, waveforms, and the sources that feed rendering and mixing: a
//            timeline time becomes the source frame whose own presentation time is the last at
//            or before it, in exact rational time
//   render/  a frame's plan copied from the model under its lock, then drawn without it
//   audio/   the mixer (48 kHz float stereo), its per-sound filters, the sound device
//   preview/ a player per virtual video: a video thread and an audio thread on a shared clock
//   encode/  exports (render and mix on the calling thread, encode on a second one), reversal
//   common/  shared constants, FFmpeg owners, opening files, logging, BGRA conversion
//
// Data flows one way: model → (plan) → decode → render / audio → preview or encode. The engine
// calls FFmpeg (libavformat, libavcodec, libavfilter, libswscale, libswresample), PulseAudio for
// the preview's sound, and back into the program only through the callbacks registered here
// (play finished, error notify, log) and the frame sink (FrameSink.h), always without an engine
// lock held and on engine threads.
//
// The calls have C linkage, so that programs and tools other than the editor can link the
// library; the header itself is C++ (the frame sink is a C++ class).
//
// SLIDE_RECT and RD_VE_TEXT_PARAM come from records/FrameAndTextRecords.h, which the program's
// shared records include as well; the header needs nothing else but the standard integer types.
#pragma once

#include <stdint.h>

#include "records/FrameAndTextRecords.h"

// ---- Result codes -------------------------------------------------------------------------------

enum : int32_t {
    VE_RESULT_OK = 1,
    VE_RESULT_FAILED = 0,           // the work could not be done (media that cannot be decoded, ...)
    VE_ERROR_INVALID_HANDLE = -1,   // null, destroyed or of the wrong kind
    VE_ERROR_INVALID_ARGUMENT = -2, // a value out of its documented range, a null buffer
    VE_ERROR_OPEN_FILE = -3,        // the file is missing or is not a media file the engine reads
    VE_ERROR_DECODE = -4,           // the file opened but no frame or sample could be decoded
    VE_ERROR_NOT_SUPPORTED = -5,    // the layer behind this call is not built yet
    VE_ERROR_NO_MEMORY = -6,        // an allocation failed
    VE_ERROR_WRONG_OWNER = -7,      // the object belongs to another virtual video or scene
};

// ---- Limits -------------------------------------------------------------------------------------
// The largest picture a file may carry: at most VE_MAX_PICTURE_PIXELS pixels in all (8192 × 8192,
// 256 MB as a 32-bit picture) and at most VE_MAX_PICTURE_SIDE pixels a side. Every decoder of the
// engine refuses a bigger frame before allocating it (with room for the decoders' row padding), so
// no file can exhaust memory in a probe, a snapshot, the preview or an export; an import refuses
// such a file up front.
constexpr int64_t VE_MAX_PICTURE_PIXELS = 8192LL * 8192LL;
constexpr int32_t VE_MAX_PICTURE_SIDE = 16384;

// Codes passed to the error-notify callback (rdVESetErrorNotifyCB).
enum : uint8_t {
    VE_ERROR_FILE_NOT_EXIST = 1,
    VE_ERROR_LOAD_FILE = 2,
    VE_ERROR_CREATE_OUTPUT_FILE = 3,
    VE_ERROR_ALLOC_MEM = 4,
    VE_ERROR_OPEN_VIDEO_ENCODER = 5,
    VE_ERROR_OPEN_AUDIO_ENCODER = 6,
    VE_ERROR_OPEN_VIDEO_DECODER = 7,
    VE_ERROR_OPEN_AUDIO_DECODER = 8,
    VE_ERROR_ENCODE_VIDEO = 9,
    VE_ERROR_ENCODE_AUDIO = 10,
    VE_ERROR_DECODE_VIDEO = 11,
    VE_ERROR_DECODE_AUDIO = 12,
    VE_ERROR_WRITE_FRAME = 13,
};

// ---- Handles ------------------------------------------------------------------------------------
// Every handle is an opaque engine id. They share one pointer type because callers keep handles of
// several kinds in one field (a scene, filter, overlay or audio media); the engine checks the kind.
struct VEHandle_;
typedef VEHandle_* HVIRTUALVIDEO;
typedef VEHandle_* HSCENE;
typedef VEHandle_* HMEDIA;
typedef VEHandle_* HAUDIOMEDIA;
typedef VEHandle_* HCAPTION;
typedef VEHandle_* HMEDIAAREA;
typedef VEHandle_* HMEDIASNAPSHOT;
typedef VEHandle_* HMEDIAREVERSE;

namespace ve {
class FrameSink; // implemented by the player widget; see FrameSink.h
}

// ---- Records ------------------------------------------------------------------------------------

// SLIDE_RECT (a rectangle in fractions of the frame) and RD_VE_TEXT_PARAM: see
// records/FrameAndTextRecords.h.

#pragma pack(push, 4)
// Filled by rdVEGetMediaInfoLite; the caller zeroes it first.
struct RD_VE_AUDIO_INFO {
    int32_t nStreamCount;     // audio streams in the file
    char szCodecName[64];     // short codec name, e.g. "aac"
    char szCodecLongName[64]; // descriptive codec name
    int32_t nChannels;        // channel count
    int32_t nSampleRate;      // samples per second
    int32_t nBitrate;         // bit/s, 0 when unknown
    int64_t nDuration;        // length of the audio stream in µs, 0 when unknown
    uint8_t reserved[376];
};
struct RD_VE_VIDEO_INFO {
    int32_t nStreamCount;     // picture streams in the file (cover art not counted)
    char szCodecName[64];     // short codec name, e.g. "h264"
    char szCodecLongName[64]; // descriptive codec name
    int32_t nWidth;           // displayed width in pixels (after rotation)
    int32_t nHeight;          // displayed height in pixels (after rotation)
    int32_t nBitrate;         // bit/s, 0 when unknown
    double dbFrameRate;       // frames per second, 0 when unknown
    double dbAspect;          // display aspect ratio (width / height with sample aspect and rotation)
    int32_t nRotation;        // clockwise display rotation in degrees: 0, 90, 180, 270
    int32_t bStillPicture;    // 1 for a single still picture
    int64_t nDuration;        // length of the picture stream in µs, 0 when unknown
    uint8_t reserved[372];
};
#pragma pack(pop)
static_assert(sizeof(RD_VE_AUDIO_INFO) == 528, "audio information block size");
static_assert(sizeof(RD_VE_VIDEO_INFO) == 548, "video information block size");

#pragma pack(push, 1)
// One key frame of a media: its picture rectangle, rotation and opacity at a time from the start of
// its item on the timeline. The engine interpolates linearly between key frames.
struct VIDEO_KEY_FRAME_PARAM {
    int64_t TDateTime;
    SLIDE_RECT rtShow;
    float angle;
    float alpha;
};
#pragma pack(pop)
static_assert(sizeof(VIDEO_KEY_FRAME_PARAM) == 32, "key frame record size");

// Play-finished callback: receives the user value given at registration.
typedef void (*VEPlayFinishCallback)(int32_t user);
// Error notification: one of the VE_ERROR_* notify codes and a UTF-8 detail (a path for 1 and 2).
typedef void (*VEErrorNotifyCallback)(uint8_t code, const char* detail);
// Engine log messages: level 0 debug, 1 info, 2 warning, 3 error; text in UTF-8.
typedef void (*VELogHandler)(int32_t level, const char* message, void* user);

extern "C" {

// ---- Engine environment -------------------------------------------------------------------------
// Routes the engine's messages (stderr by default); null restores the default.
void veSetLogHandler(VELogHandler handler, void* user);

int32_t rdVECheckOpenGLEnv();
int32_t rdVEGetOpenGLVersion(char* buffer /* 1024 bytes */);
int32_t rdVEImageCacheClear();
int32_t rdVESetErrorNotifyCB(HVIRTUALVIDEO vv, VEErrorNotifyCallback callback);

// ---- Probing and snapshots ----------------------------------------------------------------------
int32_t rdVEGetMediaInfoLite(const char* path, int64_t* duration, RD_VE_AUDIO_INFO* audio,
                             RD_VE_VIDEO_INFO* video);
HMEDIASNAPSHOT rdVEMediaSnapshotOpen(const char* path);
// flag 0: fast (the key frame at or before time), 1: accurate (the frame shown at time).
int32_t rdVEMediaSnapshotBGRA(HMEDIASNAPSHOT snapshot, int32_t flag, int64_t time, int32_t width,
                              int32_t height, uint8_t* buffer);
int32_t rdVEMediaSnapshotClose(HMEDIASNAPSHOT snapshot);
int32_t rdVECreateAudioDBPoint(const char* path, int64_t start, int64_t timePerPoint, int32_t count,
                               float* points);
int32_t rdVEGetMediaSnapshot(HMEDIA media, int32_t width, int32_t height, uint8_t* buffer);
// The same at timeline time `time` (µs) instead of the play-head: the exact source frame the
// renderer draws for the media there (its cut, speed and file), the whole picture, uncropped.
int32_t rdVEGetMediaSnapshotAt(HMEDIA media, int64_t time, int32_t width, int32_t height, uint8_t* buffer);

// ---- Virtual video ------------------------------------------------------------------------------
HVIRTUALVIDEO rdVEVirtualVideoCreate();
int32_t rdVEVirtualVideoDestory(HVIRTUALVIDEO vv);
int32_t rdVEClearScenes(HVIRTUALVIDEO vv);
int32_t rdVEClearAudioMedias(HVIRTUALVIDEO vv);
int64_t rdVEGetTotalPlaybackTime(HVIRTUALVIDEO vv);
// The least playback length (µs, 0: none): the total time is at least this, whatever is drawn.
int32_t rdVESetTimelineLength(HVIRTUALVIDEO vv, int64_t length);
int32_t rdSetCaptionShowTopMost(HVIRTUALVIDEO vv, int32_t topMost);

// ---- Scenes, transitions, filters, overlays -----------------------------------------------------
HSCENE rdVECreateScene(int64_t start, int64_t end);
HSCENE rdVECreatePIPScene(int64_t start, int64_t end);
int32_t rdVEAddScene(HVIRTUALVIDEO vv, HSCENE scene);
int32_t rdVEDeleteScene(HSCENE sceneOrMedia);
int32_t rdVEUpdateSceneTimeline(HSCENE sceneOrEffect, int64_t start, int64_t end);
int32_t rdVESetPIPSceneLevel(HVIRTUALVIDEO vv, HSCENE scene, int32_t level);
int32_t rdVESetSceneStatus(HSCENE sceneOrEffect, int32_t enabled);
HMEDIA rdVESceneAddMedia(HSCENE scene, const char* path);
int32_t rdVESceneDeleteMedia(HMEDIA media);
int32_t rdSetMediaScenceBottomMost(HSCENE scene, HMEDIA media);
int32_t rdVESetSceneTransitionMode(HVIRTUALVIDEO vv, HSCENE scene, int32_t mode);
int32_t rdVESetSceneTransitionWithShader(HVIRTUALVIDEO vv, HSCENE scene, const char* path, int64_t duration);
int32_t rdVESetSceneTransitionWithGrayImage(HVIRTUALVIDEO vv, HSCENE scene, const char* path,
                                            int64_t duration);
int32_t rdVEDeleteSceneTransition(HVIRTUALVIDEO vv, HSCENE scene);
HSCENE rdVEAddFilter(HVIRTUALVIDEO vv, const char* path, int64_t start, int64_t end);
HSCENE rdVEAddOverlay(HVIRTUALVIDEO vv, const char* path, int64_t start, int64_t end);

// ---- Media timing and geometry ------------------------------------------------------------------
int32_t rdVESetMediaCutTime(HMEDIA media, int64_t cutStart, int64_t cutEnd);
int32_t rdVESetMediaTimeLine(HMEDIA media, int64_t start, int64_t end);
int32_t rdVESetMediaShowRect(HMEDIA media, SLIDE_RECT rect);
int32_t rdVESetMediaDisplayMode(HMEDIA media, int32_t mode);
int32_t rdVESetMediaBkColor(HMEDIA media, uint32_t rgba);
int32_t rdVESetMediaRepeat(HMEDIA media, int32_t repeat);
int32_t rdVESetMediaPlaySpeed(HMEDIA media, double speed);
int32_t rdVESetMediaClip(HMEDIA media, SLIDE_RECT crop);
int32_t rdVESetMediaAnimationAngle(HMEDIA media, int32_t degrees);
int32_t rdVESetMediaFlip(HMEDIA media, int32_t mode);
int32_t rdVESetMediaTransparency(HMEDIA media, double opacity);
int32_t rdVESetMediaKeyFrame(HMEDIA media, const VIDEO_KEY_FRAME_PARAM* frames, int32_t count);
HMEDIAAREA rdVEMediaAddZoom(HMEDIA media, int64_t start, int64_t duration, SLIDE_RECT rect);
int32_t rdVEMediaUpdateZoom(HMEDIA media, HMEDIAAREA zoom, SLIDE_RECT rect, int64_t start, int64_t duration);
int32_t rdVEMediaDeleteZoom(HMEDIA media, HMEDIAAREA zoom);

// ---- Audio of a media ---------------------------------------------------------------------------
int32_t rdVESetMediaFactor(HMEDIA media, float factor);
int32_t rdVESetMediaFadeTime(HMEDIA media, int64_t fadeIn, int64_t fadeOut);
int32_t rdVESetMediaAudioEffect(HMEDIA media, int32_t effect);
int32_t rdVESetMediaAudioNsLevel(HMEDIA media, int32_t level);
int32_t rdVESetMediaAudioMediaEQ(HMEDIA media, const int32_t* frequencies, const float* gains);

// ---- Audio media --------------------------------------------------------------------------------
HAUDIOMEDIA rdVEAddAudioMedia(HVIRTUALVIDEO vv, const char* path, double volume, int64_t cutStart,
                              int64_t cutEnd, int64_t timelineStart, int64_t timelineEnd);
int32_t rdVEDeleteAudioMedia(HAUDIOMEDIA audio);
int32_t rdVESetAudioMediaCutTime(HAUDIOMEDIA audio, int64_t cutStart, int64_t cutEnd);
int32_t rdVESetAudioMediaTimeline(HAUDIOMEDIA audio, int64_t start, int64_t end);
int32_t rdVESetAudioMediaVolFactor(HAUDIOMEDIA audio, double factor);
int32_t rdVESetAudioMediaFadeTime(HAUDIOMEDIA audio, int64_t fadeIn, int64_t fadeOut);
int32_t rdVESetAudioMediaPlaySpeed(HAUDIOMEDIA audio, double speed);
int32_t rdVESetAudioMediaEffect(HAUDIOMEDIA audio, int32_t effect);
int32_t rdVESetAudioMediaNsLevel(HAUDIOMEDIA audio, int32_t level);
int32_t rdVESetAudioMediaEQ(HAUDIOMEDIA audio, const int32_t* frequencies, const float* gains);

// ---- Captions -----------------------------------------------------------------------------------
HCAPTION rdVECreateCaption(HVIRTUALVIDEO vv, const char* pngPath, int64_t start, int64_t end,
                           SLIDE_RECT rect);
int32_t rdVEAddCaption(HVIRTUALVIDEO vv, int32_t reserved, HCAPTION caption);
int32_t rdVEDeleteCaption(HVIRTUALVIDEO vv, HCAPTION caption);
int32_t rdVESetCaptionTimeLine(HVIRTUALVIDEO vv, HCAPTION caption, int64_t start, int64_t end);
int32_t rdVESetCaptionShowRect(HVIRTUALVIDEO vv, HCAPTION caption, float left, float top, float right,
                               float bottom);
int32_t rdVESetCaptionFadeTime(HVIRTUALVIDEO vv, HCAPTION caption, int64_t fadeIn, int64_t fadeOut);
int32_t rdVESetCaptionAnimation(HVIRTUALVIDEO vv, HCAPTION caption, int32_t animation);
int32_t rdVESetCaptionAnimationTime(HVIRTUALVIDEO vv, HCAPTION caption, int64_t duration);
int32_t rdVESetCaptionSpeed(HVIRTUALVIDEO vv, HCAPTION caption, float speed);
int32_t rdVESetCaptionStatus(HCAPTION caption, int32_t enabled);
int32_t rdVESetCaptionBigSizePath(HCAPTION caption, const char* pngPath);

// ---- Per-media effects --------------------------------------------------------------------------
int32_t rdVESetMediaContrast(HMEDIA media, int32_t value);
int32_t rdVESetMediaSaturation(HMEDIA media, int32_t value);
int32_t rdVESetMediaBright(HMEDIA media, int32_t value);
int32_t rdVESetMediaWhiteBalance(HMEDIA media, int32_t value);
int32_t rdVESetMediaSharp(HMEDIA media, int32_t value);
int32_t rdVESetMediaVignette(HMEDIA media, int32_t value);
int32_t rdVESetMediaBeautyBlurIntensity(HMEDIA media, int32_t value);
int32_t rdVESetMediaBeautyBrightIntensity(HMEDIA media, int32_t value);
int32_t rdVESetMediaBeautyToneIntensity(HMEDIA media, int32_t value);
int32_t rdVESetMediaBigEyeIntensity(HMEDIA media, int32_t value);
int32_t rdVESetMediaThinFaceIntensity(HMEDIA media, int32_t value);
int32_t rdVESetMediaBlendMode(HMEDIA media, int32_t mode);
int32_t rdVESetMediaMaskImg(HMEDIA media, const char* path);
int32_t rdVESetMediaAnimation(HMEDIA media, const char* configPath, int32_t exitAnimation, int64_t start,
                              int64_t duration);
int32_t rdVESetMediaChromaKey(HMEDIA media, int32_t enabled, int32_t red, int32_t green, int32_t blue,
                              int32_t alphaLower, int32_t alphaUpper, int32_t edgeSize);
int32_t rdVEMediaClearMosaic(HMEDIA media);
HMEDIAAREA rdVEMediaAddMosaic(HMEDIA media, SLIDE_RECT area);
int32_t rdVEMediaClearDeLogo(HMEDIA media);
HMEDIAAREA rdVEMediaAddDeLogo(HMEDIA media, SLIDE_RECT area);

// ---- Preview player -----------------------------------------------------------------------------
int32_t rdVESetDisplayRatio(HVIRTUALVIDEO vv, float ratio);
int32_t rdVESetPreviewWindowsHwnd(HVIRTUALVIDEO vv, ve::FrameSink* sink);
int32_t rdVEPreviewInit(HVIRTUALVIDEO vv);
int32_t rdVESetPreviewPlayFinishCallback(HVIRTUALVIDEO vv, VEPlayFinishCallback callback, int32_t user);
int32_t rdVEPreview(HVIRTUALVIDEO vv);
int32_t rdVEPreviewConintue(HVIRTUALVIDEO vv);
int32_t rdVEPreviewPause(HVIRTUALVIDEO vv);
int32_t rdVEPreviewStop(HVIRTUALVIDEO vv);
int32_t rdVEPreviewSeek(HVIRTUALVIDEO vv, int64_t time);
// A seek for a dragged play head: the frame shows the pictures at hand nearest the time (a key
// frame, a frame a short decode away, one kept from looking around), so a drag of tens of frames a
// step keeps moving; the exact frame follows once no seek has come for a moment, or at once with
// rdVEPreviewSeek. While playing it seeks as rdVEPreviewSeek does.
int32_t rdVEPreviewSeekNearest(HVIRTUALVIDEO vv, int64_t time);
int32_t rdVEPreviewRefresh(HVIRTUALVIDEO vv);
int64_t rdVEGetCurrentPlaybackTime(HVIRTUALVIDEO vv);
int32_t rdVESetVolume(HVIRTUALVIDEO vv, double volume);
// The frame grid the preview plays on (the project's output rate; 30 until set): the frames a play
// shows and the play-head a pause leaves then fall on the export's frames. From the next play.
int32_t rdVESetPreviewFPS(HVIRTUALVIDEO vv, double fps);
int32_t rdVESetPreviewFullScreen(HVIRTUALVIDEO vv, int32_t fullScreen);

// ---- Encoding, audio extraction, reverse encoding -----------------------------------------------
int32_t rdVESetFrameSize(HVIRTUALVIDEO vv, int32_t width, int32_t height);
int32_t rdVESetFrameAppendBlackSize(HVIRTUALVIDEO vv, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom);
int32_t rdVESetOutPath(HVIRTUALVIDEO vv, const char* path);
int32_t rdVESetVideoProfile(HVIRTUALVIDEO vv, const char* profile);
int32_t rdVESetVideoCodec(HVIRTUALVIDEO vv, const char* codec);
int32_t rdVESetFPS(HVIRTUALVIDEO vv, double fps);
int32_t rdVESetVideoBitrate(HVIRTUALVIDEO vv, int32_t kbps);
int32_t rdVESetAudioCodec(HVIRTUALVIDEO vv, const char* codec);
int32_t rdVESetAudioBitrate(HVIRTUALVIDEO vv, int32_t kbps);
int32_t rdVESetAudioSamples(HVIRTUALVIDEO vv, int32_t sampleRate);
int32_t rdVESetAudioChannels(HVIRTUALVIDEO vv, int32_t channels);
int32_t rdVEEditMedia(HVIRTUALVIDEO vv);
// An export is written as ".<start of the file's name>.vtmp-XXXXXX.partial" beside its file and
// renamed once whole (videoengine/OutputFiles.h tells why a file failed). Removes from folder
// (UTF-8) such files that no running export holds (what a killed or crashed export left); returns
// how many went.
int32_t rdVERemoveStaleExports(const char* folder);
int32_t rdVEEditProgressEx(HVIRTUALVIDEO vv);
int32_t rdVEEditStop(HVIRTUALVIDEO vv);
// Holds a running export (bPause non-zero) or lets it go on: held, it makes no further picture or
// sound until let go or stopped. A hold set before rdVEEditMedia holds the export from its start.
int32_t rdVEEditPause(HVIRTUALVIDEO vv, int32_t bPause);
HMEDIAREVERSE rdVEMediaReverseCreate();
int32_t rdVEMediaReverseSetInputFile(HMEDIAREVERSE job, const char* path);
int32_t rdVEMediaReverseSetOutputPath(HMEDIAREVERSE job, const char* path);
int32_t rdVEMediaReverseSetEnocdeThreads(HMEDIAREVERSE job, int32_t threads);
int32_t rdVEMediaReverseEncode(HMEDIAREVERSE job);
double rdVEMediaReverseGetProgress(HMEDIAREVERSE job);
int32_t rdVEMediaReverseStop(HMEDIAREVERSE job);
int32_t rdVEMediaReverseClose(HMEDIAREVERSE job);

} // extern "C"
