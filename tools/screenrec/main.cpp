// tavrel: the screen recorder. Started by the editor as "tavrel LANG [D] [1]": a window with
// Record and Stop that writes an MP4 to the user's videos folder (on Wayland it says recording
// is not supported). For scripts and tests, without a window:
//   tavrel --record SECONDS --out FILE.mp4
#include "LanguageChoice.h"
#include "ScreenCapture.h"
#include "ToolSupport.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <atomic>
#include <cstdio>
#include <thread>

// With the five --record arguments it records without a window and returns 0 or 1; otherwise it
// shows the window and records on a worker thread.
int main(int argc, char** argv) {
    if (argc == 5 && QLatin1String(argv[1]) == QLatin1String("--record") &&
        QLatin1String(argv[3]) == QLatin1String("--out")) {
        QCoreApplication app(argc, argv);
        // Nothing sets this flag here; the length is what limits the recording.
        std::atomic<bool> stop{false};
        QString error;
        // Text that is no number becomes 0 and is refused below as a bad length, since error is
        // still empty then.
        const double seconds = QString::fromLocal8Bit(argv[2]).toDouble();
        if (seconds <= 0 || !rec::RecordScreen(qEnvironmentVariable("DISPLAY"),
                                               QString::fromLocal8Bit(argv[4]), seconds, 15, stop, error)) {
            std::fprintf(stderr, "tavrel: %s\n",
                         qPrintable(error.isEmpty() ? QStringLiteral("bad length") : error));
            return 1;
        }
        return 0;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vantelo screen recorder"));
    auto* layout = new QVBoxLayout(&window);
    auto* status = new QLabel(&window);
    auto* record = new QPushButton(QStringLiteral("Record"), &window);
    auto* stopButton = new QPushButton(QStringLiteral("Stop"), &window);
    stopButton->setEnabled(false);
    layout->addWidget(status);
    layout->addWidget(record);
    layout->addWidget(stopButton);
    // Started by the tabbed start page: the language list, whose pick is the exit status.
    tool::TLanguageChoice* language = nullptr;
    if (tool::StartedWithLanguageOnly(app.arguments())) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(tool::TLanguageChoice::Caption(), &window));
        language = new tool::TLanguageChoice(app.arguments().at(1), &window);
        row->addWidget(language, 1);
        layout->addLayout(row);
    }
    const QString display = qEnvironmentVariable("DISPLAY");
    if (rec::IsWaylandSession() || display.isEmpty()) {
        status->setText(
            QStringLiteral("Screen recording is not supported on Wayland; it needs an X11 session."));
        record->setEnabled(false);
    }
    // The flag and the thread live in main, outside the handlers, because both buttons and the
    // shutdown code use them.
    std::atomic<bool> stop{false};
    std::thread worker;
    QObject::connect(record, &QPushButton::clicked, &window, [&] {
        // Assigning to a thread that has not been joined would end the program.
        if (worker.joinable())
            worker.join(); // the last recording has ended (Record is enabled again)
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        QDir().mkpath(dir);
        const QString file =
            QDir(dir).filePath(QStringLiteral("Recording_") +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) +
                               QStringLiteral(".mp4"));
        // Stop leaves the flag set, so without this reset the next recording would end at once.
        stop = false;
        record->setEnabled(false);
        stopButton->setEnabled(true);
        status->setText(QStringLiteral("Recording…"));
        // The file name is copied, as the click handler returns while the thread still needs it;
        // what is taken by reference outlives the thread.
        worker = std::thread([&, file] {
            QString error;
            const bool ok = rec::RecordScreen(display, file, 0, 15, stop, error);
            // Widgets may be touched only on the GUI thread, so the result is queued to the
            // window's thread, with copies of the worker's local values.
            QMetaObject::invokeMethod(&window, [&, ok, file, error] {
                status->setText(ok ? QStringLiteral("Saved: ") + file : error);
                record->setEnabled(true);
                stopButton->setEnabled(false);
            });
        });
    });
    // Only asks for the end. The buttons change back when the worker reports that the file is
    // finished.
    QObject::connect(stopButton, &QPushButton::clicked, &window, [&] { stop = true; });
    tool::TEditorLine line;
    QObject::connect(&line, &tool::TEditorLine::cancelRequested, &app, &QApplication::quit);
    window.show();
    line.SendReady();
    const int code = app.exec();
    // Closing the window during a recording also lands here: the worker is told to stop and waited
    // for, so that it can complete the file before its variables go away.
    stop = true;
    if (worker.joinable())
        worker.join();
    // When the language list is shown, its pick replaces the event loop's status.
    return language ? language->exitCode() : code;
}
