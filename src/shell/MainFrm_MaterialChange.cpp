// The Crop, Scale and Mosaic commands of the clip toolbar and menus: the material change window
// over the dimmed main window (clipedit/MaterialCommands).
#include "shell/MainFrm.h"

#include "clipedit/MaterialCommands.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/MessageTipTypes.h"
#include "engine/EngineBridge.h"
#include "media/AudioRecorder.h"
#include "media/CutdownFrm.h"
#include "player/PlayerGeometry.h"
#include "shell/MenuCommands.h"
#include "shell/Satellites.h"
#include "timeline/TimelineEngine.h"
#include "timeline/TimelineView.h"
#include "widgets/MessageTipFrm.h"

#include <QFileInfo>
#include <QPointer>

void TfrmMain::createMaterialChangeCommands() {
    // The handlers outlive no window: a command of a window that is gone does nothing.
    QPointer<TfrmMain> self(this);
    auto run = [self](ce::MaterialChangeMode mode) {
        if (self)
            self->runMaterialChange(int(mode));
    };
    SetMenuCommand(menus::Command::Crop, [run](const QVariant&) { run(ce::MaterialChangeMode::Crop); });
    SetMenuCommand(menus::Command::Scale, [run](const QVariant&) { run(ce::MaterialChangeMode::Scale); });
    SetMenuCommand(menus::Command::Mosaic, [run](const QVariant&) { run(ce::MaterialChangeMode::Mosaic); });
}

void TfrmMain::runMaterialChange(int mode) {
    ce::MaterialCommandHooks hooks;
    hooks.owner = this;
    hooks.editor = [this]() -> tl::TimelineEditor* { return sbOption ? &sbOption->editor() : nullptr; };
    hooks.window.text = [](const QString& key) {
        QString value;
        if (QFileInfo::exists(g_strLangFile))
            ReadIniString(g_strLangFile, QStringLiteral("frmMain"), key, value);
        return value;
    };
    // The exact frame at the time, not the key frame before it (the still stands for the paused
    // player's picture).
    hooks.window.thumbnail = [](const QString& file, int64_t t, int w, int h) {
        return eb::MediaSnapshot(file, t, w, h, true);
    };
    hooks.stopRecording = [this] {
        if (!btnCloseEdit_RecordAudioClick())
            return false;
        return !(g_bRecording || frmCutdown || g_bRecordAudioIsShow);
    };
    hooks.frameRatio = [this] { return double(vp::PlayerFrameRatio(m_nAspectRatio, m_szCustomFrame)); };
    hooks.dim = [this](bool on) {
        if (on)
            ShowHalfTransLayer(this, 180);
        else
            CloseHalfTransLayer();
    };
    hooks.tell = [this](const QString& key) {
        if (key == QLatin1String("strZoomNoRoom"))
            ShowMessageTip(this, tr2("frmMain", "strZoomNoRoom"), MSGTIP_TYPE_OK);
    };
    if (ce::RunMaterialChange(ce::MaterialChangeMode(mode), hooks) && sbOption)
        sbOption->viewport()->update();
}
