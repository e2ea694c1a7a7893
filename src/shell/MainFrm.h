#pragma once
// The main window. Its method bodies live in the folder of the subsystem that owns them.
#include <QWidget>

class TfrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;
};

extern TfrmMain* frmMain;
