/*
 * Picks an espeak-ng voice for a language code and runs that program as a child process to turn a
 * text file into a WAV. The caller's thread blocks until the process ends or a wait runs out, and
 * each failure returns false with its reason in error.
 */
#include "Speech.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace t2v {

QString VoiceOfLanguage(const QString& lang) {
    const QString l = lang.toLower();
    // Tested before plain "zh", which would also match "zh-tw" and give "cmn".
    if (l.startsWith(QLatin1String("zh-tw")))
        return QStringLiteral("yue");
    if (l.startsWith(QLatin1String("zh")))
        return QStringLiteral("cmn");
    // "pt-BR" is cut to "pt" and found in the list; an unlisted or empty code falls through to
    // "en".
    const QString base = l.section(QLatin1Char('-'), 0, 0);
    for (const char* known : {"id", "tr", "ja", "ko", "de", "fr", "es", "pt", "it", "ru", "ar", "th", "vi"})
        if (base == QLatin1String(known))
            return base;
    return QStringLiteral("en");
}

bool SpeakToWav(const QString& textFile, const QString& voice, const QString& wavFile, QString& error,
                int timeoutMs) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
    if (program.isEmpty()) {
        error = QStringLiteral("espeak-ng is not installed");
        return false;
    }
    if (!QFileInfo(textFile).isFile()) {
        error = QStringLiteral("no words to speak");
        return false;
    }
    QProcess speech;
    speech.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    speech.start(program, {QStringLiteral("-v"), voice, QStringLiteral("-w"), wavFile, QStringLiteral("-f"),
                           textFile});
    if (!speech.waitForStarted(5000)) {
        error = QStringLiteral("espeak-ng could not be started");
        return false;
    }
    if (!speech.waitForFinished(timeoutMs)) {
        speech.kill();
        // Gives the killed process a moment to end before the QProcess is destroyed.
        speech.waitForFinished(1000);
        error = QStringLiteral("espeak-ng took too long");
        return false;
    }
    // A plain WAV header takes 44 bytes, so a file no larger holds no samples; a missing file
    // counts as size 0.
    if (speech.exitStatus() != QProcess::NormalExit || speech.exitCode() != 0 ||
        QFileInfo(wavFile).size() <= 44) {
        error = QStringLiteral("espeak-ng made no speech");
        return false;
    }
    return true;
}

} // namespace t2v
