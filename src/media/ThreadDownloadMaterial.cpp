/*
 * Carries one download through a chain on the worker thread: transfer() fills a temporary file,
 * run() puts it in place of the local file, and finishOnThread() unpacks it and looks for the main
 * file. Each step leaves its result in m_outcome, which has no lock, so the receiver may read it
 * only once the queued callback has run. The stop flag and the percentage are atomic because other
 * threads use them during the transfer.
 */
#include "media/ThreadDownloadMaterial.h"

#include "core/Log.h"
#include "core/WholeFileWriter.h"
#include "curlnet/CurlNet.h"
#include "media/NetMaterialProtocol.h"
#include "media/NetMaterialTileInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TThreadDownloadMaterial::TThreadDownloadMaterial(int kind, TMaterialNetInfo info, bool bUseIdHttp,
                                                 QObject* receiver,
                                                 std::function<void(TThreadDownloadMaterial*)> finished)
    : FnKind(kind), FInfo(std::move(info)), FbUseIdHttp(bUseIdHttp), m_receiver(receiver),
      m_finished(std::move(finished)) {}

// The worker uses the members until run() returns, so the destructor has to wait for it; the stop
// request first keeps that wait short.
TThreadDownloadMaterial::~TThreadDownloadMaterial() {
    StopDownload();
    wait();
}

void TThreadDownloadMaterial::StopDownload() {
    m_stop = true;
    requestInterruption();
}

// Returns true only when tmp holds the complete reply; run() removes tmp after a false. The
// percentage moves only when the total is known: 512 of 2048 bytes give 25.
bool TThreadDownloadMaterial::transfer(const QString& tmp) {
    curlnet::HttpOptions options;
    options.connectTimeoutMs = m_connectMs;
    options.timeoutMs = m_transferMs;
    options.lowSpeedBytes = m_lowSpeedBytes;
    options.lowSpeedSeconds = m_lowSpeedSeconds;
    options.maxBytes = m_maxBytes;
    options.cancel = &m_stop;
    options.progress = [this](int64_t now, int64_t total) {
        if (total > 0)
            FfDownloadPercent = std::min(100.0, 100.0 * double(now) / double(total));
    };
    const std::string url = FInfo.strUrlFile.toStdString();
    if (!FbUseIdHttp) {
        const curlnet::HttpResult r = curlnet::Download(url, QFile::encodeName(tmp).toStdString(), options);
        if (!r.ok())
            m_outcome.strError =
                r.status >= 300 ? QStringLiteral("HTTP %1").arg(r.status) : QString::fromStdString(r.error);
        return r.ok() && r.curlCode == 0;
    }
    // The fallback: the whole reply in memory, then written at once.
    const curlnet::HttpResult r = curlnet::Get(url, options);
    // A negative announcedLength means that no length was given, so there is nothing to compare
    // and the reply counts as complete.
    const bool complete = r.ok() && (r.announcedLength < 0 || r.announcedLength == int64_t(r.body.size()));
    if (!complete) {
        m_outcome.strError = r.status >= 300 ? QStringLiteral("HTTP %1").arg(r.status)
                             : r.ok()        ? QStringLiteral("the reply is shorter than announced")
                                             : QString::fromStdString(r.error);
        return false;
    }
    // fromRawData does not copy the bytes, so r has to outlive this call.
    const FileWriteOutcome written =
        WriteFileWhole(tmp, QByteArray::fromRawData(r.body.data(), qsizetype(r.body.size())));
    if (!written) {
        m_outcome.strError = QStringLiteral("cannot write %1").arg(written.error);
        return false;
    }
    FfDownloadPercent = 100;
    return true;
}

