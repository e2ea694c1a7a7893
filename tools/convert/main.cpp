// brennick: the converter. Started by the editor as
//   brennick LANG FILE 1 CODE     (start page: CODE picks split, join, convert, ...)
//   brennick LANG FILE D [CODE]   (main window; CODE 5 is the sound extraction)
// it opens its window with FILE as the first input ("-" for none; "\uXXXX" escapes are read).
// For scripts and tests it also runs one job without a window:
//   brennick --run OPERATION --out OUTPUT [--start S] [--end S] [--rect L:T:R:B]
//            [--picture PNG] INPUT...
//   brennick --text2video RESULT [LANG]   (text to video from the editor's result file)
// Text to video (code 2 from the main window, 3 from the start page) with a result file opens
// the text window: the project it makes is named back in the result's PVESave.
// The pindrel (join) and calvex (split) programs are this one under another name; started by
// the tabbed start page as "pindrel LANG" or "calvex LANG" they offer the language list too.
#include "ConvertJob.h"
#include "ConvertWindow.h"
#include "LanguageChoice.h"
#include "TextToVideo.h"
#include "ToolSupport.h"
#include "core/WholeFileWriter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace {

bool parseRect(const QString& text, conv::TRect& r) {
    const QStringList p = text.split(QLatin1Char(':'));
    if (p.size() != 4)
        return false;
    bool ok[4];
    r = {p[0].toFloat(&ok[0]), p[1].toFloat(&ok[1]), p[2].toFloat(&ok[2]), p[3].toFloat(&ok[3])};
    return ok[0] && ok[1] && ok[2] && ok[3];
}

int runBatch(const QStringList& args) {
    conv::TJob job;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        bool ok = true;
        if (a == QLatin1String("--run") && hasValue)
            ok = conv::OperationOfName(args[++i], job.op);
        else if (a == QLatin1String("--out") && hasValue)
            job.output = args[++i];
        else if (a == QLatin1String("--start") && hasValue)
            job.startUs = qint64(args[++i].toDouble(&ok) * 1e6);
        else if (a == QLatin1String("--end") && hasValue)
            job.endUs = qint64(args[++i].toDouble(&ok) * 1e6);
        else if (a == QLatin1String("--rect") && hasValue)
            ok = parseRect(args[++i], job.rect);
        else if (a == QLatin1String("--picture") && hasValue)
            job.picture = args[++i];
        else if (a.startsWith(QLatin1String("--")))
            ok = false;
        else
            job.inputs << a;
        if (!ok) {
            std::fprintf(stderr, "brennick: bad argument %s\n", qPrintable(a));
            return 2;
        }
    }
    QString error;
    if (!conv::RunJob(job, error)) {
        std::fprintf(stderr, "brennick: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// The text window of text to video: the words and the title, kept in the editor's files, and
// the project made from them.
int runTextToVideoWindow(QApplication& app, const QString& resultFile, const QString& lang) {
    const QString textFile = tool::ReadResultKey(resultFile, QStringLiteral("TextSaveFile"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Vantelo-文字转视频"));
    auto* layout = new QVBoxLayout(&window);
    auto* title = new QLineEdit(tool::ReadResultKey(resultFile, QStringLiteral("TextTitle")), &window);
    title->setPlaceholderText(QStringLiteral("Title"));
    auto* words = new QPlainTextEdit(&window);
    QFile text(textFile);
    if (text.open(QIODevice::ReadOnly))
        words->setPlainText(QString::fromUtf8(text.readAll()));
    text.close();
    auto* make = new QPushButton(QStringLiteral("Make the video project"), &window);
    auto* status = new QLabel(&window);
    layout->addWidget(title);
    layout->addWidget(words);
    layout->addWidget(make);
    layout->addWidget(status);
    QObject::connect(make, &QPushButton::clicked, &window, [&] {
        if (textFile.isEmpty() || !WriteFileWhole(textFile, words->toPlainText().toUtf8())) {
            status->setText(QStringLiteral("The text cannot be kept."));
            return;
        }
        tool::WriteResultKeys(resultFile, {{QStringLiteral("TextTitle"), title->text()}});
        make->setEnabled(false);
        status->setText(QStringLiteral("Working…"));
        QString error;
        if (!conv::RunTextToVideoResult(resultFile, lang, error)) {
            status->setText(QStringLiteral("Failed: ") + error);
            make->setEnabled(true);
            return;
        }
        app.exit(0);
    });
    tool::TEditorLine line;
    QObject::connect(&line, &tool::TEditorLine::cancelRequested, &app, [&] { app.exit(0); });
    window.resize(560, 420);
    window.show();
    line.SendReady();
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && QLatin1String(argv[1]) == QLatin1String("--text2video")) {
        QGuiApplication app(argc, argv); // the cards are drawn with fonts
        QString error;
        const QStringList args = app.arguments();
        if (!conv::RunTextToVideoResult(tool::ArgumentPath(args[2]), args.value(3, QStringLiteral("en")),
                                        error)) {
            std::fprintf(stderr, "brennick: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        if (QLatin1String(argv[i]) == QLatin1String("--run")) {
            QCoreApplication app(argc, argv);
            return runBatch(app.arguments());
        }
    }
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString self = QFileInfo(args.first()).fileName();
    // LANG FILE D [CODE] or LANG FILE 1 CODE: the code is the fourth argument when present.
    conv::TOperation op = args.size() > 4 ? conv::OperationOfCode(args[4]) : conv::TOperation::Convert;
    if (self == QLatin1String("pindrel"))
        op = conv::TOperation::Join;
    else if (self == QLatin1String("calvex"))
        op = conv::TOperation::Split;
    const QString file = args.size() > 2 ? tool::ArgumentPath(args[2]) : QString();
    if (op == conv::TOperation::Text2Video && QFileInfo(file).isFile())
        return runTextToVideoWindow(app, file, args.value(1));
    tool::TEditorLine line;
    TConvertWindow window(op, file);
    // Started by the tabbed start page (split, join): the language list, whose pick is the exit
    // status the page reads.
    tool::TLanguageChoice* language = nullptr;
    if (tool::StartedWithLanguageOnly(args)) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(tool::TLanguageChoice::Caption(), &window));
        language = new tool::TLanguageChoice(args.at(1), &window);
        row->addWidget(language, 1);
        if (auto* box = qobject_cast<QBoxLayout*>(window.layout()))
            box->addLayout(row);
    }
    QObject::connect(&line, &tool::TEditorLine::cancelRequested, &app, [&] {
        if (!window.isVisible() || !window.busy())
            app.exit(0);
    });
    window.show();
    line.SendReady();
    const int status = app.exec();
    return language ? language->exitCode() : status;
}
