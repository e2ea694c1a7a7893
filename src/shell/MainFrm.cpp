#include "MainFrm.h"

TfrmMain* frmMain = nullptr;

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("Vantelo"));
    resize(1280, 800);
    setStyleSheet(QStringLiteral("background:#1e1f24;"));
}

TfrmMain::~TfrmMain() {
    if (frmMain == this)
        frmMain = nullptr;
}
