/*
 * Carries out an export on a thread of its own: a constructor copies the plan or the parts and
 * starts the thread, and run() takes the whole-project or the part-by-part road. Both roads make a
 * virtual video, fill it, encode it with a blocking engine call and destroy it before deciding
 * what becomes of the output file. The handle is published, read and cleared under m_lock, but the
 * worker makes the long calls on a local copy outside the lock, so progress, pause and stop
 * requests can get in meanwhile. Cancelling is noticed between the steps through g_bCancelExport.
 */
#include "export/ThreadExport.h"

#include "export/OutputFileGuard.h"

#include "core/FolderUtils.h"
#include "core/Log.h"
#include "export/ExportGlobals.h"
#include "export/ExportOutputSettings.h"
#include "export/ExportRules.h"
#include "export/ExportTextPictures.h"
#include "videoengine/OutputFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <algorithm>

namespace ex {

namespace {

// Only logs: the caller carries on after a refused call, so a rejected frame size does not end the
// export here.
void logFailed(const char* call, int32_t value) {
    if (value != VE_RESULT_OK)
        WriteLog(QStringLiteral("%1 失败，返回值:%2").arg(QString::fromLatin1(call)).arg(value));
}

} // namespace

int BuildExportVideo(HVIRTUALVIDEO vv, const ExportPlan& plan, const std::atomic<bool>* cancel) {
    // The file is as long as the timeline, also where the last item makes no picture of its own.
    if (vv && plan.nTotalTime > 0)
        rdVESetTimelineLength(vv, plan.nTotalTime);
    return eb::BuildComposition(vv, plan, cancel);
}

} // namespace ex

TThreadExport::TThreadExport(const ex::ExportPlan& plan, const TVideoParam& param, const TSize& projectFrame,
                             const QString& strSavePath)
    : FszFrame(param.szFrame), m_nExportType(0), m_plan(plan), m_param(param), m_projectFrame(projectFrame),
      FstrSavePath(strSavePath) {
    // Cleared before start(), because the worker may report an error as soon as it runs and a
    // later clear could wipe it.
    ex::ClearEngineError();
    start();
}

TThreadExport::TThreadExport(const QList<ex::PlanItem>& parts, const TVideoParam& param,
                             const TSize& projectFrame, const QString& strSaveDir, const QString& strSaveName)
    : FszFrame(param.szFrame), m_nExportType(1), m_parts(parts), m_param(param), m_projectFrame(projectFrame),
      FstrSaveDir(strSaveDir), FstrSaveName(strSaveName) {
    ex::ClearEngineError();
    start();
}

TThreadExport::~TThreadExport() {
    // The worker uses the members and an unlocked copy of the handle, so it must have ended before
    // anything is destroyed.
    wait();
    DestroyVirualVideo();
}

void TThreadExport::ExportErrorCallback(uint8_t code, const char* detail) {
    // An engine thread: only store what was reported.
    ex::SetEngineError(code, detail ? QString::fromUtf8(detail) : QString());
}

// Sets the new virtual video up through a local handle and publishes it in m_hVirual only at the
// end; until then Stop and ConvertPercent find null and leave the engine alone.
bool TThreadExport::CreateVirualVideo() {
    WriteLog(QStringLiteral("rdVEVirtualVideoCreate"));
    HVIRTUALVIDEO vv = rdVEVirtualVideoCreate();
    if (!vv)
        return false;
    if (!m_param.bAudio && FszFrame.cx > 0 && FszFrame.cy > 0) {
        const float projectRatio =
            m_projectFrame.cy > 0 ? float(m_projectFrame.cx) / float(m_projectFrame.cy) : 0.0f;
        const ex::FrameGeometry g = ex::ExportFrameGeometry(FszFrame.cx, FszFrame.cy, projectRatio);
        // FszFrame is overwritten with the outer size, borders included, so in an export of parts
        // the next part starts from this adjusted size. With borders the engine gets the inner
        // picture size and the black margins separately.
        FszFrame = TSize{g.outW, g.outH};
        m_pictureFrame = g.hasBorders() ? QSize(g.w, g.h) : QSize(g.outW, g.outH);
        if (!g.hasBorders()) {
            ex::logFailed("rdVESetFrameSize", rdVESetFrameSize(vv, g.outW, g.outH));
        } else {
            ex::logFailed("rdVESetFrameSize", rdVESetFrameSize(vv, g.w, g.h));
            ex::logFailed("rdVESetFrameAppendBlackSize",
                          rdVESetFrameAppendBlackSize(vv, g.left, g.top, g.right, g.bottom));
        }
    }
    // The callback is static and gets no object, so its reports go to the shared error store that
    // the constructors clear.
    rdVESetErrorNotifyCB(vv, &TThreadExport::ExportErrorCallback);
    WriteLog(QStringLiteral("rdSetCaptionShowTopMost"));
    rdSetCaptionShowTopMost(vv, 1);
    // Pause changes m_bPaused under this same lock, so a request either is seen here or finds the
    // handle already set; none falls in between.
    QMutexLocker lock(&m_lock);
    m_hVirual = vv;
    if (m_bPaused)
        rdVEEditPause(vv, 1); // asked while the virtual video was being made
    return true;
}

