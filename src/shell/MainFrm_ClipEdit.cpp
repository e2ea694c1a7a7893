// The clip property panel in pnEdit: created with the main window, it covers the project
// information while an item is edited.
#include "shell/MainFrm.h"

#include "clipedit/ClipEditPanel.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "project/ProjectInfoPanel.h"
#include "shell/MainTimelineHost.h"
#include "timeline/TimelineView.h"

void TfrmMain::createClipEditPanel() {
    ce::TClipEditPanel::Hooks hooks;
    hooks.text = [](const QString& key) {
        QString value;
        ReadIniString(g_strLangFile, QStringLiteral("frmMain"), key, value);
        return value;
    };
    hooks.editor = [this]() -> tl::TimelineEditor* { return sbOption ? &sbOption->editor() : nullptr; };
    hooks.editStateChanged = [this](bool editing) {
        if (editing) {
            if (pnEdit_ProjectMsg)
                pnEdit_ProjectMsg->hide();
        } else {
            ReturnProjectInfoView();
        }
    };
    m_clipEdit = new ce::TClipEditPanel(pnEdit, hooks);
    m_timelineHost->setClipEditPanel(m_clipEdit);
    createMaterialChangeCommands();
}
