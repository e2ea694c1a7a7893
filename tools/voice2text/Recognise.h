#pragma once
// Voice to text without a network: the sound of any media file is decoded to 16 kHz mono
// samples (FFmpeg), words are found by pocketsphinx with the acoustic and language model Debian
// ships, and the words are grouped into subtitle cues written as a SubRip file.
#include <QList>
#include <QString>
#include <functional>

namespace v2t {

struct TWord {
    qint64 startMs = 0, endMs = 0;
    QString text;
};

struct TCue {
    qint64 startMs = 0, endMs = 0;
    QString text;
};

// The model folder for an editor language code ("en-US", "en"...); empty when none is installed
// for that language.
QString ModelFolderOf(const QString& lang);

// The sound of a media file as 16 kHz mono 16-bit samples; false with a reason in error.
bool DecodeSpeechSamples(const QString& file, QList<qint16>& samples, QString& error);

// Words with their times; progress gets 0..100. False with a reason when the model cannot be
// loaded. An empty list is a valid answer (no speech).
bool RecogniseWords(const QList<qint16>& samples, const QString& modelFolder, QList<TWord>& words,
                    QString& error, const std::function<void(int)>& progress = {});

// Cues of at most maxWords words and maxMs length; a pause of gapMs or more starts a new cue.
QList<TCue> GroupWordsIntoCues(const QList<TWord>& words, qint64 gapMs = 600, int maxWords = 8,
                               qint64 maxMs = 5000);

// SubRip text: number, "hh:mm:ss,mmm --> hh:mm:ss,mmm", the words, a blank line.
QString SubRipText(const QList<TCue>& cues);

} // namespace v2t
