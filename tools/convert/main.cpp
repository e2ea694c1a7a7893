// brennick: the converter. Started by the editor as
//   brennick LANG FILE 1 CODE     (start page: CODE picks split, join, convert, ...)
//   brennick LANG FILE D [CODE]   (main window; CODE 5 is the sound extraction)
// it opens its window with FILE as the first input ("-" for none; "\uXXXX" escapes are read).
// For scripts and tests it also runs one job without a window:
//   brennick --run OPERATION --out OUTPUT [--start S] [--end S] [--rect L:T:R:B]
//            [--picture PNG] INPUT...
// The pindrel (join) and calvex (split) programs are this one under another name.
#include "ConvertJob.h"
#include "ConvertWindow.h"
#include "ToolSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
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

} // namespace

int main(int argc, char** argv) {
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
    tool::TEditorLine line;
    TConvertWindow window(op, file);
    QObject::connect(&line, &tool::TEditorLine::cancelRequested, &app, [&] {
        if (!window.isVisible() || !window.busy())
            app.exit(0);
    });
    window.show();
    line.SendReady();
    return app.exec();
}
