#include "shell/MainTimelineHost.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "project/CoverHistory.h"
#include "shell/ShellGlobals.h"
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

void TMainTimelineHost::SetProjectCover(const QString& project, const QString& file,
                                        const QString& recentList) {
    pj::SetProjectCover(project, file, recentList);
}
