// tarn: voice to text for the editor, without a window (the editor shows the progress).
//   tarn voicetotext LANG SOUND RESULT
// SOUND is any media file with sound; RESULT receives the recognised words as SubRip cues.
// Each argument is one path as it is ("\uXXXX" escapes are read too). While it works it prints
// "progress N" lines (0..100) on its standard output.
// Exit status: 0 the result file was written; 1 the sound could not be read or recognised;
// 2 bad arguments; 3 no speech model for LANG; 4 no speech was found (no file written).
#include "Recognise.h"
#include "ToolSupport.h"
#include "core/WholeFileWriter.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
enum Exit { kWritten = 0, kFailed = 1, kBadArguments = 2, kNoModel = 3, kNoSpeech = 4 };

void report(int percent) {
    std::printf("progress %d\n", percent);
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5 || args[1] != QLatin1String("voicetotext")) {
        std::fprintf(stderr, "usage: tarn voicetotext LANG SOUND RESULT\n");
        return kBadArguments;
    }
    const QString lang = args[2];
    const QString sound = tool::ArgumentPath(args[3]);
    const QString result = tool::ArgumentPath(args[4]);
    if (sound.isEmpty() || result.isEmpty())
        return kBadArguments;
    const QString model = v2t::ModelFolderOf(lang);
    if (model.isEmpty()) {
        std::fprintf(stderr, "tarn: no speech model for %s\n", qPrintable(lang));
        return kNoModel;
    }
    QString error;
    QList<qint16> samples;
    report(0);
    if (!v2t::DecodeSpeechSamples(sound, samples, error)) {
        std::fprintf(stderr, "tarn: %s\n", qPrintable(error));
        return kFailed;
    }
    report(5);
    QList<v2t::TWord> words;
    if (!v2t::RecogniseWords(samples, model, words, error, [](int p) { report(5 + p * 90 / 100); })) {
        std::fprintf(stderr, "tarn: %s\n", qPrintable(error));
        return kFailed;
    }
    const QList<v2t::TCue> cues = v2t::GroupWordsIntoCues(words);
    if (cues.isEmpty())
        return kNoSpeech;
    // The file appears whole or not at all.
    const FileWriteOutcome written = WriteFileWhole(result, v2t::SubRipText(cues).toUtf8());
    if (!written) {
        std::fprintf(stderr, "tarn: the result cannot be written: %s\n", qPrintable(written.error));
        return kFailed;
    }
    report(100);
    return kWritten;
}
