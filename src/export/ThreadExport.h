#pragma once
// The export thread: writes the project (or each selected clip) to a file with a virtual video of
// its own, at the output frame size.
//
// Road: the progress window (TfrmConvert) takes a snapshot of the project on the GUI thread
// (ExportPlan.h) and starts the thread with it and a copy of the output settings; the thread builds
// the engine's composition (BuildExportVideo), applies the settings (ApplyOutputSettings), encodes
// with rdVEEditMedia (blocking) and destroys its virtual video; QThread::finished then tells the
// window, which reads result().
//
// Progress (ConvertPercent) and Stop are called from the GUI thread while the worker is blocked in
// the engine: both take the lock that guards the virtual-video handle, and the worker destroys the
// handle under the same lock, so neither ever uses a destroyed handle. Cancelling is the atomic
// g_bCancelExport plus Stop. A failed or cancelled export deletes its output file.
//
// Results: 1 written; 0 nothing to encode (or no virtual video); otherwise the engine value of the
// step that ended the job (a setting refused, or rdVEEditMedia's value).
#include "core/UIStructAndFunction.h"
#include "export/ExportPlan.h"
#include "videoengine/VideoEngine.h"

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>

namespace ex {
// Adds the plan's items to a virtual video through the composition builder the preview uses
// (scenes with their settings, captions, filters, overlays, sound). Stops early when cancel is
// set. Returns the number of items the engine took.
int BuildExportVideo(HVIRTUALVIDEO vv, const ExportPlan& plan, const std::atomic<bool>* cancel = nullptr);
} // namespace ex

class TThreadExport final : public QThread {
public:
    // Whole project to strSavePath. projectFrame is the project aspect's own frame
    // (GetDefaultFrameSize), used for the borders. Starts at once.
    TThreadExport(const ex::ExportPlan& plan, const TVideoParam& param, const TSize& projectFrame,
                  const QString& strSavePath);
    // Export of parts: each clip to strSaveDir + strSaveName (+ "_<n>" with more than one part).
    TThreadExport(const QList<ex::PlanItem>& parts, const TVideoParam& param, const TSize& projectFrame,
                  const QString& strSaveDir, const QString& strSaveName);
    ~TThreadExport() override;

    // 0 … 100, the progress of the whole job. GUI thread.
    float ConvertPercent();
    // Stops the encoding in progress (the engine returns from rdVEEditMedia). GUI thread.
    void Stop();
    // Holds the export (no further picture is made or written) or lets it go on; a hold asked
    // before the engine's export starts holds it from its start. GUI thread.
    void Pause(bool bPause);
    bool IsPaused() const { return m_bPaused.load(); }
    bool HasVirtualVideo();
    int32_t result() const { return FnRet.load(); }
    // The files written successfully (one per part; the output file for a whole project).
    QStringList writtenFiles() const;
    // Per part: its file and its result (export of parts).
    struct PartResult {
        QString strPath;
        int32_t nRet = 0;
    };
    QList<PartResult> partResults() const;
    // Export of parts: the file name of the part being written (empty before the first). GUI thread.
    QString currentPartName() const;
    // The frame size the engine got (odd sides made even).
    TSize FszFrame;

protected:
    void run() override;

private:
    bool CreateVirualVideo();
    void DestroyVirualVideo();
    int32_t EncodeTo(const QString& path, bool bWholeProject);
    void ExportProject();
    void ExportParts();
    static void ExportErrorCallback(uint8_t code, const char* detail);

    const int32_t m_nExportType;
    ex::ExportPlan m_plan; // its undrawn texts are drawn on the thread
    QSize m_pictureFrame;  // the picture inside any black borders: texts are drawn at its size
    const QList<ex::PlanItem> m_parts;
    const TVideoParam m_param;
    const TSize m_projectFrame;
    const QString FstrSavePath, FstrSaveDir, FstrSaveName;
    std::atomic<int32_t> FnRet{0};
    std::atomic<float> FfPercent{0};
    std::atomic<bool> m_bPaused{false};

    mutable QMutex m_lock; // guards m_hVirual, m_written, m_partResults, FstrCurrentName
    HVIRTUALVIDEO m_hVirual = nullptr;
    QStringList m_written;
    QList<PartResult> m_partResults;
    QString FstrCurrentName; // guarded by m_lock
};
