// The main window's player panel: created with the controls, given each new player window, sized
// by the layout, and reached from the keyboard shortcuts and the title bar's View word.
#include "shell/MainFrm.h"

#include "core/DpiScale.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/FrameSnap.h"
#include "core/IniRead.h"
#include "engine/EngineBridge.h"
#include "engine/InContextPreview.h"
#include "engine/PreviewFacade.h"
#include "engine/SinglePreview.h"
#include "media/AudioPreviewFrm.h"
#include "media/LoadFileFrm.h"
#include "media/LocalMediaList.h"
#include "player/PlayerPanel.h"
#include "player/VolumeFrm.h"
#include "shell/KeyRouting.h"
#include "shell/NeighbourServices.h"
#include "shell/ShellGlobals.h"
#include "text/TextEditPanel.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineView.h"
#include "widgets/MessageTipFrm.h"
#include "widgets/PictureUtils.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

// Builds the player panel and its two material previews, and ties both to the keyboard, the
// timeline and the media library. Play and Pause go to the single-material player while its
// preview is active and to the panel's transport otherwise; the other shortcuts go straight to the
// transport or the panel. The previews call back into the window through hooks filled in here. The
// panel has to exist before the previews, which are handed to it. The sizing and play bar methods
// return without effect while there is no panel, so they can be called before it is created.
void TfrmMain::createPlayerPanel() {
    m_playerPanel = new vp::TPlayerPanel(pnPlayCtrl, *m_engine, this);
    m_playerPanel->SetTimeline(sbOption);

    using keys::Command;
    vp::TPlayerPanel* panel = m_playerPanel;
    // The shortcut handlers keep this pointer and the panel's as plain copies, so the panel must
    // live as long as a shortcut can still fire.
    vp::PreviewTransport* t = &panel->transport();
    t->beforePlay = [this] {
        if (m_textEdit) // a pending text edit is kept before the preview plays
            m_textEdit->CloseEdit(true);
        ResizeAllTextInTimeLine();
    };
    // Asked again at each key press, because the active player changes while the program runs. No
    // single player at all counts as the timeline's turn, so the else branches below can use
    // singlePlayer() without testing it for null.
    auto timelinePlayer = [] {
        tl::SinglePlayerPort* e = tl::singlePlayer();
        return !e || !e->IsSinglePreviewActive();
    };
    SetShortcutCommand(Command::Play, [t, timelinePlayer] {
        if (timelinePlayer())
            t->btnPlayClick();
        else
            tl::singlePlayer()->PlaySingleMaterial();
    });
    SetShortcutCommand(Command::Pause, [t, timelinePlayer] {
        if (timelinePlayer())
            t->btnPauseClick();
        else
            tl::singlePlayer()->PauseSingleMaterialPreview();
    });
    SetShortcutCommand(Command::Stop, [t] { t->btnStopClick(); });
    // The first argument is the direction, 1 for back and 0 for forward; the second is the size of
    // the step.
    SetShortcutCommand(Command::BackSecond, [t] { t->SetFastForward(1, 1000000); });
    SetShortcutCommand(Command::ForwardSecond, [t] { t->SetFastForward(0, 1000000); });
    SetShortcutCommand(Command::BackStep, [t] { t->SetFastForward(1, kOneFrameStep); });
    SetShortcutCommand(Command::ForwardStep, [t] { t->SetFastForward(0, kOneFrameStep); });
    SetShortcutCommand(Command::PreEditPos, [t] { t->SearchPreEditPos(); });
    SetShortcutCommand(Command::NextEditPos, [t] { t->SearchNextEditPos(); });
    SetShortcutCommand(Command::TimelineHome, [t] { t->JumpTo(0); });
    SetShortcutCommand(Command::TimelineEnd, [t] { t->JumpTo(g_nTotalTime); });
    // The selection is read when the key is pressed, not when the shortcut is set; with nothing
    // selected the key does nothing.
    SetShortcutCommand(Command::SelectedHome, [t] {
        if (g_SelectVideoTimeLineItem)
            t->JumpTo(g_SelectVideoTimeLineItem->VideoItemInfo().nStartTimeLine);
    });
    SetShortcutCommand(Command::SelectedEnd, [t] {
        if (g_SelectVideoTimeLineItem)
            t->JumpTo(g_SelectVideoTimeLineItem->VideoItemInfo().nEndTimeLine);
    });
    // The codes 0x25 to 0x28 run left, up, right, down, the order of the four commands here.
    SetShortcutCommand(Command::MoveItemLeft, [panel] { panel->MoveSelectVideoItemPos(0x25); });
    SetShortcutCommand(Command::MoveItemUp, [panel] { panel->MoveSelectVideoItemPos(0x26); });
    SetShortcutCommand(Command::MoveItemRight, [panel] { panel->MoveSelectVideoItemPos(0x27); });
    SetShortcutCommand(Command::MoveItemDown, [panel] { panel->MoveSelectVideoItemPos(0x28); });
    SetShortcutCommand(Command::FullScreen, [panel] { panel->btnFullScreenClick(); });
    SetShortcutCommand(Command::RestoreFullScreen, [panel] { panel->btnRestoreFullScreenClick(); });
    createMaterialPreviews();
}