// A failure here leaves bSuccess true and bAvailable false: the file arrived but cannot be used,
// so a caller has to look at both.
void TThreadDownloadMaterial::finishOnThread() {
    const QString local = FInfo.strLocalFile;
    const QString folder = NetMaterialFolder(FInfo);
    if (FnKind == NET_KIND_AUDIO) {
        m_outcome.strMainFile = local;
        m_outcome.bProbed = ProbeMediaInfo(local, m_outcome.probe);
        m_outcome.bAvailable = m_outcome.bProbed;
        if (!m_outcome.bProbed)
            m_outcome.strError = QStringLiteral("the sound file does not play");
        return;
    }
    // A package is a ZIP; anything else (a bare file) stays as it came.
    QFile f(local);
    // Stays empty when the file cannot be opened, which then skips the unpacking like any bare
    // file.
    QByteArray magic;
    if (f.open(QIODevice::ReadOnly))
        magic = f.read(4);
    f.close();
    if (magic.startsWith("PK")) {
        TUnpackLimits limits = m_limits;
        QString strip;
        if (!PackageHasOwnFolder(FnKind))
            strip = QDir(folder).dirName();
        const TUnpackResult u = UnpackMaterialPackage(local, folder, limits, strip);
        if (!u.bOk) {
            m_outcome.strError = u.strError;
            OutputLog(FInfo.strName + QStringLiteral(":  unpack failed: ") + u.strError);
            return;
        }
        OutputLog(FInfo.strName + QStringLiteral(":  unpacked"));
    }
    m_outcome.strMainFile = NetMaterialMainFile(FnKind, FInfo);
    if (!m_outcome.strMainFile.isEmpty() && (FnKind == NET_KIND_OVERLAY || FnKind == NET_KIND_STICKER ||
                                             FnKind == NET_KIND_BACKDROP || FnKind == NET_KIND_OPENING))
        m_outcome.bProbed = ProbeMediaInfo(m_outcome.strMainFile, m_outcome.probe);
    m_outcome.bAvailable = IsNetMaterialAvailable(FnKind, FInfo, m_outcome.strMainFile);
    if (!m_outcome.bAvailable)
        m_outcome.strError = QStringLiteral("the package holds no main file");
}

void TThreadDownloadMaterial::run() {
    const QString local = FInfo.strLocalFile;
    const QString tmp = local + QStringLiteral("_tmp");
    if (!local.isEmpty() && !FInfo.strUrlFile.isEmpty()) {
        QDir().mkpath(QFileInfo(tmp).absolutePath());
        OutputLog(FInfo.strName + QStringLiteral(":  download to ") + tmp);
        m_outcome.bSuccess = !m_stop && transfer(tmp);
        // A stop may come just as the last bytes arrive. The new file is then given up before the
        // old local file is touched.
        if (m_stop && m_outcome.bSuccess) {
            m_outcome.bSuccess = false;
            m_outcome.strError = QStringLiteral("stopped");
        }
        if (m_outcome.bSuccess) {
            // QFile::rename does not overwrite, so an existing local file has to go first.
            QFile::remove(local);
            m_outcome.bSuccess = QFile::rename(tmp, local);
            if (!m_outcome.bSuccess)
                m_outcome.strError = QStringLiteral("cannot rename %1").arg(tmp);
        }
        if (!m_outcome.bSuccess) {
            QFile::remove(tmp);
            OutputLog(FInfo.strName + QStringLiteral(":  download failed: ") + m_outcome.strError);
        }
    } else {
        m_outcome.strError = QStringLiteral("no address");
    }
    if (m_outcome.bSuccess && !m_stop)
        finishOnThread();
    // Read after all the work, so a stop during unpacking or probing is reported too, even with
    // bSuccess true.
    m_outcome.bStopped = m_stop;
    // The end always reaches the receiver (unless it is gone).
    if (QObject* receiver = m_receiver.data())
        QMetaObject::invokeMethod(
            receiver,
            [self = QPointer<TThreadDownloadMaterial>(this), receiver = m_receiver] {
                // This runs later on the receiver's thread. The thread object may have been
                // deleted since the call was queued, and self is null then.
                if (self && receiver && self->m_finished)
                    self->m_finished(self.data());
            },
            Qt::QueuedConnection);
}
