#include "shell/MainTimelineHost.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "shell/ShellGlobals.h"
#include "timeline/TimelineView.h"
#include "widgets/WindowsToastFrm.h"

QString TMainTimelineHost::ReadText(const QString& key) {
    QString value;
    ReadIniString(g_strLangFile, QStringLiteral("frmMain"), key, value);
    return value;
}

void TMainTimelineHost::ShowToast(const QString& text, int nTop) {
    ::ShowToast(text, m_mainWindow, nTop);
}

void TMainTimelineHost::SetProjectChanged() {
    g_bProjectChanged = true; // an edit on the timeline: the project has unsaved changes
}

void TMainTimelineHost::DisplayVideoItemImage(int64_t, bool bForce) {
    if (m_view)
        m_view->DisplayVideoItemImage(bForce);
}

void TMainTimelineHost::ClearVideoItemImage() {
    if (m_view)
        m_view->ClearVideoItemImage();
}
