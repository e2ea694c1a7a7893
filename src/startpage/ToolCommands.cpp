/*
 * Turns tool codes into program names and argument lists, and reads exit codes and result files
 * back into values the editor can use. Apart from the result file helpers, which write and create
 * folders, the functions only compute from their parameters or check that a file exists. The
 * position of an argument carries its meaning, so a file that is absent is replaced by "-" instead
 * of being left out.
 */
#include "startpage/ToolCommands.h"

#include "core/MemIniFile.h"
#include "startpage/StartPageRules.h"

#include <QDir>
#include <QFileInfo>

namespace sp {

QString ToolExecutable(int code) {
    switch (code) {
    case kToolScreenRecord:
        return QStringLiteral("tavrel");
    case kToolAETemplate:
        return QStringLiteral("moltara");
    case kToolCutout:
        return QStringLiteral("quillon/quillon"); // in its own sub-folder
    case kToolText2Voice:
        return QStringLiteral("sorvane");
    default:
        // The remaining codes up to kToolVideoCutting share one program and are told apart by
        // their arguments. Join and split land here too, while TabbedToolExecutable() gives them
        // programs of their own.
        return code >= 0 && code <= kToolVideoCutting ? QStringLiteral("brennick") : QString();
    }
}

QString TabbedToolExecutable(int code) {
    switch (code) {
    case kToolAETemplate:
        return QStringLiteral("moltara");
    case kToolCutout:
        return QStringLiteral("quillon/quillon"); // the cut-out keeps its own sub-folder
    case kToolScreenRecord:
        return QStringLiteral("tavrel");
    case kToolJoin:
        return QStringLiteral("pindrel");
    case kToolSplit:
        return QStringLiteral("calvex");
    default:
        return QString();
    }
}

QString EscapeToolPath(const QString& path) {
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString out;
    out.reserve(slashed.size() * 6);
    for (const QChar c : slashed)
        out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    return out;
}

namespace {
// A folder or a path that does not exist also gives "-", so the tool receives either an existing
// file or the placeholder.
QString fileOrHyphen(const QString& file) {
    return !file.isEmpty() && QFileInfo(file).isFile() ? file : QStringLiteral("-");
}
// The start page's suffix after "1"; empty for the tools that take none.
QString startPageSuffix(int code) {
    // For the tools that share one program, this number is what tells it which job to open.
    switch (code) {
    case kToolSplit:
        return QStringLiteral("10");
    case kToolJoin:
        return QStringLiteral("11");
    case kToolConvert:
        return QStringLiteral("0");
    case kToolWatermarkRemove:
        return QStringLiteral("1");
    case kToolText2Video:
        return QStringLiteral("3");
    case kToolCompress:
        return QStringLiteral("4");
    case kToolAudioExtract:
        return QStringLiteral("6");
    case kToolAddWatermark:
        return QStringLiteral("7");
    case kToolVideoToGif:
        return QStringLiteral("8");
    case kToolVideoCutting:
        return QStringLiteral("9");
    default:
        return QString();
    }
}
} // namespace

// Builds language, middle piece, "1" and suffix in that order. Split with language "English" and
// no file gives English, -, 1, 10; the screen recorder has neither middle piece nor suffix and
// gives English, 1. A code without a program gives an empty list.
QStringList StartPageToolArgs(int code, const QString& lang, const QString& fileToConvert,
                              const QString& resultFile) {
    if (ToolExecutable(code).isEmpty())
        return {};
    QStringList args{lang};
    switch (code) {
    case kToolScreenRecord:
    case kToolAETemplate:
    case kToolCutout:
        break;
    // These two take no file from the start page, but the placeholder keeps the "1" in third
    // place.
    case kToolText2Voice:
    case kToolVideoCutting:
        args << QStringLiteral("-");
        break;
    case kToolText2Video:
        args << EscapeToolPath(resultFile);
        break;
    default:
        args << fileOrHyphen(fileToConvert);
        break;
    }
    args << QStringLiteral("1");
    const QString suffix = startPageSuffix(code);
    if (!suffix.isEmpty())
        args << suffix;
    return args;
}

QString DisplayFlag(int workAreaWidth, double dpiFactor) {
    // Both conditions must hold, and both limits are exclusive: 1920 pixels at 1.5 gives "0",
    // while 1920 at 1.25 or 2000 at 1.5 gives "1".
    return workAreaWidth < 2000 && dpiFactor > 1.4 ? QStringLiteral("0") : QStringLiteral("1");
}

// Works on its own copy of the list and only appends. For sound extraction, {English, -} with flag
// "1" becomes English, -, 1, 5; for join and text to voice the list comes back unchanged.
QStringList MainWindowToolArgs(int code, QStringList args, const QString& displayFlag) {
    if (code != kToolJoin && code != kToolText2Voice)
        args << displayFlag;
    if (code == kToolText2Video)
        args << QStringLiteral("2");
    else if (code == kToolAudioExtract)
        args << QStringLiteral("5");
    return args;
}

QStringList LanguageAndFileArgs(const QString& lang, const QString& file) {
    return {lang, fileOrHyphen(file)};
}

QStringList ToolWindowTitles(int code) {
    if (code == kToolText2Voice)
        return {QStringLiteral("Vantelo-文字转语音"), QStringLiteral("Merodin-Text To Audio")};
    if (code == kToolText2Video)
        return {QStringLiteral("Vantelo-文字转视频"), QStringLiteral("Merodin-TextToVideo"),
                QStringLiteral("Vantelo-文字轉視頻")};
    return {};
}

// Bits are tested one by one, close first: 0x60 closes, and 0x21 from the main window goes back to
// the start page. From the start page 0x20 has nothing to go back to and gives Restore.
TToolOutcome OutcomeOfExit(int exitStatus, bool crashed, bool fromStartPage) {
    const int status = crashed ? 0 : exitStatus;
    if (status & kToolExitClose)
        return TToolOutcome::Close;
    if (!fromStartPage && (status & kToolExitBackToStart))
        return TToolOutcome::BackToStart;
    return TToolOutcome::Restore;
}

QString LanguageOfToolExit(int exitStatus) {
    switch (exitStatus) {
    case 2:
        return QStringLiteral("English");
    case 1:
        return QStringLiteral("Chinese(Traditional)");
    // Exit code 0 ends up here, which is also what a run reports after a crash or a failed start.
    default:
        return QStringLiteral("Chinese(Simplified)");
    }
}

QString ToolStamp(const QDateTime& time) {
    // 24-hour clock with milliseconds, so 14:07:09.123 ends the stamp with 140709123. The fixed
    // width makes names sort by time.
    return time.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

bool WriteToolResultKeys(const QString& file, const QList<QPair<QString, QString>>& keys) {
    MemIniFile ini(file);
    for (const auto& [key, value] : keys)
        ini.writeString(QStringLiteral("Result"), key, value);
    return ini.updateFile();
}

QString ReadToolResult(const QString& file, const QString& key) {
    const MemIniFile ini(file);
    if (!ini.loaded())
        return QString();
    QString value = ini.readString(QStringLiteral("Result"), key, QString());
    // Removes double quotes anywhere in the value, not just an enclosing pair.
    value.remove(QLatin1Char('"'));
    return value;
}

// One stamp names the result file, the text file and the output folder, which ties the three to
// the same run. An empty workDir returns before anything is created. The returned path is what
// StartPageToolArgs() takes as resultFile.
QString PrepareText2VideoResult(const QString& workDir, const QString& projectSaveDir,
                                const QString& configDir, const QDateTime& now) {
    if (workDir.isEmpty())
        return QString();
    QString saveDir = QDir::fromNativeSeparators(projectSaveDir);
    if (!saveDir.endsWith(QLatin1Char('/')))
        saveDir += QLatin1Char('/');
    // Creates the parent folder only; the stamped folder below it is just named in the result
    // file.
    QDir().mkpath(saveDir);
    const QString stamp = ToolStamp(now);
    const QString result = QDir(workDir).filePath(stamp + QStringLiteral("_Result.ini"));
    // configDir is joined without a separator, so it must already end with one.
    const QString textFile = QDir::fromNativeSeparators(configDir) + QStringLiteral("TextToVideoTemp/") +
                             stamp + QStringLiteral(".txt");
    const bool ok = WriteToolResultKeys(
        result,
        {{QStringLiteral("SaveDir"), saveDir + QStringLiteral("文字转视频_") + stamp + QLatin1Char('/')},
         {QStringLiteral("TextSaveFile"), textFile}});
    return ok ? result : QString();
}

} // namespace sp
