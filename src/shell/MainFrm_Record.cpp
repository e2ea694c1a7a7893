// The main window's side of microphone recording: the recording window, the countdown, the item
// that grows on a new music track while the timeline plays, and the end of a take (the file is
// listed in the library and becomes an ordinary audio item with an undo step). The recorder and
// the two windows live in the media library (media/AudioRecorder.h, AudioRecordFrm.h,
// CutdownFrm.h); the recorder encodes on its own thread, so nothing here waits for it except the
// stop, which finishes the file.
#include "shell/MainFrm.h"

#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/Log.h"
#include "core/MessageTipTypes.h"
#include "core/TimeText.h"
#include "engine/EngineBridge.h"
#include "engine/InContextPreview.h"
#include "media/AudioRecordFrm.h"
#include "media/AudioRecorder.h"
#include "media/CutdownFrm.h"
#include "media/LocalMediaList.h"
#include "media/ProbeMediaInfo.h"
#include "media/TileRules.h"
#include "player/PlayerPanel.h"
#include "player/VolumeFrm.h"
#include "shell/KeyRouting.h"
#include "shell/Satellites.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEditor.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineView.h"
#include "widgets/HalfTransLayerFrm.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/RdImageButton.h"
#include "widgets/WindowsToastFrm.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScrollBar>

TImageVideo* g_imgRecordAudio = nullptr;

namespace {

// The preview's volume as the slider sets it (0..1).
double sliderVolume(vp::TPlayerPanel* panel) {
    return panel && panel->frmVolume() ? panel->frmVolume()->Position() / 100.0 : 1.0;
}

void closeDimmingLayer() {
    if (frmHalfTransLayer && frmHalfTransLayer->isVisible())
        frmHalfTransLayer->close();
}

// Later, not at once: the countdown's own finish and the window's own buttons call this.
void freeCountdown() {
    if (frmCutdown) {
        frmCutdown->TimerCutDown->stop();
        frmCutdown->hide();
        frmCutdown->deleteLater();
    }
    frmCutdown = nullptr;
}

} // namespace

void TfrmMain::createRecordAudio() {
    SetRecordProgressHandler([form = QPointer<TfrmMain>(this)] {
        if (form)
            form->WMRecordAudioProgress();
    });
    // A press on any library tile ends a running take (the tile's own action follows).
    md::SetTilePressHook([form = QPointer<TfrmMain>(this)] {
        if (form)
            form->GetbRecordAudioIsShow(true);
    });
    SetShortcutCommand(keys::Command::StartRecording, [] {
        if (frmAudioRecord)
            frmAudioRecord->btnStartRecordAudioClick();
    });
    SetShortcutCommand(keys::Command::StopRecording, [form = QPointer<TfrmMain>(this)] {
        if (form)
            form->GetbRecordAudioIsShow(true);
    });
}

void TfrmMain::btnRecordAudioClick() {
    if (g_bRecordAudioIsShow)
        return;
    TimelineHost* host = TimelineHost::instance();
    if (host->IsInEditStatus()) {
        host->CloseEdit(true);
    } else {
        // Taking a tried library material off the timeline puts the play head back where it stood
        // before the material was tried; the take belongs where the user has the play head now.
        const int64_t playHead = g_nSeekTime;
        CloseSingleMaterialPreview();
        if (m_inContext)
            m_inContext->RemoveInContextPreviewItem();
        if (m_engine && m_engine->IsPreviewPlaying())
            m_engine->PauseMaterial(true, false);
        else if (g_nSeekTime != playHead && m_playerPanel)
            m_playerPanel->transport().SeekToTime(playHead, true);
    }
    if (m_engine && m_engine->IsSinglePreviewActive())
        m_engine->SwithcMainPlay(false);
    if (!HasMicrophone()) {
        ShowToast(tr2("frmMain", "strNoAudioDevice"), this, ScaleByDpi(36));
        return;
    }
    auto* w = new TfrmAudioRecord(this);
    frmAudioRecord = w;
    w->onStartRecord = [this] { btnStartRecordAudioClick(); };
    w->onStopRecord = [this](QObject* sender) { btnStopRecordAudioClick(sender); };
    w->onCloseRecord = [this] { return btnCloseEdit_RecordAudioClick(); };
    w->show();
    g_bRecordAudioIsShow = true;
    // Beside the player, at the library's top (screen position of those window points).
    w->move(mapToGlobal(QPoint(pnPlayCtrl->x() + pnPlayCtrl->width(), pnMaterial->y())));
    w->raise();
    if (m_engine)
        m_engine->ClosePictureInVideoUpLayer();
    g_nRecordTime = 0;
    QApplication::processEvents();
    InitAudioRecorder();
}