void TfrmMain::createMaterialPreviews() {
    // The single-material player and the in-place preview on the timeline, both behind the bridge
    // (the timeline and the transport reach them through it) and shown by the player panel.
    m_singlePreview = new eb::SinglePreview(*m_engine, this);
    // Built from the timeline's editor, so sbOption must already exist here, although the hooks
    // below test it.
    m_inContext = new eb::InContextPreview(*m_engine, sbOption->editor(), this);
    m_singlePreview->SetInContext(m_inContext);
    m_playerPanel->SetMaterialPreviews(m_singlePreview, m_inContext);
    eb::SinglePreview::Hooks& h = m_singlePreview->hooks;
    h.showSinglePlayer = [this](bool single) { m_playerPanel->ShowSinglePlayer(single); };
    h.closeOverlay = [this] { m_playerPanel->ClosePictureInVideoUpLayer(); };
    // The volume control's position is turned into a fraction: position 80 gives 0.8.
    h.volume = [this] { return m_playerPanel->frmVolume()->Position() / 100.0; };
    h.fileNotExists = [this](const QString&) {
        QString text;
        ReadIniString(g_strLangFile, QStringLiteral("frmMain"), QStringLiteral("strFileNotExists"), text);
        ShowMessageTip(this, text, MSGTIP_TYPE_OK);
    };
    h.reportFailure = [](const QString& detail) { TrackTask(QStringLiteral("素材预览失败"), detail); };
    // Clears the selection in the timeline and then the global pointer, which the SelectedHome and
    // SelectedEnd shortcuts also read.
    h.closeEditPanel = [this] {
        TimelineHost::instance()->UnSelectedVideoTimeLineItem(nullptr);
        g_SelectVideoTimeLineItem = nullptr;
    };
    h.showAudioPreview = [this](const tl::MaterialTile& tile) {
        // The preview is placed against the library list, or the whole material panel when there
        // is no list. Its top lies 74 scaled pixels above the anchor's bottom edge: in an anchor
        // 500 high, at a scale of 1, that is 426, which mapTo then turns into window coordinates.
        QWidget* anchor = sbVideoList ? static_cast<QWidget*>(sbVideoList) : pnMaterial;
        const QPoint at = anchor->mapTo(this, QPoint(0, anchor->height() - ScaleByDpi(74)));
        ShowAudioPreview(tile.FAddVideoInfo.strPath, tile.FstrDisplayText, tile.FAddVideoInfo.nTotalTime,
                         false, this, at.x(), at.y(), anchor->width());
    };
    h.moveTimelineCursor = [this](int64_t t) {
        if (sbOption)
            sbOption->SetBtnSlipPos(t, false, true);
    };
    // Takes a copy of the hook, so it has to follow the assignment above.
    m_inContext->moveTimelineCursor = h.moveTimelineCursor;
    h.clearLibrarySelection = [this] {
        if (sbVideoList)
            sbVideoList->ClearSelectMeterial();
    };
    // Trying a material never makes the project differ from its file.
    m_inContext->projectChanged = [] { return g_bProjectChanged; };
    m_inContext->setProjectChanged = [](bool changed) { g_bProjectChanged = changed; };
    // Comes last because it returns at once while m_singlePreview is null.
    SinglePlayerRecreated();
}