// Does nothing when the handle is already null, so the destructor may call it after the worker has
// done so.
void TThreadExport::DestroyVirualVideo() {
    QMutexLocker lock(&m_lock);
    if (!m_hVirual)
        return;
    WriteLog(QStringLiteral("rdVEVirtualVideoDestory"));
    rdVEVirtualVideoDestory(m_hVirual);
    m_hVirual = nullptr;
}

// For parts, FfPercent holds the share of the parts before this one and the engine's figure is
// scaled to one part. In the third of four parts the base is 50; an engine value of 40 adds 25 *
// 0.4 = 10, giving 60.
float TThreadExport::ConvertPercent() {
    QMutexLocker lock(&m_lock);
    const float base = FfPercent.load();
    if (!m_hVirual)
        return base;
    const float p = float(std::clamp(rdVEEditProgressEx(m_hVirual), 0, 100));
    if (m_nExportType == 0)
        return p;
    const int n = std::max<int>(1, int(m_parts.size()));
    return 100.0f / float(n) * p / 100.0f + base;
}

// Ends only the encoding in hand. ExportParts goes on to the next part unless g_bCancelExport is
// set as well, so set the flag before calling this.
void TThreadExport::Stop() {
    QMutexLocker lock(&m_lock);
    if (m_hVirual)
        rdVEEditStop(m_hVirual);
}

void TThreadExport::Pause(bool bPause) {
    QMutexLocker lock(&m_lock);
    // Kept even without a handle, and read again for each new virtual video, so a pause also holds
    // the parts that follow.
    m_bPaused = bPause;
    if (m_hVirual)
        rdVEEditPause(m_hVirual, bPause ? 1 : 0);
}

bool TThreadExport::HasVirtualVideo() {
    QMutexLocker lock(&m_lock);
    return m_hVirual != nullptr;
}

QStringList TThreadExport::writtenFiles() const {
    QMutexLocker lock(&m_lock);
    return m_written;
}

QList<TThreadExport::PartResult> TThreadExport::partResults() const {
    QMutexLocker lock(&m_lock);
    return m_partResults;
}

// Needs the handle that CreateVirualVideo has set. Returns 0 for an empty timeline or a cancelled
// job, else the value of the refused setting or of the encoding itself.
int32_t TThreadExport::EncodeTo(const QString& path, bool bWholeProject) {
    HVIRTUALVIDEO vv;
    {
        // The copy stays valid without the lock, since only this thread, or the destructor after
        // waiting for it, destroys the handle.
        QMutexLocker lock(&m_lock);
        vv = m_hVirual;
    }
    WriteLog(QStringLiteral("rdVEGetTotalPlaybackTime"));
    if (rdVEGetTotalPlaybackTime(vv) <= 0)
        return 0;
    (void)bWholeProject;
    int32_t ret = ex::ApplyOutputSettings(vv, m_param, path);
    if (ret != VE_RESULT_OK)
        return ret;
    // Last look at the flag before the blocking call; from there on a cancel needs Stop to take
    // effect early.
    if (g_bCancelExport.load())
        return 0;
    WriteLog(QStringLiteral("rdVEEditMedia"));
    ret = rdVEEditMedia(vv);
    if (ret == VE_RESULT_OK) {
        WriteLog(QStringLiteral("rdVEEditMedia OK"));
    } else {
        // The file's own fault (a full disk, a name too long) is what the user is told.
        if (const int fileError = rdVEEditFileError(vv))
            ex::SetEngineFileError(fileError, path);
        const QString err = ex::EngineErrorText();
        if (!err.isEmpty())
            WriteLog(QStringLiteral("rdVEEditMedia 失败(%1)，返回值:%2").arg(err).arg(ret));
        else
            WriteLog(QStringLiteral("rdVEEditMedia 失败，返回值:%1").arg(ret));
    }
    return ret;
}