void TfrmMain::btnStartRecordAudioClick() {
    // A second start while the countdown runs (F5 again) keeps the running countdown.
    if (g_bRecording || frmCutdown)
        return;
    if (m_engine && m_engine->IsPreviewPlaying())
        m_engine->PauseMaterial(true, false);
    auto* c = new TfrmCutdown(this);
    frmCutdown = c;
    connect(c, &TfrmCutdown::finished, this, &TfrmMain::WMCUTDOWNFINISH);
    SetRecordAudioCutdownPos();
    c->show();
    if (frmAudioRecord)
        frmAudioRecord->SetStatus(QStringLiteral("strWaitRecord"));
}

void TfrmMain::SetRecordAudioCutdownPos() {
    if (frmCutdown && pnPlay) {
        const QPoint origin = pnPlay->mapTo(this, QPoint(0, 0));
        frmCutdown->move(origin.x() + (pnPlay->width() - frmCutdown->width()) / 2,
                         origin.y() + (pnPlay->height() - frmCutdown->height()) / 2);
        frmCutdown->raise();
    }
    if (frmAudioRecord)
        frmAudioRecord->raise();
}

void TfrmMain::WMCUTDOWNFINISH() {
    freeCountdown();
    const QString file = RecordAudioFileName(GetConfigDir(), QDateTime::currentDateTime());
    if (!StartAudioRecorder(file)) {
        // Told, and the window is ready for another try (nothing was left on disk).
        if (frmAudioRecord) {
            ShowToast(tr2("frmMain", "strRecordAudioFailed"), this, ScaleByDpi(36));
            frmAudioRecord->ShowIdle();
            InitAudioRecorder();
        }
        return;
    }
    if (!frmAudioRecord) { // closed meanwhile: nothing is to be recorded
        StopAudioRecorder();
        QFile::remove(file);
        return;
    }
    if (m_engine)
        m_engine->SetPreviewVolume(frmAudioRecord->MuteWhenRecord() ? 0.0 : sliderVolume(m_playerPanel));
    ReturnProjectInfoView();
    // The take starts where the play head stands as the recorder starts: once the preview runs,
    // its clock has already moved on by the time it takes to start.
    const int64_t start = g_nSeekTime;
    if (m_engine)
        m_engine->PlayMaterial();
    g_nRecordTime = 0;
    frmAudioRecord->lblRecordTime->setText(QStringLiteral("00:00:00.0"));
    frmAudioRecord->SetStatus(QStringLiteral("strRecording"));
    CreateRecordAudioItem(file, start);
    // The dimming layer keeps the mouse off the timeline while recording.
    if (frmHalfTransLayer && !frmHalfTransLayer->isVisible()) {
        frmHalfTransLayer->SetAlpha(120);
        frmHalfTransLayer->ShowOverRect(this, QRect(pnOption->mapTo(this, QPoint(0, 0)), pnOption->size()));
        frmHalfTransLayer->raise();
    }
    frmAudioRecord->raise();
}

void TfrmMain::CreateRecordAudioItem(const QString& strFile, int64_t nStart) {
    if (!sbOption)
        return;
    tl::TimelineEditor& editor = sbOption->editor();
    sbOption->ReposeTimeLineItem();
    TImageVideo* item = editor.AddRecordingItem(strFile, nStart);
    if (!item)
        return;
    sbOption->ReposeTimeLineItem();
    item->SetWidth(1);
    // Selected; the open recording window keeps the edit panel from opening.
    editor.UnSelectedVideoTimeLineItem(item);
    g_SelectVideoTimeLineItem = item;
    item->SetSelected(true);
    QScrollBar* h = sbOption->horizontalScrollBar();
    const int left = item->Left() - h->value();
    if (left < 0 || left > sbOption->viewport()->width())
        h->setValue(item->Left() - sbOption->viewport()->width() / 2);
    g_imgRecordAudio = item;
    sbOption->viewport()->update();
}

void TfrmMain::WMRecordAudioProgress() {
    if (!g_bRecording)
        return; // a report that arrived after the stop
    const int64_t ms = g_nRecordTime;
    if (g_imgRecordAudio && sbOption) {
        sbOption->editor().GrowRecordingItem(g_imgRecordAudio, ms);
        sbOption->viewport()->update();
    }
    if (frmAudioRecord) {
        frmAudioRecord->lblRecordTime->setText(FormatTimeMsHMSTenth(ms));
        frmAudioRecord->lblRecordTime->adjustSize();
        // Clamped to the background (a loud input would draw the bar past it).
        frmAudioRecord->imgWaveTop->resize(
            RecordLevelBarWidth(g_arrRecordLevel[0], frmAudioRecord->imgWaveBk->width()),
            frmAudioRecord->imgWaveTop->height());
    }
}

