#pragma once
// The tool programs' contract, without windows: which program a tool code starts, its argument
// list from the start pages and the main window, the display flag, the exit statuses that ask
// the editor to close or to go back to its start page, and the result files of text to voice
// and text to video. Arguments are always a list handed to the program as they are (no shell),
// so a path holding quotes or blanks stays one argument.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace sp {

// The program file (in the program folder) that the classic page and the main window start
// for a tool code; empty for a code outside 0..13.
QString ToolExecutable(int code);
// The program the tabbed page's tile of a tool code starts (templates, cut-out, recorder,
// join, split); empty for the other codes.
QString TabbedToolExecutable(int code);

// "/" separators, then every UTF-16 unit as "\u" and four lower-case hexadecimal digits: how
// result-file and extraction paths travel to the tools.
QString EscapeToolPath(const QString& path);

// The start page tile's arguments: language, the tool's own pieces, "1" and the tool's suffix.
// fileToConvert is sent when it names an existing file, else "-"; resultFile is the text to
// video result file (sent escaped).
QStringList StartPageToolArgs(int code, const QString& lang, const QString& fileToConvert,
                              const QString& resultFile = QString());

// "0" on a work area narrower than 2000 pixels at a display factor above 1.4, else "1".
QString DisplayFlag(int workAreaWidth, double dpiFactor);
// The main window's launch: the caller's arguments, then the display flag (not for join and
// text to voice), then "2" for text to video and "5" for sound extraction.
QStringList MainWindowToolArgs(int code, QStringList args, const QString& displayFlag);
// The converter button's and the media tile's arguments: language and the file when it exists,
// else "-".
QStringList LanguageAndFileArgs(const QString& lang, const QString& file);
// The titles the window of the text-to-voice or text-to-video tool may carry, in the order they
// are looked for (our tool's own title first); empty for the other tools, which are not embedded.
QStringList ToolWindowTitles(int code);

// Exit statuses of our tools are 8 bits: 0x20 asks a main-window run to go back to the start
// page, 0x40 asks the editor to close (both set: close). A crashed tool counts as 0.
inline constexpr int kToolExitBackToStart = 0x20;
inline constexpr int kToolExitClose = 0x40;
enum class TToolOutcome { Restore, BackToStart, Close };
TToolOutcome OutcomeOfExit(int exitStatus, bool crashed, bool fromStartPage);

// The tabbed start page reads a tool's exit status as the language to go on in: the name of its
// language file, "English" for 2, "Chinese(Traditional)" for 1, "Chinese(Simplified)" for any other.
QString LanguageOfToolExit(int exitStatus);

// The local time as 17 digits "yyyyMMddhhmmsszzz": names of result and text files.
QString ToolStamp(const QDateTime& time = QDateTime::currentDateTime());

// Result files: UTF-8 INI with one section "Result".
bool WriteToolResultKeys(const QString& file, const QList<QPair<QString, QString>>& keys);
// A key read back, double quotes removed; empty when the file or the key is missing.
QString ReadToolResult(const QString& file, const QString& key);

// The text-to-video run from the start page: writes its result file (SaveDir, TextSaveFile)
// in workDir and answers its path; empty when it could not be written.
QString PrepareText2VideoResult(const QString& workDir, const QString& projectSaveDir,
                                const QString& configDir,
                                const QDateTime& now = QDateTime::currentDateTime());

} // namespace sp
