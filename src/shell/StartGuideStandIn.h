#pragma once
// The modal start window that stands in for the start page: New project, Open
// project, or close (which ends the program). The start page subsystem replaces it.
#include "shell/MainMenuItems.h"

#include <QDialog>
#include <functional>

class QMenu;
class QPushButton;

class StartGuideStandIn : public QDialog {
    Q_OBJECT
public:
    explicit StartGuideStandIn(QWidget* parent = nullptr);
    // The project the user opened; empty for a new project.
    QString chosenProject() const { return m_chosenProject; }

    QPushButton* btnNewProject = nullptr;
    QPushButton* btnOpenProject = nullptr;
    QPushButton* btnSetProjectSaveDir = nullptr;

    // Opens the save-folder window; afterwards g_strSaveDir holds the folder it shows.
    void btnSetProjectSaveDirClick();
    // The "more" button and its list (help and contact commands, the about window),
    // which runs its commands through the given runner.
    QPushButton* btnShowMore = nullptr;
    QMenu* moreList() const { return m_moreList; }
    void SetMoreCommandRunner(std::function<void(menus::Command)> run) { m_runMore = std::move(run); }
    // Opens the "more" list below its button, centred on it.
    void btnShowMoreClick();

private:
    void openProject();
    QString m_chosenProject;
    QMenu* m_moreList = nullptr;
    std::function<void(menus::Command)> m_runMore;
};
