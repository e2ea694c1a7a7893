// The main window's player panel: created with the controls, given each new player window, sized
// by the layout, and reached from the keyboard shortcuts and the title bar's View menu.
#include "shell/MainFrm.h"

#include "core/DpiScale.h"
#include "engine/EngineBridge.h"
#include "player/PlayerPanel.h"
#include "shell/KeyRouting.h"
#include "timeline/ImageVideo.h"
#include "timeline/TimelineView.h"

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>

namespace {
// A click on the title bar's "View" opens the player's View menu under it.
class ViewMenuOpener : public QObject {
public:
    ViewMenuOpener(QLabel* label, QMenu* menu) : QObject(label), m_label(label), m_menu(menu) {
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_label && e->type() == QEvent::MouseButtonPress) {
            m_menu->popup(m_label->mapToGlobal(QPoint(0, m_label->height())));
            return true;
        }
        return false;
    }

private:
    QLabel* m_label;
    QMenu* m_menu;
};
} // namespace

void TfrmMain::createPlayerPanel() {
    m_playerPanel = new vp::TPlayerPanel(pnPlayCtrl, *m_engine, this);
    m_playerPanel->SetTimeline(sbOption);
    new ViewMenuOpener(lblMenu_View, m_playerPanel->popView());

    using keys::Command;
    vp::TPlayerPanel* panel = m_playerPanel;
    vp::PreviewTransport* t = &panel->transport();
    auto timelinePlayer = [] {
        TimelineEngine* e = TimelineEngine::instance();
        return !e || !e->IsSinglePreviewActive();
    };
    SetShortcutCommand(Command::Play, [t, timelinePlayer] {
        if (timelinePlayer())
            t->btnPlayClick();
        else
            TimelineEngine::instance()->PlaySingleMaterial();
    });
    SetShortcutCommand(Command::Pause, [t, timelinePlayer] {
        if (timelinePlayer())
            t->btnPauseClick();
        else
            TimelineEngine::instance()->PauseSingleMaterialPreview();
    });
    SetShortcutCommand(Command::Stop, [t] { t->btnStopClick(); });
    SetShortcutCommand(Command::BackSecond, [t] { t->SetFastForward(1, 1000000); });
    SetShortcutCommand(Command::ForwardSecond, [t] { t->SetFastForward(0, 1000000); });
    SetShortcutCommand(Command::BackStep, [t] { t->SetFastForward(1, 50000); });
    SetShortcutCommand(Command::ForwardStep, [t] { t->SetFastForward(0, 50000); });
    SetShortcutCommand(Command::PreEditPos, [t] { t->SearchPreEditPos(); });
    SetShortcutCommand(Command::NextEditPos, [t] { t->SearchNextEditPos(); });
    SetShortcutCommand(Command::TimelineHome, [t] { t->JumpTo(0); });
    SetShortcutCommand(Command::TimelineEnd, [t] { t->JumpTo(g_nTotalTime); });
    SetShortcutCommand(Command::SelectedHome, [t] {
        if (g_SelectVideoTimeLineItem)
            t->JumpTo(g_SelectVideoTimeLineItem->VideoItemInfo().nStartTimeLine);
    });
    SetShortcutCommand(Command::SelectedEnd, [t] {
        if (g_SelectVideoTimeLineItem)
            t->JumpTo(g_SelectVideoTimeLineItem->VideoItemInfo().nEndTimeLine);
    });
    SetShortcutCommand(Command::MoveItemLeft, [panel] { panel->MoveSelectVideoItemPos(0x25); });
    SetShortcutCommand(Command::MoveItemUp, [panel] { panel->MoveSelectVideoItemPos(0x26); });
    SetShortcutCommand(Command::MoveItemRight, [panel] { panel->MoveSelectVideoItemPos(0x27); });
    SetShortcutCommand(Command::MoveItemDown, [panel] { panel->MoveSelectVideoItemPos(0x28); });
    SetShortcutCommand(Command::FullScreen, [panel] { panel->btnFullScreenClick(); });
    SetShortcutCommand(Command::RestoreFullScreen, [panel] { panel->btnRestoreFullScreenClick(); });
}

void TfrmMain::ResizePlayerPanel() {
    if (!m_playerPanel || !pnPlay)
        return;
    if (m_playerPanel->IsMaxPlayer()) {
        // In full screen the player panel covers the whole window, whatever the layout says.
        pnPlayCtrl->setGeometry(rect());
        pnPlayCtrl->raise();
    }
    m_playerPanel->m_nAspectRatio = m_nAspectRatio;
    m_playerPanel->m_szCustomFrame = m_szCustomFrame;
    m_playerPanel->ResizePlay();
    if (pnPlayHide)
        pnPlayHide->setGeometry(pnPlay->geometry());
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
    m_playerPanel->SetbtnPlaySlipPos(g_nSeekTime);
}

void TfrmMain::PlayerClosePlayBar() {
    if (m_playerPanel)
        m_playerPanel->ClosePlayBar();
}

bool TfrmMain::IsPlayerMaximised() const {
    return m_playerPanel && m_playerPanel->IsMaxPlayer();
}
