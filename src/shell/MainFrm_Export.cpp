// The export command of the main window: stop the preview, then the export dialog.
#include "core/OutputGlobals.h"
#include "core/ProductInfo.h"
#include "engine/EngineBridge.h"
#include "export/AudioExtractDialog.h"
#include "export/ExportCommand.h"
#include "export/ExportPlan.h"
#include "media/ImageEx.h"
#include "media/LocalMediaList.h"
#include "shell/HelpLinks.h"
#include "shell/MainFrm.h"
#include "shell/NeighbourServices.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "text/SubtitlePictures.h"
#include "text/TextImageRules.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineGlobals.h"
#include "timeline/TimelineRow.h"
#include "timeline/TimelineView.h"
#include "widgets/FormSupport.h"
#include "widgets/MessageTipFrm.h"

#include <QFileInfo>
#include <QPushButton>

void TfrmMain::btnExportClick(QObject* Sender) {
    if (btnExport && !btnExport->isEnabled())
        return;
    (void)Sender;
    if (!RecordingAllowsCommand())
        return;
    ShowExport(false);
}

namespace {
void showExportDialog(TfrmMain* w, int32_t nExportType, bool bSubtitles);

// Texts still waiting for their pictures (an import or an open a moment ago) are drawn by the
// export at its own frame size when their records hold their words, style and place. Only a text
// that leans on its style file cannot be: exporting before the job drew it would leave it out of
// the file, so the user is asked to wait.
bool textPicturesReady(QWidget* owner, const TSubtitlePictureJob* pictures) {
    if (!pictures || pictures->Pending() == 0 || !g_ListItem)
        return true;
    bool lacking = false;
    for (const TTimeLineItem* row : *g_ListItem)
        if (row->lstItem && !lacking)
            for (const TImageVideo* item : *row->lstItem) {
                if (item->MaterialType() != Material_TYPE_TEXT)
                    continue;
                for (const TTextInfo& t : item->ArrTextInfo)
                    if (!tx::RecordDrawsItself(t) &&
                        (t.strSaveImg.isEmpty() || !QFileInfo::exists(t.strSaveImg)))
                        lacking = true;
                if (lacking)
                    break;
            }
    if (!lacking)
        return true;
    ShowMessageTip(owner, FormText(QStringLiteral("frmMain"), QStringLiteral("strSubtitlePicturesPending")),
                   MSGTIP_TYPE_OK);
    return false;
}
} // namespace

void TfrmMain::ShowExport(bool bSubtitles) {
    if (!bSubtitles && !textPicturesReady(this, m_subtitlePictures))
        return;
    showExportDialog(this, 0, bSubtitles);
}

void TfrmMain::ShowExportPart() {
    if (ex::IsHasExportPart(g_ListItem) && textPicturesReady(this, m_subtitlePictures))
        showExportDialog(this, 1, false);
}

namespace {
// The export builds its own virtual video: the edit panel closes keeping its changes, the
// material previews end and the timeline preview stops. A whole export starts from the
// beginning: the play head goes to 0 and the player shows the first frame once the dialog closes.
void stopPreviewsForExport(TfrmMain* w, bool bWhole) {
    TimelineHost::instance()->CloseEdit(true);
    w->CloseSingleMaterialPreview();
    if (!w->m_engine)
        return;
    if (!bWhole) {
        if (w->m_engine->PlayStatus() == eb::PLAY_STATUS_PLAYING)
            w->m_engine->PauseMaterial(true, true);
        return;
    }
    w->m_engine->ClosePreview();
    g_nSeekTime = 0;
    if (w->sbOption)
        w->sbOption->SetBtnSlipPos(0, false, true);
    w->m_engine->SetbtnPlaySlipPos(0);
    w->m_engine->RefreshPreview();
}

void showPlayHeadFrameAfterExport(TfrmMain* w) {
    if (!w->m_engine)
        return;
    w->m_engine->SwithcMainPlay(false);
    if (!w->m_engine->HasVirtualVideo())
        return;
    const int64_t at = g_nSeekTime;
    w->m_engine->PauseMaterial(true, true); // a stopped player runs and pauses to show a frame
    w->m_engine->SeekToTime(true, at);
}

void showExportDialog(TfrmMain* w, int32_t nExportType, bool bSubtitles) {
    stopPreviewsForExport(w, nExportType == 0);
    if (g_ExportDialogFields.edSaveDir.trimmed().isEmpty())
        g_ExportDialogFields.edSaveDir = GetDefaultSaveDir();
    // The output parameters are the export's own: the project information panel goes on showing
    // the project (layoutAspectSelector), so the dialog is given no hook into it.
    ex::ExportHost host{w,
                        {w->m_nAspectRatio, w->m_szCustomFrame, w->m_nCustomFrameRate, w->m_nCustomVideoRate,
                         g_bHasCustomFrame},
                        &g_ExportDialogFields.edSaveDir,
                        &g_ExportDialogFields.edSaveName,
                        g_strDefaultVideoName,
                        g_strDefaultAudioName,
                        [w] { w->SaveConfigSetting(); },
                        {},
                        [w] { w->PackProject(); },
                        [] { return menus::ResolveLink(menus::Command::Contact, g_strProductIni); }};
    TrackTask(QStringLiteral("Export"), bSubtitles ? QStringLiteral("subtitles") : QStringLiteral("project"));
    ex::ShowExportDialog(host, nExportType, bSubtitles);
    showPlayHeadFrameAfterExport(w);
}
} // namespace

namespace {
// The sound is offered beside the exports: the export folder (the default one until set).
QString extractFolder() {
    return g_ExportDialogFields.edSaveDir.trimmed().isEmpty() ? GetDefaultSaveDir()
                                                              : g_ExportDialogFields.edSaveDir;
}
} // namespace

void TfrmMain::popOption_AudioExtractClick() {
    TImageVideo* item = g_SelectVideoTimeLineItem;
    if (!item)
        return;
    if (m_engine && m_engine->PlayStatus() == eb::PLAY_STATUS_PLAYING)
        m_engine->PauseMaterial(true, true);
    // Music and recorded narration go to the converter's vocal/accompaniment extraction.
    const PTimeLineItem row = item->TimeLineItem();
    if (row && (row->nType == Material_TYPE_MUSIC || row->nType == Material_TYPE_RECORDAUDIO) &&
        extractSoundWithTool(item, QString()))
        return;
    TrackTask(QStringLiteral("AudioExtract"), QStringLiteral("timeline"));
    ex::SoundSource src;
    const bool hasSound = ex::SoundSourceOfItem(item, src);
    ex::ExtractSound(this, hasSound ? &src : nullptr, extractFolder());
}

void TfrmMain::popMaterialOption_AudioClick() {
    const TImageEx* tile = sbVideoList ? sbVideoList->SelectMeterial() : nullptr;
    if (!tile)
        return;
    if (m_engine && m_engine->PlayStatus() == eb::PLAY_STATUS_PLAYING)
        m_engine->PauseMaterial(true, true);
    if (extractSoundWithTool(nullptr, tile->VideoInfo().strPath))
        return;
    TrackTask(QStringLiteral("AudioExtract"), QStringLiteral("library"));
    ex::SoundSource src;
    const bool hasSound = ex::SoundSourceOfTile(tile->VideoInfo(), src);
    ex::ExtractSound(this, hasSound ? &src : nullptr, extractFolder());
}
