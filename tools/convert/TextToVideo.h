#pragma once
// Text to video: a project made from a text. Each sentence becomes a picture card on the main
// track, spoken by espeak-ng onto a music track at the same time (the card lasts as long as its
// words, at least two seconds; without a speech program the cards get a reading time). The cards,
// the speech and the project file are written into the run's own folder.
#include <QString>
#include <QStringList>

namespace conv {

// The text's sentences: split at line ends and at sentence marks (". ! ? 。！？"), trimmed.
QStringList SplitSentences(const QString& text);

struct TTextToVideoJob {
    QString text;
    QString title;   // the project's name; "text to video" when empty
    QString saveDir; // created when missing
    QString voice = QStringLiteral("en");
    bool speak = true;
};

// Writes the cards, the speech and the project; projectFile gets its path. False with a reason.
bool MakeTextToVideoProject(const TTextToVideoJob& job, QString& projectFile, QString& error);

// The editor's hand-off: reads [Result] SaveDir, TextSaveFile and TextTitle of resultFile, makes
// the project from the text file and writes [Result] PVESave. False with a reason.
bool RunTextToVideoResult(const QString& resultFile, const QString& lang, QString& error);

} // namespace conv
