/*
 * Makes start-up choices from plain values: the run mode, an exit code, the tracking address and
 * whether an update ends the program. Nothing is logged here; the chosen log line goes back
 * through logLine, which may be null.
 */
#include "core/StartUp.h"

bool IsAddFileCommand(const QStringList& arguments) {
    return arguments.size() > 1 && arguments.at(1).toLower() == QLatin1String("/addfile");
}

int AddFileExitCode(bool addedToExistingList) {
    return addedToExistingList ? 1 : 0;
}

QString TrackingEndpoint(int sensors, bool testServer, const QString& fallbackHost, QString* logLine) {
    QString line;
    QString endpoint;
    if (sensors != 0) {
        line = QStringLiteral("统计初始化使用主域名");
    } else if (testServer) {
        endpoint = fallbackHost + QStringLiteral("/sa?project=my_project");
        line = QStringLiteral("统计初始化使用备用域名----测试服");
    } else {
        endpoint = fallbackHost + QStringLiteral("/sa?project=pc");
        line = QStringLiteral("统计初始化使用备用域名----正式服");
    }
    if (logLine)
        *logLine = line;
    return endpoint;
}

bool UpdateEndsProgram(int autoUpdateResult, QString* logLine) {
    QString line;
    if (autoUpdateResult == 7)
        line = QStringLiteral("7:正在升级中...");
    else if (autoUpdateResult == 0)
        line = QStringLiteral("0:有新版本，并启动安装包程序成功，此时需要关闭主应用程序");
    // For results other than 0 and 7 this stores an empty text, replacing what the caller had
    // there.
    if (logLine)
        *logLine = line;
    return autoUpdateResult == 0 || autoUpdateResult == 7;
}
