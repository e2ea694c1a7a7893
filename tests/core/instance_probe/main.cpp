// A stand-in program for the single-instance tests: it runs the same check as the main block.
//   instance_probe <server> first            -> becomes the first instance, prints each path handed over
//   instance_probe <server> second [path]    -> exits 0 when another instance took the hand-over, 3 otherwise
#include "core/SingleInstance.h"
#include "core/WindowMessages.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {
class Receiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_OPENPROJECT) {
            std::printf("OPEN %s\n", InstancePath(*InstanceView()).toUtf8().constData());
            std::fflush(stdout);
            return true;
        }
        return QObject::event(e);
    }
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString server = args.at(1);
    const QString argument = args.value(3);
    if (args.at(2) == "second")
        return SingleInstanceCheck(argument, server) ? 0 : 3;
    if (SingleInstanceCheck(argument, server))
        return 4; // someone else is first already
    Receiver receiver;
    SetInstanceMainWindow(&receiver);
    std::printf("READY\n");
    std::fflush(stdout);
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    return app.exec();
}
