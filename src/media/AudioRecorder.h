#pragma once
// The program's microphone recorder: one recorder at a time, prepared before each take, with
// the state the main window and the recording window read. The level callback runs on the
// recorder's thread: it stores the time and levels in atomics and asks the GUI thread to show
// them (SetRecordProgressHandler).
#include "audiorec/AudioRec.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

extern HAUDIORECORDER g_hAudioRecorder;      // null when none
extern bool g_bRecording;                    // a recording runs
extern std::atomic<int64_t> g_nRecordTime;   // recorded time, ms
extern std::atomic<int> g_arrRecordLevel[4]; // the last levels; the first is the peak (32768 full scale)
extern bool g_bRecordAudioIsShow;            // the recording window is open

// Prepares a recorder for the next recording (settings file, option 2, a new recorder).
// False when the settings could not be loaded or saved, or no recorder was made (logged).
bool InitAudioRecorder();
// Starts recording into file on a new recorder (noise suppression level 3, gain control 9 dB,
// MP3 192 kbit/s 44.1 kHz stereo); the file's folder is made when missing. False: nothing runs
// and no file is left.
bool StartAudioRecorder(const QString& file);
void StopAudioRecorder();
void PauseAudioRecorder();
void ResumeAudioRecorder();
bool HasMicrophone();
int32_t RecorderLevelCallback(uint32_t nTimeLow, uint32_t nTimeHigh, int32_t nLevel1, int32_t nLevel2,
                              int32_t nLevel3, int32_t nLevel4);
// Runs on the GUI thread after level callbacks (several may fold into one call). Empty: none.
void SetRecordProgressHandler(std::function<void()> handler);

// ---- rules
// The recording's file: configDir + "Record/Rec_" + YYYYMMDD_HHMMSS + ".mp3". When that name is
// taken (two takes in the same second), "_2", "_3", ... is added before the extension.
QString RecordAudioFileName(const QString& configDir, const QDateTime& startTime);
// Width of the level bar for a level (32768 full scale) over a background of bkWidth pixels:
// level × Round(bkWidth × 1.5) div 32768, kept within 0 and bkWidth.
int RecordLevelBarWidth(int level, int bkWidth);
// Milliseconds on the timeline as pixels at ratio ms per pixel (halves to even).
int RecordTimeToPixels(double ms, double ratio);
