// A stand-in tool program for the launcher tests, told what to do by the environment:
// FAKE_TOOL_LOG (its arguments, one a line, and "cancel" when asked to cancel), FAKE_TOOL_READY
// (tell the editor it is up), FAKE_TOOL_WAIT_CANCEL (stay until cancelled), FAKE_TOOL_WAIT_FILE
// (stay until that file exists), FAKE_TOOL_CRASH (abort), FAKE_TOOL_EXIT (the exit status).
#include "ToolSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QFile log(qEnvironmentVariable("FAKE_TOOL_LOG"));
    if (!log.fileName().isEmpty() && log.open(QIODevice::WriteOnly | QIODevice::Append)) {
        for (const QString& a : app.arguments().mid(1))
            log.write((a + QLatin1Char('\n')).toUtf8());
        log.flush();
    }
    if (qEnvironmentVariableIsSet("FAKE_TOOL_CRASH"))
        std::abort();
    const int status = qEnvironmentVariableIntValue("FAKE_TOOL_EXIT");
    tool::TEditorLine line;
    QObject::connect(&line, &tool::TEditorLine::cancelRequested, &app, [&] {
        log.write("cancel\n");
        log.flush();
        if (qEnvironmentVariableIsSet("FAKE_TOOL_WAIT_CANCEL"))
            app.exit(status);
    });
    if (qEnvironmentVariableIsSet("FAKE_TOOL_READY"))
        line.SendReady();
    const QString waitFile = qEnvironmentVariable("FAKE_TOOL_WAIT_FILE");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!qEnvironmentVariableIsSet("FAKE_TOOL_WAIT_CANCEL") &&
            (waitFile.isEmpty() || QFile::exists(waitFile)))
            app.exit(status);
    });
    poll.start(20);
    // Never longer than 20 s, whatever the test does.
    QTimer::singleShot(20000, &app, [&] { app.exit(status); });
    return app.exec();
}
