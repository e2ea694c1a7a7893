// The program's main block: the "/addfile" command, single instance, product information,
// tracking and update check, then the long-lived windows and the message loop.
#include "core/AllocatorRelease.h"
#include "core/CrashRestart.h"
#include "core/DataPaths.h"
#include "core/FileSizeSignal.h"
#include "core/FoundationGlobals.h"
#include "core/Log.h"
#include "core/ProductInfo.h"
#include "core/SingleInstance.h"
#include "core/StartUp.h"
#include "media/AddFilesFromCommandLine.h"
#include "service/Service.h"
#include "shell/LanguageFiles.h"
#include "shell/MainFrm.h"
#include "shell/Satellites.h"
#include "tracking/Tracking.h"
#include "updater/Updater.h"
#include "widgets/HintWnd.h"

#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstring>
#include <exception>
#include <langinfo.h>
#include <typeinfo>

namespace {

// Never contacted: tracking only writes to the log. Kept so the endpoint text has its usual shape.
const QString kFallbackTrackingHost = QStringLiteral("https://tracking.vantelo.invalid");

// Exceptions that reach the message loop are logged and the loop goes on.
class VanteloApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            logException(receiver, QString::fromUtf8(e.what()));
        } catch (...) {
            logException(receiver, QStringLiteral("unknown exception"));
        }
        return false;
    }

private:
    static void logException(QObject* receiver, const QString& message) {
        const QString sender =
            receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString();
        WriteLog(QStringLiteral("----KorvelEditor Exception") + sender + QStringLiteral(": ") + message);
    }
};

// File names reach libarchive and FFmpeg as multibyte text: without a UTF-8 character type
// (a bare "C" locale, as under CI or cron) non-ASCII names would be damaged without an error.
// Qt sets the locale from the environment when the application object is made, so this runs after.
void EnsureUtf8Locale() {
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

int UpdateTipsCallback(int32_t first, int32_t second) {
    TServiceUiRecord ui{};
    const QByteArray lang = g_strLanguageCode.left(5);
    std::copy(lang.begin(), lang.end(), ui.languageCode);
    return Pellan_UpdateTips(second, first, &ui, DGetInstance(0));
}

int runAddFile(int argc, char** argv) {
    // No window, no single-instance check, no product file, no tracking in this mode.
    QCoreApplication app(argc, argv);
    EnsureUtf8Locale();
    // A refusal is worded as the window's import words it, in the language the window starts in.
    g_strLangFile = StartLanguageFilePath();
    // The name's own bytes: one that is not UTF-8 is refused, not decoded into another name.
    // A running editor is told, so that it keeps the entry when it next writes its own list, and
    // of a refused file, which it lists with its reason in the language in use.
    const QString server = InstanceServerName(g_strProductTitle);
    QList<QByteArray> files;
    for (int i = 2; i < argc; ++i)
        files << QByteArray(argv[i]);
    return RunAddFileCommand(
        files, g_strProductVersion, [&](const QString& file) { NotifyInstanceMediaAdded(server, file); },
        [&](const QString& file) { NotifyInstanceMediaRefused(server, file); });
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts: a closed project's memory can then go back to the system.
    KeepFewAllocatorArenas();
    // A file size limit makes writes fail (reported like a full disk) instead of ending the editor.
    IgnoreFileSizeSignal();
    QStringList rawArgs;
    for (int i = 0; i < argc; ++i)
        rawArgs << QString::fromLocal8Bit(argv[i]);
    if (IsAddFileCommand(rawArgs))
        return runAddFile(argc, argv);

    VanteloApplication app(argc, argv);
    EnsureUtf8Locale();
    // Every control's hint is shown by the program's hint window.
    InstallHintWindow();
    app.setApplicationName(QStringLiteral("vantelo"));
    const QStringList args = app.arguments();

    // One instance per user: a second start hands over its path and ends.
    if (SingleInstanceCheck(args.value(1), InstanceServerName(g_strProductTitle)))
        return 0;

    // Product information.
    const QString dataDir = ProgramDataDir();
    LoadProductInfo(dataDir + QStringLiteral("Lang/ValdoProject_Product.ini"));
    WriteLog(QStringLiteral("--------------------------当前运行为64位软件--------------------------"));

    // Language and store channel.
    g_strLanguageCode = GetStartupLanguageCode();
    LoadAppStore();

    // Usage tracking: to the log only.
    TrackingSetLogSink([](const std::string& line) { WriteLog(QString::fromStdString(line)); });
    QString endpointLog;
    const QByteArray endpoint = TrackingEndpoint(Pellan_GetSensors(kProductNumber), g_bTestServer,
                                                 kFallbackTrackingHost, &endpointLog)
                                    .toUtf8();
    WriteLog(endpointLog);
    DCreateInstance(kProductId, kProductNumber, g_strProductVersion.toUtf8().constData(),
                    g_strProductCredits.toUtf8().constData(), g_strAppStore.toUtf8().constData(), 0,
                    g_strLanguageCode.constData(), "", g_bTestServer ? 1 : 0, endpoint.constData(), 0);

    // Update check: it may end the program before any window exists.
    g_strAppDataDir = ProductAppDataDir();
    qvupdater_init(kProductId, g_strProductVersion.toUtf8().constData(), "",
                   g_strAppDataDir.toUtf8().constData(), 1800, 0, UpdateTipsCallback, DGetInstance(0),
                   g_bTestServer ? 1 : 0);
    QString updateLog;
    if (UpdateEndsProgram(qvupdater_auto_update(), &updateLog)) {
        WriteLog(updateLog);
        qvupdater_uninit();
        DDestroyInstance(0);
        return 0;
    }

    // Fatal signals restart the program with the current draft and project.
    InstallCrashHandlers(QCoreApplication::applicationFilePath(),
                         g_strAppDataDir + QStringLiteral("crash.log"));
    // A restarted program restarts with the paths it was given until its start-up knows better,
    // so a crash before that (the restore question is open) loses neither path.
    QString restartDraft, restartProject;
    if (CrashRestartPathsFromArguments(args.mid(1), restartDraft, restartProject))
        UpdateCrashRestartPaths(restartDraft, restartProject);

    // The long-lived windows.
    frmMain = new TfrmMain(args.mid(1));
    CreateSatelliteWindows(frmMain);
    SetInstanceMainWindow(frmMain, [] {
        if (frmMain->isMinimized())
            frmMain->showNormal();
        frmMain->raise();
        frmMain->activateWindow();
    });
    // Hidden until its deferred start-up has the editor ready; then it shows itself.
    frmMain->FormShow();

    // The message loop.
    const int rc = app.exec();
    SetCrashRestartEnabled(false);
    delete frmMain; // its destruction releases the single-instance channel and the services
    return rc;
}
