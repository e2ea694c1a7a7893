// moltara (video templates) and quillon (portrait cut-out): these tools are not part of this
// build. Each shows a window that says so, tells the editor it is up, and ends when closed
// (exit status 0: the editor comes back as it was). Started by the tabbed start page (the
// language alone on the command line) it also offers the language list, whose pick is the exit
// status.
#include "LanguageChoice.h"
#include "ToolSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString self = QFileInfo(app.arguments().first()).fileName();
    const QString what = self == QLatin1String("quillon") ? QStringLiteral("Portrait cut-out")
                                                          : QStringLiteral("Video templates");
    QWidget window;
    window.setWindowTitle(what);
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLabel(what + QStringLiteral(" is not available in this version of Vantelo.\n"
                                                  "No file was changed."),
                            &window);
    text->setObjectName(QStringLiteral("lblNotAvailable"));
    auto* close = new QPushButton(QStringLiteral("Close"), &window);
    layout->addWidget(text);
    tool::TLanguageChoice* language = nullptr;
    if (tool::StartedWithLanguageOnly(app.arguments())) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(tool::TLanguageChoice::Caption(), &window));
        language = new tool::TLanguageChoice(app.arguments().at(1), &window);
        row->addWidget(language, 1);
        layout->addLayout(row);
    }
    layout->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, &app, &QApplication::quit);
    tool::TEditorLine line;
    QObject::connect(&line, &tool::TEditorLine::cancelRequested, &app, &QApplication::quit);
    window.show();
    line.SendReady();
    const int status = app.exec();
    return language ? language->exitCode() : status;
}
