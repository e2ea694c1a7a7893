/*
 * Prepares the files and argument lists through which speech and text-to-video tools are given
 * their work. Each file name comes from NewStampedFile, which creates the file as it picks the
 * name, and the other functions then fill it or pass its path on. A preparation that fails part
 * way removes what it created and returns an empty result, so callers test for empty paths before
 * starting a tool.
 */
#include "startpage/SpeechHandOff.h"

#include "core/WholeFileWriter.h"
#include "startpage/ToolCommands.h"

#include <QDir>
#include <QFile>

namespace sp {

QString VoiceToTextExecutable() {
    return QStringLiteral("tarn");
}

QString NewStampedFile(const QString& folder, const QString& suffix, const QDateTime& now) {
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QString stamp = ToolStamp(now);
    // Tries the bare stamp first, then "_1" to "_999" between stamp and suffix, as in
    // "<stamp>_1_Voice.mp3". Any failure to open moves on to the next number, and after the last
    // one the result is empty.
    for (int n = 0; n < 1000; ++n) {
        const QString name =
            n == 0 ? stamp + suffix : QStringLiteral("%1_%2%3").arg(stamp).arg(n).arg(suffix);
        QFile file(QDir(folder).filePath(name));
        // NewOnly makes the open fail on an existing file, so checking and claiming the name are
        // one step. The empty file stays behind as the claim when QFile closes it.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return file.fileName();
    }
    return QString();
}

TVoiceToTextFiles NewVoiceToTextFiles(const QString& folder, const QDateTime& now) {
    TVoiceToTextFiles files;
    files.sound = NewStampedFile(folder, QStringLiteral("_Voice.mp3"), now);
    files.result = NewStampedFile(folder, QStringLiteral("_VoiceToText.txt"), now);
    if (files.sound.isEmpty() || files.result.isEmpty()) {
        // One of the two may already exist as an empty file; removing the other's empty name
        // merely returns false.
        QFile::remove(files.sound);
        QFile::remove(files.result);
        return {};
    }
    return files;
}

QStringList VoiceToTextArgs(const QString& lang, const TVoiceToTextFiles& files) {
    // The order is fixed: command word, language, sound file to read, then the text file for the
    // result.
    return {QStringLiteral("voicetotext"), lang, files.sound, files.result};
}

QStringList VoiceToTextLanguages() {
    return {QStringLiteral("en")};
}

QString RecognitionLanguageFor(const QString& interfaceLang) {
    // Keeps only the part before the first '-' or '_', in lower case: "en-US" and "EN_gb" both
    // give "en", while "zh-CN" gives "zh", which is not listed and so returns empty.
    const QString base =
        interfaceLang.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    return VoiceToTextLanguages().contains(base) ? base : QString();
}

QStringList TextToVoiceArgs(const QString& lang, const QString& resultFile, const QString& wordsFile) {
    return {QStringLiteral("buildin"), lang, resultFile, wordsFile};
}

QString PrepareTextToVoiceResult(const QString& workDir, const QString& outputDir, const QDateTime& now) {
    QDir().mkpath(outputDir);
    const QString result = NewStampedFile(workDir, QStringLiteral("_Result.ini"), now);
    // The path is returned only once the file holds its SaveDir key, written with forward slashes.
    if (result.isEmpty() ||
        !WriteToolResultKeys(result, {{QStringLiteral("SaveDir"), QDir::fromNativeSeparators(outputDir)}})) {
        QFile::remove(result);
        return QString();
    }
    return result;
}

QString WriteTextToVoiceWords(const QString& workDir, const QString& words, const QDateTime& now) {
    const QString path = NewStampedFile(workDir, QStringLiteral(".ini"), now);
    if (path.isEmpty() || !WriteFileWhole(path, (words + QLatin1Char('\n')).toUtf8())) {
        QFile::remove(path);
        return QString();
    }
    return path;
}

QString PrepareMainText2VideoResult(const QString& workDir, const QString& saveDir, const QString& textFile,
                                    const QString& title, const QDateTime& now) {
    QString base = QDir::fromNativeSeparators(saveDir);
    // Separators are converted first, so on Windows a folder ending in a backslash already ends in
    // '/' here and gets no second one.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QDir().mkpath(base);
    const QString result = NewStampedFile(workDir, QStringLiteral("_Text2VideoResult.ini"), now);
    if (result.isEmpty())
        return QString();
    // SaveDir names a stamped subfolder of base, with a closing slash; only base itself is created
    // here.
    const bool ok =
        WriteToolResultKeys(result, {{QStringLiteral("SaveDir"), base + QStringLiteral("文字转视频_") +
                                                                     ToolStamp(now) + QLatin1Char('/')},
                                     {QStringLiteral("TextSaveFile"), QDir::fromNativeSeparators(textFile)},
                                     {QStringLiteral("TextTitle"), title}});
    if (!ok) {
        QFile::remove(result);
        return QString();
    }
    return result;
}

} // namespace sp
