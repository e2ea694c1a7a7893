#pragma once
// The download of one online material, off the GUI thread: the package (or the audio file) goes
// to "<local file>_tmp" with progress, and replaces the local file only when the reply was an
// HTTP success with the announced length; a package is then unpacked into its material folder
// (NetMaterialArchive.h), its main file looked up and, for kinds with media, probed — all on this
// thread. The end is always reported: Finished() runs on the receiver's thread once the thread
// has done its work, whatever happened (failure, stop, success).
//
// The primary transfer streams to the file with progress; the fallback (a retry) holds the reply
// in memory and writes it in one go. Both refuse a reply whose length differs from the announced
// one, stop past the package size limit (kMaxPackageBytes) and give up on a server that holds
// the connection without sending (libcurl's connect and low-speed limits): every download ends.
#include "core/UIStructAndFunction.h"
#include "media/NetMaterialArchive.h"
#include "media/NetMaterialProtocol.h"
#include "media/ProbeMediaInfo.h"

#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>

struct TDownloadOutcome {
    bool bSuccess = false;   // the file arrived complete and replaced the local file
    bool bAvailable = false; // … and the material's main file is there
    QString strError;        // for the log and the tile's hint
    bool bStopped = false;   // ended by StopDownload (the user's cancel), not by a fault
    QString strMainFile;
    bool bProbed = false;
    TProbeResult probe;
};

class TThreadDownloadMaterial : public QThread {
    Q_OBJECT
public:
    // finished runs on the receiver's thread after the work; it is dropped when the receiver is
    // gone by then.
    TThreadDownloadMaterial(int kind, TMaterialNetInfo info, bool bUseIdHttp, QObject* receiver,
                            std::function<void(TThreadDownloadMaterial*)> finished);
    ~TThreadDownloadMaterial() override;

    int Kind() const { return FnKind; }
    const TMaterialNetInfo& Info() const { return FInfo; }
    bool UsesFallback() const { return FbUseIdHttp; }
    // 0 to 100.
    double DownloadPercent() const { return FfDownloadPercent.load(); }
    // Stops a running transfer (it then ends as a failure); does not wait.
    void StopDownload();
    // Valid on the receiver's thread once finished ran.
    const TDownloadOutcome& Outcome() const { return m_outcome; }
    // Limits of the unpacking (tests make them small).
    void SetUnpackLimits(const TUnpackLimits& limits) { m_limits = limits; }
    void SetTimeouts(long connectMs, long transferMs) {
        m_connectMs = connectMs;
        m_transferMs = transferMs;
    }
    // Fewer than bytes per second for seconds in a row ends the transfer.
    void SetLowSpeedLimit(long bytes, long seconds) {
        m_lowSpeedBytes = bytes;
        m_lowSpeedSeconds = seconds;
    }
    void SetMaxBytes(int64_t maxBytes) { m_maxBytes = maxBytes; }

protected:
    void run() override;

private:
    bool transfer(const QString& tmp);
    void finishOnThread();

    const int FnKind;
    const TMaterialNetInfo FInfo;
    const bool FbUseIdHttp;
    std::atomic<double> FfDownloadPercent{0};
    std::atomic<bool> m_stop{false};
    TUnpackLimits m_limits;
    long m_connectMs = 10000;
    long m_transferMs = 0; // a large package may take long; a stall or a stop ends it
    long m_lowSpeedBytes = 100;
    long m_lowSpeedSeconds = 30;
    int64_t m_maxBytes = kMaxPackageBytes;
    TDownloadOutcome m_outcome;
    QPointer<QObject> m_receiver;
    std::function<void(TThreadDownloadMaterial*)> m_finished;
};
