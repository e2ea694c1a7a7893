#pragma once
// The speech and text hand-offs of the main window, without windows: the files each run uses
// and the argument lists of the recogniser (tarn), text to voice (sorvane) and text to video
// (brennick). Every run gets names of its own (a stamp, and a number when a name is taken), so a
// result left from an earlier run is never read as this run's.
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace sp {

// The recogniser program in the program folder and its exit statuses.
QString VoiceToTextExecutable();
inline constexpr int kVoiceToTextWritten = 0;
inline constexpr int kVoiceToTextNoModel = 3;
inline constexpr int kVoiceToTextNoSpeech = 4;

struct TVoiceToTextFiles {
    QString sound;  // the clip's extracted sound
    QString result; // the recognised cues (its name ends in "VoiceToText.txt": voice-to-text reading)
};
// Reserves both files in folder (created empty, never over an existing file); empty paths when
// that fails.
TVoiceToTextFiles NewVoiceToTextFiles(const QString& folder,
                                      const QDateTime& now = QDateTime::currentDateTime());
QStringList VoiceToTextArgs(const QString& lang, const TVoiceToTextFiles& files);
// The languages the recogniser has a model for (it ships with English alone).
QStringList VoiceToTextLanguages();
// The language the recogniser is asked for under an interface language: that language when it
// has a model ("en-GB" goes as "en"), else empty and the user chooses among VoiceToTextLanguages.
QString RecognitionLanguageFor(const QString& interfaceLang);

// A new file <stamp><suffix> in folder, reserved (created empty); empty when it cannot be.
QString NewStampedFile(const QString& folder, const QString& suffix,
                       const QDateTime& now = QDateTime::currentDateTime());

// Text to voice from the main window: "buildin", language, result file, words file, each one
// argument (no display flag).
QStringList TextToVoiceArgs(const QString& lang, const QString& resultFile, const QString& wordsFile);
// Writes [Result] SaveDir (the tool's output folder, created) into a new result file in workDir;
// its path, empty when it could not be written.
QString PrepareTextToVoiceResult(const QString& workDir, const QString& outputDir,
                                 const QDateTime& now = QDateTime::currentDateTime());
// The words of a text item as a new UTF-8 file in workDir; empty when it could not be written.
QString WriteTextToVoiceWords(const QString& workDir, const QString& words,
                              const QDateTime& now = QDateTime::currentDateTime());

// Text to video from the main window: the result file (SaveDir: a new folder under saveDir;
// TextSaveFile; TextTitle) in workDir; its path, empty when it could not be written.
QString PrepareMainText2VideoResult(const QString& workDir, const QString& saveDir, const QString& textFile,
                                    const QString& title,
                                    const QDateTime& now = QDateTime::currentDateTime());

} // namespace sp
