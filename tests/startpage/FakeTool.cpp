// A stand-in tool program for the launcher tests, told what to do by the environment:
// FAKE_TOOL_LOG (its arguments, one a line, and "cancel" when asked to cancel), FAKE_TOOL_READY
// (tell the editor it is up), FAKE_TOOL_WAIT_CANCEL (stay until cancelled), FAKE_TOOL_WAIT_FILE
// (stay until that file exists), FAKE_TOOL_CRASH (abort), FAKE_TOOL_EXIT (the exit status).
// A result: FAKE_TOOL_RESULT_ARG names the argument (1 = the first) holding the result file's
// path; FAKE_TOOL_RESULT_KEYS ("key=value" lines) are set in its [Result] section, or
// FAKE_TOOL_RESULT_TEXT is written as the whole file. FAKE_TOOL_PID names a file the tool writes
// its process id into; FAKE_TOOL_ENDED one made when the tool ends by itself (not when killed).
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
    if (const int at = qEnvironmentVariableIntValue("FAKE_TOOL_RESULT_ARG"); at > 0) {
        const QString result = tool::ArgumentPath(app.arguments().value(at));
        if (qEnvironmentVariableIsSet("FAKE_TOOL_RESULT_TEXT")) {
            QFile out(result);
            if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                out.write(qgetenv("FAKE_TOOL_RESULT_TEXT"));
        } else {
            QList<QPair<QString, QString>> keys;
            for (const QString& line : qEnvironmentVariable("FAKE_TOOL_RESULT_KEYS").split(QLatin1Char('\n')))
                if (const qsizetype eq = line.indexOf(QLatin1Char('=')); eq > 0)
                    keys.append({line.left(eq), line.mid(eq + 1)});
            tool::WriteResultKeys(result, keys);
        }
    }
    if (QFile pid(qEnvironmentVariable("FAKE_TOOL_PID"));
        !pid.fileName().isEmpty() && pid.open(QIODevice::WriteOnly))
        pid.write(QByteArray::number(QCoreApplication::applicationPid()));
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
    const int ended = app.exec();
    if (QFile mark(qEnvironmentVariable("FAKE_TOOL_ENDED")); !mark.fileName().isEmpty())
        mark.open(QIODevice::WriteOnly);
    return ended;
}
