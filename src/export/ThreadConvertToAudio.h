#pragma once
// Audio extraction: a time range of a media file written as a small speech-quality MP3 (mono,
// 16000 Hz, 64 kbit/s, the engine's noise suppression at level 2) by a virtual video of the
// thread's own.
//
// The caller keeps the thread object and a status word:
//   auto status = MakeConvertStatus();
//   auto job = std::make_unique<TThreadConvertToAudio>(src, start, end, out, status);  // runs now
//   ... poll *status (0 running, 2 failed, 3 done) or wait for QThread::finished ...
// A window that shows the job reads Progress() and may Stop() it from the GUI thread while the
// worker is blocked in the engine: both take the lock that guards the virtual-video handle, and
// the worker destroys the handle under the same lock.
// Destroying the object waits for the job to end, so it is never freed under a waiter; the status
// word is shared, so it stays readable (and is still written safely) whoever goes first.
// A failed encoding deletes the partial output file; a failure before encoding touches no file.
#include "videoengine/VideoEngine.h"

#include <QMutex>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <memory>

// The job's states, as the status word carries them.
enum : int32_t {
    CONVERT_STATUS_CREATED = 0,
    CONVERT_STATUS_ENCODING = 1,
    CONVERT_STATUS_FAILED = 2,
    CONVERT_STATUS_DONE = 3,
};

using TConvertStatus = std::shared_ptr<std::atomic<int32_t>>;
TConvertStatus MakeConvertStatus();

namespace ex {

// The engine calls an extraction makes, in the order it makes them. The defaults are the engine;
// tests put counting or failing stand-ins in front of it.
struct AudioExtractCalls {
    HVIRTUALVIDEO (*virtualVideoCreate)() = rdVEVirtualVideoCreate;
    int32_t (*virtualVideoDestory)(HVIRTUALVIDEO) = rdVEVirtualVideoDestory;
    int32_t (*setCaptionShowTopMost)(HVIRTUALVIDEO, int32_t) = rdSetCaptionShowTopMost;
    HAUDIOMEDIA(*addAudioMedia)
    (HVIRTUALVIDEO, const char*, double, int64_t, int64_t, int64_t, int64_t) = rdVEAddAudioMedia;
    int32_t (*setAudioMediaNsLevel)(HAUDIOMEDIA, int32_t) = rdVESetAudioMediaNsLevel;
    int32_t (*setOutPath)(HVIRTUALVIDEO, const char*) = rdVESetOutPath;
    int32_t (*setAudioCodec)(HVIRTUALVIDEO, const char*) = rdVESetAudioCodec;
    int32_t (*setAudioBitrate)(HVIRTUALVIDEO, int32_t) = rdVESetAudioBitrate;
    int32_t (*setAudioSamples)(HVIRTUALVIDEO, int32_t) = rdVESetAudioSamples;
    int32_t (*setAudioChannels)(HVIRTUALVIDEO, int32_t) = rdVESetAudioChannels;
    int32_t (*editMedia)(HVIRTUALVIDEO) = rdVEEditMedia;
    int32_t (*editProgress)(HVIRTUALVIDEO) = rdVEEditProgressEx;
    int32_t (*editStop)(HVIRTUALVIDEO) = rdVEEditStop;
};

// The fixed output of an extraction.
inline constexpr const char* kExtractCodec = "mp3";
inline constexpr int32_t kExtractBitrate = 64; // kbit/s
inline constexpr int32_t kExtractSampleRate = 16000;
inline constexpr int32_t kExtractChannels = 1;
inline constexpr int32_t kExtractNsLevel = 2;

} // namespace ex

class TThreadConvertToAudio final : public QThread {
public:
    // Stores the values, sets the status (and the caller's word, when given) to 0 and starts the
    // job at once. Times are µs in the source.
    TThreadConvertToAudio(const QString& strSrcFile, int64_t nCutStart, int64_t nCutEnd,
                          const QString& strSavePath, TConvertStatus pStatus,
                          const ex::AudioExtractCalls& calls = {});
    // Waits for the job to end, then destroys the virtual video if it is still set.
    ~TThreadConvertToAudio() override;

    // 0 created, 1 encoding, 2 failed, 3 done.
    int32_t status() const { return FnStatus.load(); }
    // 1 success, else the value of the failing step (0 after a failed encoding). Read after the end.
    int32_t result() const { return FnRet.load(); }
    // 0 … 100 while encoding, 0 before; GUI thread.
    int32_t Progress();
    // Stops the encoding in progress: the job ends as failed and leaves no file. Safe at any time.
    void Stop();
    bool stopped() const { return m_bStop.load(); }

protected:
    void run() override;

private:
    int32_t extract(); // the steps from the checks to the encoding; returns the result
    void finish(int32_t result);

    const QString FstrSrcFile;
    const int64_t FnStartTime, FnEndTime; // µs
    const QString FstrSavePath;
    std::atomic<int32_t> FnStatus{CONVERT_STATUS_CREATED};
    const TConvertStatus FnPStatus; // the caller's status word, may be null
    std::atomic<int32_t> FnRet{0};
    QMutex m_lock;                     // guards m_hVirual against Progress and Stop
    HVIRTUALVIDEO m_hVirual = nullptr; // created and destroyed by the worker, under m_lock
    std::atomic<bool> m_bStop{false};
    const ex::AudioExtractCalls m_calls;
};