void TfrmMain::btnStopRecordAudioClick(QObject* Sender) {
    if (frmCutdown) { // nothing was recorded yet
        freeCountdown();
        return;
    }
    StopAudioRecorder();
    if (frmAudioRecord) {
        frmAudioRecord->SetStatus(QStringLiteral("strNoRecording"));
        if (frmAudioRecord->MuteWhenRecord() && m_engine)
            m_engine->SetPreviewVolume(sliderVolume(m_playerPanel));
    }
    closeDimmingLayer();
    if (Sender && Sender != static_cast<QObject*>(btnFrmClose))
        InitAudioRecorder();
    TImageVideo* item = g_imgRecordAudio;
    g_imgRecordAudio = nullptr;
    g_nRecordTime = 0;
    if (!item || !sbOption)
        return;
    tl::TimelineEditor& editor = sbOption->editor();
    const QString file = item->VideoItemInfo().strPath;
    TAddVideoInfo info;
    TProbeResult probe;
    const bool usable = QFileInfo::exists(file) && ProbeMediaInfo(file, probe) && probe.nTotalTime > 0;
    if (!usable) {
        // A take without a readable file leaves nothing behind.
        WriteLog(QStringLiteral("录音文件不可用: %1").arg(file));
        editor.DropRecordingItem(item);
        QFile::remove(file);
    } else {
        if (sbVideoList && !sbVideoList->ImportFilesQuietly({file}))
            WriteLog(QStringLiteral("录音未加入媒体库（另一导入进行中）: %1").arg(file));
        info.bAudio = -1;
        info.nVolume = 100;
        info.nStartTime = 0;
        info.strPath = file;
        info.nTotalTime = probe.nTotalTime;
        info.nWidth = probe.nWidth;
        info.nHeight = probe.nHeight;
        info.nVideoRate = probe.nVideoRate;
        info.fFrameRate = probe.fFrameRate;
        info.bHasAudioTrack = probe.bHasAudioTrack;
        info.nEndTime = info.nTotalTime;
        info.nFileSize = QFileInfo(file).size();
        if (editor.FinishRecordingItem(item, info)) {
            editor.UnSelectedVideoTimeLineItem(item);
            g_SelectVideoTimeLineItem = item;
            item->SetSelected(true);
            g_nSeekTime = item->VideoItemInfo().nEndTimeLine;
            if (m_engine && m_engine->HasVirtualVideo())
                m_engine->PreviewSeek(g_nSeekTime);
            sbOption->SetBtnSlipPos(g_nSeekTime, false, true);
            SetOptionBtnStatus();
        }
    }
    if (frmAudioRecord)
        frmAudioRecord->ShowIdle();
    sbOption->ReposeTimeLineItem();
    sbOption->RefreshImgTimeLine(std::max(g_nTotalTime, sbOption->TotalEditTime()), true);
    sbOption->viewport()->update();
}

bool TfrmMain::btnCloseEdit_RecordAudioClick() {
    if (g_bRecording || frmCutdown) {
        const bool wasPlaying = m_engine && m_engine->IsPreviewPlaying();
        if (wasPlaying)
            m_engine->PauseMaterial(true, false);
        PauseAudioRecorder();
        if (ShowMessageTip(this, tr2("frmMain", "strStopRecordAudio"), MSGTIP_TYPE_OKCANCEL) == kDlgCancel) {
            ResumeAudioRecorder();
            if (wasPlaying && m_engine)
                m_engine->PlayMaterial();
            return false;
        }
        pnMaterial->show();
        freeCountdown();
        btnStopRecordAudioClick(nullptr);
    }
    closeRecordAudioWindow();
    return true;
}

void TfrmMain::closeRecordAudioWindow() {
    freeCountdown();
    closeDimmingLayer();
    if (frmAudioRecord) {
        // Its close button may be the caller: freed once that click has returned.
        g_bRecordAudioIsShow = false;
        frmAudioRecord->hide();
        frmAudioRecord->deleteLater();
        frmAudioRecord = nullptr;
    }
    pnMaterial->show();
    if (btnRecordAudio)
        btnRecordAudio->SetEnabled(true);
}

bool TfrmMain::GetbRecordAudioIsShow(bool bIsClose) {
    const bool running = g_bRecording || frmCutdown;
    if (running && bIsClose) {
        if (frmAudioRecord)
            frmAudioRecord->btnStopRecordAudioClick(); // the window's stop: its look follows
        else
            btnStopRecordAudioClick(nullptr);
    }
    return running;
}

bool TfrmMain::RecordingAllowsCommand() {
    const auto busy = [] { return g_bRecording || frmCutdown || g_bRecordAudioIsShow; };
    if (!busy())
        return true;
    return btnCloseEdit_RecordAudioClick() && !busy();
}