void TThreadExport::ExportProject() {
    WriteLog(QStringLiteral("CreateVirualVideo"));
    if (!CreateVirualVideo()) {
        WriteLog(QStringLiteral("CreateVirualVideo Failed"));
        FnRet = 0;
        return;
    }
    WriteLog(QStringLiteral("Add Files"));
    HVIRTUALVIDEO vv;
    {
        QMutexLocker lock(&m_lock);
        vv = m_hVirual;
    }
    // Texts the project holds no full-frame picture of are drawn now, at this export's size.
    const int drawn = ex::DrawTextsAtFrame(m_plan, m_pictureFrame, GetTempWorkDir(), &g_bCancelExport);
    if (drawn > 0)
        WriteLog(QStringLiteral("texts drawn at the export's frame size: %1").arg(drawn));
    // Comes after the drawing, which works on m_plan at the m_pictureFrame set by
    // CreateVirualVideo; built earlier, the composition would lack those texts.
    ex::BuildExportVideo(vv, m_plan, &g_bCancelExport);
    // Made before the encoding can touch the path, so that the clean-up can tell an earlier file
    // from this run's own.
    const ex::OutputFileGuard before(FstrSavePath);
    const int32_t ret = g_bCancelExport.load() ? 0 : EncodeTo(FstrSavePath, true);
    FnRet = ret;
    DestroyVirualVideo();
    if (g_bCancelExport.load() || ret != VE_RESULT_OK) {
        before.removeIfThisRunsOwn(); // never a file the user had under that name
    } else {
        QMutexLocker lock(&m_lock);
        m_written.append(FstrSavePath);
    }
}

// Exports the parts one after another, each with a fresh virtual video. A failed part does not
// stop the rest; only a cancel ends the loop.
void TThreadExport::ExportParts() {
    const int n = int(m_parts.size());
    int32_t jobRet = n > 0 ? VE_RESULT_OK : 0;
    for (int q = 0; q < n && !g_bCancelExport.load(); ++q) {
        // With directory "/out/", name "clip" and extension "mp4", the first of several parts
        // becomes "/out/clip_1.mp4" and a lone part "/out/clip.mp4". The directory must bring its
        // own closing separator.
        const QString path =
            n > 1 ? QStringLiteral("%1%2_%3.%4").arg(FstrSaveDir, FstrSaveName).arg(q + 1).arg(m_param.strExt)
                  : QStringLiteral("%1%2.%3").arg(FstrSaveDir, FstrSaveName, m_param.strExt);
        // Stays 0, which counts as a failure, when no virtual video could be made or the engine
        // took no item.
        int32_t ret = 0;
        FfPercent = float(q) * 100.0f / float(n);
        {
            QMutexLocker lock(&m_lock);
            FstrCurrentName = QFileInfo(path).fileName();
        }
        if (!CreateVirualVideo()) {
            WriteLog(QStringLiteral("CreateVirualVideo Failed"));
        } else {
            ex::ExportPlan one;
            one.items.append(m_parts.at(q));
            one.nTotalTime = m_parts.at(q).nEnd;
            HVIRTUALVIDEO vv;
            {
                QMutexLocker lock(&m_lock);
                vv = m_hVirual;
            }
            const ex::OutputFileGuard before(path);
            if (ex::BuildExportVideo(vv, one, &g_bCancelExport) > 0 && !g_bCancelExport.load())
                ret = EncodeTo(path, false);
            DestroyVirualVideo();
            if (ret != VE_RESULT_OK || g_bCancelExport.load())
                before.removeIfThisRunsOwn(); // never a file the user had under that name
        }
        const bool ok = ret == VE_RESULT_OK && !g_bCancelExport.load();
        {
            QMutexLocker lock(&m_lock);
            // Every part that was begun gets an entry, failed or not; parts never reached after a
            // cancel have none.
            m_partResults.append({path, ret});
            if (ok)
                m_written.append(path);
        }
        // Keeps the first failure: part results 1, 0 and 5 make the job's result 0.
        if (!ok && jobRet == VE_RESULT_OK)
            jobRet = ret; // a failed part is a failed export
    }
    FfPercent = 100.0f;
    // A cancelled job reports 0 even if earlier parts were finished; those stay on disk and in
    // m_written.
    FnRet = g_bCancelExport.load() ? 0 : jobRet;
}

QString TThreadExport::currentPartName() const {
    QMutexLocker lock(&m_lock);
    return FstrCurrentName;
}

void TThreadExport::run() {
    if (m_nExportType == 0)
        ExportProject();
    else
        ExportParts();
}
