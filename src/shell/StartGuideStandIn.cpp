#include "shell/StartGuideStandIn.h"

#include "core/FoundationGlobals.h"
#include "core/IniRead.h"

#include <QApplication>
#include <QFileDialog>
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
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(60, 50, 60, 50);
    layout->setSpacing(18);
    layout->addWidget(btnNewProject);
    layout->addWidget(btnOpenProject);
    connect(btnNewProject, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnOpenProject, &QPushButton::clicked, this, &StartGuideStandIn::openProject);
    resize(420, 260);
}

void StartGuideStandIn::openProject() {
    const QString file = QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.pve"));
    if (file.isEmpty())
        return;
    m_chosenProject = file;
    accept();
}
