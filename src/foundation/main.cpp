// The program's main block: command line, single instance, product information,
// then the long-lived windows and the message loop.
#include "Log.h"
#include "MainFrm.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "C.UTF-8");
    QApplication app(argc, argv);
    frmMain = new TfrmMain;
    frmMain->show();
    const int rc = app.exec();
    delete frmMain;
    return rc;
}