void TfrmMain::DeleteMaterialPreviews() {
    // They hold the bridge and the timeline editor: they go before either.
    delete m_inContext;
    m_inContext = nullptr;
    delete m_singlePreview;
    // With the pointer cleared, SinglePlayerRecreated, PreviewLibraryMaterial and
    // PlayLibraryPreview return early from now on.
    m_singlePreview = nullptr;
}

void TfrmMain::SinglePlayerRecreated() {
    if (!m_singlePreview)
        return;
    ve::FrameSink* player = eb::PlayerViewSink(pnPlay_SingleMeterial);
    // Without the panel the default QSize gives a width and height of -1, not 0.
    const QSize size = pnPlay_SingleMeterial ? pnPlay_SingleMeterial->size() : QSize();
    m_singlePreview->SetPlayer(player, size.width(), size.height());
}

void TfrmMain::PreviewLibraryMaterial(const TAddVideoInfo& record) {
    if (!m_singlePreview || record.bSubtitle)
        return;
    m_singlePreview->skinDir = g_strImagesDir;
    m_singlePreview->sampleDir = g_strImagesDir + QStringLiteral("Sample/");
    m_singlePreview->workDir = GetTempWorkDir();
    if (m_engine)
        m_engine->SetAspectRatio(m_nAspectRatio);
    tl::MaterialTile tile;
    // The tile is typed as video whatever the record holds; only subtitles were turned away above.
    tile.FnType = Material_TYPE_VIDEO;
    tile.FAddVideoInfo = record;
    tile.FstrDisplayText = QFileInfo(record.strPath).fileName();
    tile.strMaterialPath = record.strPath;
    // The same material again keeps its preview where it was paused.
    const bool rebuild = !(m_singlePreview->VirtualVideo() && m_singlePreview->HasMaterial() &&
                           m_singlePreview->MaterialPath() == record.strPath);
    // The tile is a local, valid only until this method returns. The rebuild flag is false only
    // when a virtual video exists, holds a material and has this same path; a click on another
    // file, or the first click, rebuilds.
    m_singlePreview->InitPlaySingleMaterial(&tile, nullptr, rebuild, false);
}

void TfrmMain::PlayLibraryPreview() {
    // Plays what a tile click opened paused, unless the user has moved on to the timeline's player.
    if (m_singlePreview && m_singlePreview->Status() == eb::PLAY_STATUS_PAUSE && m_engine &&
        m_engine->SinglePlayerDrives())
        m_singlePreview->PlaySingleMaterial();
}

void TfrmMain::ResizePlayerPanel() {
    if (!m_playerPanel || !pnPlay)
        return;
    if (m_playerPanel->IsMaxPlayer()) {
        // In full screen the player panel covers the whole window, whatever the layout says.
        pnPlayCtrl->setGeometry(rect());
        pnPlayCtrl->raise();
    }
    // The panel holds its own copies of the shape, so they are refreshed before ResizePlay runs.
    m_playerPanel->m_nAspectRatio = m_nAspectRatio;
    m_playerPanel->m_szCustomFrame = m_szCustomFrame;
    m_playerPanel->ResizePlay();
    // Copied after ResizePlay and before the move below, so pnPlayHide keeps the on-screen
    // rectangle even when pnPlay is then sent off-screen.
    if (pnPlayHide)
        pnPlayHide->setGeometry(pnPlay->geometry());
    // Only x changes, and this has to follow ResizePlay, which could otherwise place the player
    // again.
    if (!m_bEditing) {
        // Off-screen until a project is up.
        pnPlay->move(-1000, pnPlay->y());
        if (pnPlay_SingleMeterial)
            pnPlay_SingleMeterial->move(-1000, pnPlay_SingleMeterial->y());
    }
}

void TfrmMain::PlayerVirtualVideoCreated() {
    if (!m_playerPanel)
        return;
    // The new engine takes the user's volume (it is not reset to 100).
    m_playerPanel->ApplyVolumeToEngine();
    m_playerPanel->ShowPlayBar();
    // Puts the slider at the current seek time, so a recreated engine does not send it back to the
    // start.
    m_playerPanel->SetbtnPlaySlipPos(g_nSeekTime);
}

void TfrmMain::PlayerClosePlayBar() {
    if (m_playerPanel)
        m_playerPanel->ClosePlayBar();
}

// False as well while there is no panel yet.
bool TfrmMain::IsPlayerMaximised() const {
    return m_playerPanel && m_playerPanel->IsMaxPlayer();
}
