#pragma once
// The modal start window that stands in for the start page: New project, Open
// project, or close (which ends the program). The start page subsystem replaces it.
#include <QDialog>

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

private:
    void openProject();
    QString m_chosenProject;
};
