// A stand-in program for the single-instance tests: it runs the same check as the main block.
//   instance_probe <server> first            -> becomes the first instance, prints each path handed over
//   instance_probe <server> busyfirst        -> as "first", but its loop is busy for 1.5 s after READY,
//                                               so that hand-overs meanwhile arrive together
//   instance_probe <server> second [path]    -> exits 0 when another instance took the hand-over, 3 otherwise
//   instance_probe <server> race <ms>        -> waits until <ms> since the epoch, then as "first"
//   instance_probe <server> reexec           -> becomes the first instance, then replaces its own image
//                                               with "first", as the crash restart does
#include "core/SingleInstance.h"
#include "core/WindowMessages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {
class Receiver : public QObject {
public:
    bool event(QEvent* e) override {
        if (const TMessageEvent* m = AsMessage(e); m && m->msg == WM_OPENPROJECT) {
            for (const QString& path : TakeHandedOverPaths())
                std::printf("OPEN %s\n", path.toUtf8().constData());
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
    const QString mode = args.at(2);
    if (mode == "second")
        return SingleInstanceCheck(args.value(3), server) ? 0 : 3;
    if (mode == "race") {
        const qint64 wait = args.value(3).toLongLong() - QDateTime::currentMSecsSinceEpoch();
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
    }
    const QString argument = mode == "first" || mode == "busyfirst" ? args.value(3) : QString();
    if (SingleInstanceCheck(argument, server))
        return 4; // someone else is first already
    if (mode == "reexec") {
        // The socket and lock descriptors close on exec; the lock file stays, naming this process.
        const QByteArray serverArg = server.toLocal8Bit();
        char firstArg[] = "first";
        char* newArgv[] = {argv[0], const_cast<char*>(serverArg.constData()), firstArg, nullptr};
        ::execv(argv[0], newArgv);
        return 5;
    }
    Receiver receiver;
    SetInstanceMainWindow(&receiver);
    std::printf("READY\n");
    std::fflush(stdout);
    if (mode == "busyfirst")
        QTimer::singleShot(0, &app, [] { QThread::msleep(1500); });
    QTimer::singleShot(20000, &app, &QCoreApplication::quit);
    return app.exec();
}
