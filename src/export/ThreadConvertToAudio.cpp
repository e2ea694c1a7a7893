/*
 * Extracts a range of a media file's sound into an audio file on a worker thread. The constructor
 * starts the thread; run passes the result of extract to finish, which destroys the engine handle
 * and then publishes the final status. Progress and Stop may come from other threads meanwhile, so
 * m_lock guards the handle's creation and destruction and their use of it. FnStatus tells them
 * whether encoding has begun.
 */
#include "export/ThreadConvertToAudio.h"

#include "export/OutputFileGuard.h"

#include "core/Log.h"
#include "tracking/Tracking.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

// The counter is shared between caller and worker, so it can still be read after the thread object
// is gone.
TConvertStatus MakeConvertStatus() {
    return std::make_shared<std::atomic<int32_t>>(CONVERT_STATUS_CREATED);
}

namespace {

void logFailure(const char* call, int32_t value) {
    WriteLog(QStringLiteral("%1 失败，返回值:%2").arg(QString::fromLatin1(call)).arg(value));
}

// True when both names lead to the same existing file: writing there would destroy the source.
bool sameFile(const QString& a, const QString& b) {
    // The canonical path resolves links and relative parts. It is empty for a file that does not
    // exist, so a new output name never counts as the source.
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

} // namespace

TThreadConvertToAudio::TThreadConvertToAudio(const QString& strSrcFile, int64_t nCutStart, int64_t nCutEnd,
                                             const QString& strSavePath, TConvertStatus pStatus,
                                             const ex::AudioExtractCalls& calls)
    : FstrSrcFile(strSrcFile), FnStartTime(nCutStart), FnEndTime(nCutEnd), FstrSavePath(strSavePath),
      FnPStatus(std::move(pStatus)), m_calls(calls) {
    // Must come before start, or it could overwrite the final status of a job that ended quickly.
    if (FnPStatus)
        FnPStatus->store(CONVERT_STATUS_CREATED);
    start();
}

TThreadConvertToAudio::~TThreadConvertToAudio() {
    // Waits for the worker without asking it to stop, so deleting a running job blocks until the
    // encoding ends unless Stop was called. Only after this can no other code in the worker touch
    // the handle.
    wait();
    QMutexLocker lock(&m_lock);
    if (m_hVirual) {
        m_calls.virtualVideoDestory(m_hVirual);
        m_hVirual = nullptr;
    }
}

void TThreadConvertToAudio::run() {
    finish(extract());
}

// The lock keeps finish from destroying the handle during the engine call. The result is 0 before
// encoding and again after it, so the end of a job shows in the status, not here.
int32_t TThreadConvertToAudio::Progress() {
    QMutexLocker lock(&m_lock);
    if (!m_hVirual || FnStatus.load() != CONVERT_STATUS_ENCODING)
        return 0;
    return std::clamp(m_calls.editProgress(m_hVirual), 0, 100);
}

void TThreadConvertToAudio::Stop() {
    // Set before the lock is taken, so no stop falls between the two checks: either extract sees
    // the flag before encoding, or it has already set CONVERT_STATUS_ENCODING and the engine is
    // told below.
    m_bStop = true;
    QMutexLocker lock(&m_lock);
    if (m_hVirual && FnStatus.load() == CONVERT_STATUS_ENCODING)
        m_calls.editStop(m_hVirual);
}

int32_t TThreadConvertToAudio::extract() {
    // Checked before the folder or the engine handle is created, so a refused job leaves nothing
    // behind.
    if (!QFile::exists(FstrSrcFile) || FnEndTime - FnStartTime <= 0 || FstrSavePath.isEmpty() ||
        sameFile(FstrSrcFile, FstrSavePath))
        return 0;
    QDir().mkpath(QFileInfo(FstrSavePath).absolutePath());

    {
        QMutexLocker lock(&m_lock);
        m_hVirual = m_calls.virtualVideoCreate();
    }
    if (!m_hVirual)
        return 0;
    m_calls.setCaptionShowTopMost(m_hVirual, 1);

    // The range is placed at the start of the virtual video.
    const HAUDIOMEDIA audio = m_calls.addAudioMedia(m_hVirual, FstrSrcFile.toUtf8().constData(), 1.0,
                                                    FnStartTime, FnEndTime, 0, FnEndTime - FnStartTime);
    if (!audio) {
        // A source without readable sound would otherwise "succeed" with an empty file.
        logFailure("rdVEAddAudioMedia", 0);
        return 0;
    }
    m_calls.setAudioMediaNsLevel(audio, ex::kExtractNsLevel);

    int32_t ret = m_calls.setOutPath(m_hVirual, FstrSavePath.toUtf8().constData());
    // Returning early here and below needs no cleanup, because finish destroys the handle whatever
    // the result.
    if (ret != VE_RESULT_OK) {
        logFailure("rdVESetOutPath", ret);
        return ret;
    }
    if ((ret = m_calls.setAudioCodec(m_hVirual, ex::kExtractCodec)) != VE_RESULT_OK) {
        logFailure("rdVESetAudioCodec", ret);
        return ret;
    }
    if ((ret = m_calls.setAudioBitrate(m_hVirual, ex::kExtractBitrate)) != VE_RESULT_OK) {
        logFailure("rdVESetAudioBitrate", ret);
        return ret;
    }
    if ((ret = m_calls.setAudioSamples(m_hVirual, ex::kExtractSampleRate)) != VE_RESULT_OK) {
        logFailure("rdVESetAudioSamples", ret);
        return ret;
    }
    if ((ret = m_calls.setAudioChannels(m_hVirual, ex::kExtractChannels)) != VE_RESULT_OK) {
        logFailure("rdVESetAudioChannels", ret);
        return ret;
    }

    {
        // A stop asked for before the encoding began ends the job here; one asked for later
        // reaches the engine through Stop.
        QMutexLocker lock(&m_lock);
        if (m_bStop.load())
            return 0;
        FnStatus = CONVERT_STATUS_ENCODING;
    }
    // Must be built before editMedia runs, since it records which file stood under the name until
    // then.
    const ex::OutputFileGuard before(FstrSavePath);
    ret = m_calls.editMedia(m_hVirual);
    // A stopped run counts as failed even if the engine reports success, and its output is removed
    // below.
    if (ret == VE_RESULT_OK && !m_bStop.load())
        return VE_RESULT_OK;
    logFailure("rdVEEditMedia", ret);
    // A stop by request is logged but not tracked as a failed conversion.
    if (!m_bStop.load())
        DTrackTask(DGetInstance(0), "AudioExtraction", "ConvertFailed");
    before.removeIfThisRunsOwn(); // never a file the user had under that name
    return 0;
}

void TThreadConvertToAudio::finish(int32_t result) {
    {
        QMutexLocker lock(&m_lock);
        if (m_hVirual) {
            WriteLog(QStringLiteral("rdVEVirtualVideoDestory"));
            m_calls.virtualVideoDestory(m_hVirual);
            m_hVirual = nullptr;
        }
    }
    // The result is stored before either status, and the handle is already gone, so whoever sees
    // the final status finds the job fully wound up. Any result other than VE_RESULT_OK becomes
    // CONVERT_STATUS_FAILED.
    FnRet = result;
    const int32_t status = result == VE_RESULT_OK ? CONVERT_STATUS_DONE : CONVERT_STATUS_FAILED;
    FnStatus = status;
    if (FnPStatus)
        FnPStatus->store(status);
}
