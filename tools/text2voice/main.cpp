// sorvane: text to voice with espeak-ng. Started by the editor as
//   sorvane buildin LANG RESULT TEXTFILE   (the editor's text: the WAV goes to the result's SaveDir,
//                                           ResultCode and ResultFile are written back)
//   sorvane LANG - 1                       (start page: words typed in the window)
// For scripts and tests, without a window:
//   sorvane --speak TEXTFILE --out FILE.wav [--voice VOICE]
#include "Speech.h"
#include "ToolSupport.h"
#include "core/WholeFileWriter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>

namespace {

int runBatch(const QStringList& args) {
    QString text, out, voice = QStringLiteral("en");
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--speak"))
            text = args[i + 1];
        else if (args[i] == QLatin1String("--out"))
            out = args[i + 1];
        else if (args[i] == QLatin1String("--voice"))
            voice = args[i + 1];
    }
    QString error;
    if (text.isEmpty() || out.isEmpty() || !t2v::SpeakToWav(text, voice, out, error)) {
        std::fprintf(stderr, "sorvane: %s\n",
                     qPrintable(error.isEmpty() ? QStringLiteral("bad arguments") : error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QLatin1String(argv[1]) == QLatin1String("--speak")) {
        QCoreApplication app(argc, argv);
        return runBatch(app.arguments());
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool buildin = args.size() > 1 && args[1] == QLatin1String("buildin");
    const QString lang = args.value(buildin ? 2 : 1);
    const QString resultFile = buildin ? tool::ArgumentPath(args.value(3)) : QString();
    const QString textFile = buildin ? tool::ArgumentPath(args.value(4)) : QString();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vantelo-文字转语音"));
    auto* layout = new QVBoxLayout(&window);
    auto* words = new QPlainTextEdit(&window);
    QFile text(textFile);
    if (!textFile.isEmpty() && text.open(QIODevice::ReadOnly))
        words->setPlainText(QString::fromUtf8(text.readAll()));
    auto* voice = new QComboBox(&window);
    for (const char* v : {"en", "cmn", "yue", "id", "tr", "ja", "de", "fr", "es"})
        voice->addItem(QLatin1String(v));
    voice->setCurrentText(t2v::VoiceOfLanguage(lang));
    auto* make = new QPushButton(QStringLiteral("Make audio"), &window);
    auto* status = new QLabel(&window);
    layout->addWidget(words);
    layout->addWidget(voice);
    layout->addWidget(make);
    layout->addWidget(status);
    QObject::connect(make, &QPushButton::clicked, &window, [&] {
        QString dir =
            resultFile.isEmpty() ? QString() : tool::ReadResultKey(resultFile, QStringLiteral("SaveDir"));
        if (dir.isEmpty())
            dir = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
        QDir().mkpath(dir);
        QTemporaryDir work;
        const QString input = work.filePath(QStringLiteral("words.txt"));
        if (!work.isValid() || !WriteFileWhole(input, words->toPlainText().toUtf8())) {
            status->setText(QStringLiteral("The words could not be kept."));
            return;
        }
        const QString wav =
            QDir(dir).filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                               QStringLiteral(".wav"));
        QString error;
        if (!t2v::SpeakToWav(input, voice->currentText(), wav, error)) {
            status->setText(error);
            return;
        }
        if (!resultFile.isEmpty()) {
            tool::WriteResultKeys(resultFile, {{QStringLiteral("ResultCode"), QStringLiteral("1")},
                                               {QStringLiteral("ResultFile"), wav}});
            app.exit(0);
            return;
        }
        status->setText(QStringLiteral("Written: ") + wav);
    });
    // Escape closes the window as its close box does: no audio is made, and in the editor's frame
    // the run ends. (The speech is made in one blocking step: no key is read while it runs.)
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
    QObject::connect(escape, &QShortcut::activated, &window, &QWidget::close);
    tool::TEditorLine line;
    QObject::connect(&line, &tool::TEditorLine::cancelRequested, &app, [&] { app.exit(0); });
    window.resize(520, 360);
    window.show();
    line.SendReady();
    return app.exec();
}
