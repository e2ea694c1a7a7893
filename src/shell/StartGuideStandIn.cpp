/*
 * Shows a small modal dialog that ends either rejected, when it is closed, or accepted with a path
 * in m_chosenProject that is empty for a new project. The constructor reads the captions from the
 * language file and wires the buttons. Opening a project and setting the save folder each run a
 * further dialog on top of this one. The save folder goes into the global g_strSaveDir and leaves
 * this dialog open, so a project can still be started afterwards.
 */
#include "shell/StartGuideStandIn.h"

#include "core/DialogFolders.h"
#include "core/FolderUtils.h"
#include "core/FoundationGlobals.h"
#include "core/IniRead.h"
#include "core/PathNames.h"
#include "project/SetProjectSaveDirFrm.h"
#include "shell/MoreList.h"
#include "shell/ProjectStore.h"
#include "shell/SettingFile.h"
#include "shell/ShellGlobals.h"
#include "widgets/FormSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QString text(const QString& key) {
    QString value;
    return ReadIniString(g_strLangFile, QStringLiteral("frmStartGuide"), key, value);
}
} // namespace

StartGuideStandIn::StartGuideStandIn(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStartGuide"));
    setWindowTitle(QApplication::applicationDisplayName());
    setModal(true);
    setStyleSheet(QStringLiteral("QDialog{background:#24201A;} QPushButton{color:#DADADA;background:#2D2821;"
                                 "border:1px solid #444444;padding:12px 28px;font-size:15px;}"
                                 "QPushButton:hover{background:#3A342B;}"));
    btnNewProject = new QPushButton(text(QStringLiteral("lblNewProject")), this);
    btnNewProject->setObjectName(QStringLiteral("btnNewProject"));
    btnOpenProject = new QPushButton(text(QStringLiteral("lblOpenProject")), this);
    btnOpenProject->setObjectName(QStringLiteral("btnOpenProject"));
    btnSetProjectSaveDir =
        new QPushButton(FormText(QStringLiteral("frmSetProjectSaveDir"), QStringLiteral("lblTitle")), this);
    btnSetProjectSaveDir->setObjectName(QStringLiteral("btnSetProjectSaveDir"));
    btnShowMore = new QPushButton(QStringLiteral("⋯"), this);
    btnShowMore->setObjectName(QStringLiteral("btnShowMore"));
    btnShowMore->setStyleSheet(
        QStringLiteral("padding:2px 10px;font-size:18px;border:none;background:transparent;"));
    QString hint;
    btnShowMore->setToolTip(
        ReadIniString(g_strLangFile, QStringLiteral("frmMain"), QStringLiteral("btnShowMore_Hint"), hint));
    // The list takes its captions from the frmMain section, not from this window's own. m_runMore
    // is looked up when a command is chosen, so the runner may be set after construction; until
    // then a choice does nothing.
    m_moreList = menus::CreateMoreList(
        this,
        [](const QString& key) {
            QString value;
            return ReadIniString(g_strLangFile, QStringLiteral("frmMain"), key, value);
        },
        [this](menus::Command c) {
            if (m_runMore)
                m_runMore(c);
        });
    connect(btnShowMore, &QPushButton::clicked, this, &StartGuideStandIn::btnShowMoreClick);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 12, 12, 50);
    layout->setSpacing(18);
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(btnShowMore);
    layout->addLayout(top);
    // The extra 48 on the right adds to the layout's 12 to match its left margin of 60, which
    // centres these buttons while the "more" button stays near the edge.
    for (QPushButton* b : {btnNewProject, btnOpenProject, btnSetProjectSaveDir}) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 48, 0);
        row->addWidget(b);
        layout->addLayout(row);
    }
    // Accepts without touching m_chosenProject; the empty path is what says "new project".
    connect(btnNewProject, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOpenProject, &QPushButton::clicked, this, &StartGuideStandIn::openProject);
    connect(btnSetProjectSaveDir, &QPushButton::clicked, this, &StartGuideStandIn::btnSetProjectSaveDirClick);
    resize(420, 330);
}

void StartGuideStandIn::openProject() {
    const QString file =
        QFileDialog::getOpenFileName(this, QString(), ProjectDialogFolder(), QStringLiteral("*.pve"));
    // Cancelling the file dialog returns to the start window, with nothing remembered or chosen.
    if (file.isEmpty())
        return;
    RememberDialogFolder(QStringLiteral("project"), file);
    m_chosenProject = file;
    accept();
}

void StartGuideStandIn::btnSetProjectSaveDirClick() {
    // Filled in first, because the window below is built with this folder.
    if (g_strSaveDir.isEmpty())
        g_strSaveDir = GetDefaultSaveDir();
    TfrmSetProjectSaveDir dlg(this, SettingFilePath(GetConfigDir()), g_strSaveDir);
    dlg.saveDirChanged = [](const QString& folder) { g_strSaveDir = folder; };
    dlg.exec();
    // The dialog object outlives exec(), so its edit can still be read. The text counts whatever
    // exec() returned; a blank one keeps the folder held so far.
    const QString shown = dlg.edSaveDir->text().trimmed();
    if (!shown.isEmpty())
        g_strSaveDir = AddTrailingSlash(shown);
}

void StartGuideStandIn::btnShowMoreClick() {
    // The list is rebuilt as it opens; then it is centred below the button.
    const QPoint below = btnShowMore->mapToGlobal(QPoint(btnShowMore->width() / 2, btnShowMore->height()));
    // popup() returns at once, and only then is the rebuilt list's width known. With the button's
    // centre at x = 300 and a list 160 wide, the left edge moves to 220.
    m_moreList->popup(below);
    m_moreList->move(below.x() - m_moreList->width() / 2, below.y());
}
