#pragma once
// Microphone devices and the recorder, as the program calls them. Devices come from the capture
// backend (AudioCapture.h): the system's inputs through Qt Multimedia, or a test's own source.
// Everything runs on the calling (GUI) thread except the level callback, which the recorder calls
// on its encoding thread.
#include <cstdint>

// ---- devices and the settings file ("WaveRec.ini")
// Names are zero-terminated UTF-16 texts of at most kMicNameChars characters with the terminator.
constexpr int kMicNameChars = 260;

// Loads the settings file (a missing file gives the defaults); false when the path is empty.
bool wrcInitSetting(const char16_t* settingFile);
int wrcGetOption();
bool wrcSetOption(int option);
// Writes the settings to the file loaded last; false when it cannot be written.
bool wrcSaveSetting();
int wrcGetMicphoneCount();
// Non-zero when the device exists; name gets its name, second its identifier (both cut to fit).
int wrcGetMicphoneDeviceName(int index, char16_t* name, char16_t* second);
// The device in use: the one chosen last (by name, so that it survives a change of the list),
// else the system's default.
int wrcGetMicphoneLineIndex();
bool wrcSetMicphoneLineIndex(int index);
int wrcGetMicphoneSysDefaultLineIndex();

// ---- the recorder
// Output format, passed by value to apiAudioRecorderStart (56 bytes, little-endian).
struct RECORD_AUDIO_PARAM {
    char szFormat[32];   // container name, zero-terminated ("mp3")
    int32_t nBitRate;    // kbit/s
    int32_t nSampleRate; // Hz
    int32_t nChannels;
    int32_t nPadding;
    double dbFactor; // linear gain applied to the captured sound before encoding
};
static_assert(sizeof(RECORD_AUDIO_PARAM) == 56, "the format record is 56 bytes");

struct AudioRecorderObject;
using HAUDIORECORDER = AudioRecorderObject*;
// Called on the recorder's thread after each block: recorded time in milliseconds (low and high
// 32 bits), then the block's peak (0..32767), the second channel's peak, the RMS and the number
// of samples clipped at full scale. The result is ignored (1 by convention).
using AUDIO_LEVEL_CALLBACK = int32_t (*)(uint32_t nTimeLow, uint32_t nTimeHigh, int32_t nLevel1,
                                         int32_t nLevel2, int32_t nLevel3, int32_t nLevel4);

HAUDIORECORDER apiCreateAudioReocrder(AUDIO_LEVEL_CALLBACK callback);
// Checks the device in use can be opened (logged; the start reports the real result).
void apiAudioRecoderDetect(HAUDIORECORDER h);
void apiAudioRecorderEnableNs(HAUDIORECORDER h);
// Noise suppression strength 0 (mild) to 3 (strongest).
void apiAudioRecorderSetNsLevel(HAUDIORECORDER h, int nLevel);
// Automatic gain control: the most it may raise the level, in decibels (0: off).
void apiAudioRecorderSetAgcDb(HAUDIORECORDER h, int nDb);
// Starts capturing from the device in use into file (UTF-8 path). Non-zero when it runs; on
// failure nothing is left on disk.
int apiAudioRecorderStart(HAUDIORECORDER h, const char* file, RECORD_AUDIO_PARAM param);
void apiAudioRecorderPause(HAUDIORECORDER h);
void apiAudioRecorderContinue(HAUDIORECORDER h);
// Stops capturing and finishes the file (waits for the encoder to write the rest).
void apiAudioRecorderStop(HAUDIORECORDER h);
void apiCloseAudioReocrder(HAUDIORECORDER h);
