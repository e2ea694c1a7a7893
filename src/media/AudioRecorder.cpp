/*
 * Keeps one recorder of the audio library behind a global handle. Preparing for a take and
 * starting one share the same steps, which close a recorder still open, load the settings and
 * create a new one, so no handle carries over into the next take. While recording, the library
 * reports through the level callback, which stores time and levels in atomics and queues a single
 * call to the progress handler on the application's thread. The file name and pixel calculations
 * at the end touch none of this state.
 */
#include "media/AudioRecorder.h"

#include "core/FolderUtils.h"
#include "core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>

HAUDIORECORDER g_hAudioRecorder = nullptr;
bool g_bRecording = false;
std::atomic<int64_t> g_nRecordTime{0};
std::atomic<int> g_arrRecordLevel[4] = {};
bool g_bRecordAudioIsShow = false;

namespace {

// Made on first use. No lock guards it, so set it and call it on the GUI thread only.
std::function<void()>& progressHandler() {
    static std::function<void()> handler;
    return handler;
}

// One queued progress call at a time: the callback comes every few milliseconds and the handler
// reads the latest values anyway.
std::atomic<bool> g_progressQueued{false};

QString settingFile() {
    return QDir(GetConfigDir()).filePath(QStringLiteral("WaveRec.ini"));
}

// The path stays in a named local because utf16() points into that string's own buffer, which must
// outlive the call.
bool initSetting() {
    const QString file = settingFile();
    return wrcInitSetting(reinterpret_cast<const char16_t*>(file.utf16()));
}

// Steps 1 to 4 of preparing a recorder.
bool prepareRecorder() {
    for (std::atomic<int>& l : g_arrRecordLevel)
        l = 0;
    if (g_hAudioRecorder)
        StopAudioRecorder();
    if (!initSetting()) {
        WriteLog(QStringLiteral("--------------wrcInitSetting failed----------"));
        return false;
    }
    // Set and saved only when it differs, so the usual start skips the save.
    if (wrcGetOption() != 2) {
        if (!wrcSetOption(2)) {
            WriteLog(QStringLiteral("--------------wrcSetOption failed----------"));
            return false;
        }
        if (!wrcSaveSetting()) {
            WriteLog(QStringLiteral("--------------wrcSaveSetting failed----------"));
            return false;
        }
    }
    if (!g_hAudioRecorder) {
        g_hAudioRecorder = apiCreateAudioReocrder(&RecorderLevelCallback);
        if (g_hAudioRecorder)
            apiAudioRecoderDetect(g_hAudioRecorder);
    }
    return g_hAudioRecorder != nullptr;
}

} // namespace

bool InitAudioRecorder() {
    return prepareRecorder();
}

bool StartAudioRecorder(const QString& file) {
    if (!prepareRecorder())
        return false;
    apiAudioRecorderEnableNs(g_hAudioRecorder);
    apiAudioRecorderSetNsLevel(g_hAudioRecorder, 3);
    apiAudioRecorderSetAgcDb(g_hAudioRecorder, 9);
    RECORD_AUDIO_PARAM param;
    // Zeroed first, so fields not set below are 0.
    memset(&param, 0, sizeof param);
    strcpy(param.szFormat, "mp3");
    param.nBitRate = 192;
    param.nSampleRate = 44100;
    param.nChannels = 2;
    param.dbFactor = 1.0;
    QDir().mkpath(QFileInfo(file).absolutePath());
    const int r = apiAudioRecorderStart(g_hAudioRecorder, QFile::encodeName(file).constData(), param);
    if (r == 0) {
        WriteLog(QStringLiteral("录音启动失败: %1").arg(file));
        apiCloseAudioReocrder(g_hAudioRecorder);
        g_hAudioRecorder = nullptr;
    }
    g_bRecording = r != 0;
    return g_bRecording;
}

void StopAudioRecorder() {
    // The flag drops even when there is no recorder; otherwise the recorder is stopped before it
    // is closed.
    g_bRecording = false;
    if (!g_hAudioRecorder)
        return;
    apiAudioRecorderStop(g_hAudioRecorder);
    apiCloseAudioReocrder(g_hAudioRecorder);
    g_hAudioRecorder = nullptr;
}

void PauseAudioRecorder() {
    if (g_hAudioRecorder)
        apiAudioRecorderPause(g_hAudioRecorder);
}

void ResumeAudioRecorder() {
    if (g_hAudioRecorder)
        apiAudioRecorderContinue(g_hAudioRecorder);
}

bool HasMicrophone() {
    initSetting();
    return wrcGetMicphoneCount() > 0;
}

int32_t RecorderLevelCallback(uint32_t nTimeLow, uint32_t nTimeHigh, int32_t nLevel1, int32_t nLevel2,
                              int32_t nLevel3, int32_t nLevel4) {
    g_arrRecordLevel[0] = nLevel1;
    g_arrRecordLevel[1] = nLevel2;
    g_arrRecordLevel[2] = nLevel3;
    g_arrRecordLevel[3] = nLevel4;
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    g_nRecordTime = int64_t(uint64_t(nTimeHigh) << 32 | nTimeLow);
    // exchange returns the old value, so only the first callback since the last delivery queues a
    // call.
    if (QCoreApplication* app = QCoreApplication::instance(); app && !g_progressQueued.exchange(true))
        QMetaObject::invokeMethod(
            app,
            [] {
                // Cleared before the handler runs, so a callback arriving meanwhile queues another
                // call and its values still get shown.
                g_progressQueued = false;
                if (progressHandler())
                    progressHandler()();
            },
            Qt::QueuedConnection);
    return 1;
}

void SetRecordProgressHandler(std::function<void()> handler) {
    progressHandler() = std::move(handler);
}

QString RecordAudioFileName(const QString& configDir, const QDateTime& startTime) {
    const QString base = QDir(configDir).filePath(QStringLiteral("Record/Rec_") +
                                                  startTime.toString(QStringLiteral("yyyyMMdd_HHmmss")));
    QString file = base + QStringLiteral(".mp3");
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = QStringLiteral("%1_%2.mp3").arg(base).arg(n);
    return file;
}

int RecordLevelBarWidth(int level, int bkWidth) {
    // With a width of 100 the span is 150: level 16384 gives 75, and from 21846 upwards the bar is
    // full. The product is taken in 64 bits so that it cannot overflow.
    const int64_t span = int64_t(std::nearbyint(bkWidth * 1.5));
    const int64_t w = int64_t(level) * span / 32768;
    return int(std::clamp<int64_t>(w, 0, std::max(0, bkWidth)));
}

int RecordTimeToPixels(double ms, double ratio) {
    // 250 ms at 100 ms per pixel is 2.5 and gives 2; 350 ms gives 4.
    return ratio > 0 ? int(std::nearbyint(ms / ratio)) : 0;
}
