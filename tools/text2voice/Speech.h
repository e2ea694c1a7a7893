#pragma once
// Speech through the espeak-ng program (started with an argument list, the words read from a
// file, so no text reaches a command line).
#include <QString>

namespace t2v {

// The espeak-ng voice for an editor language code ("zh-CN" -> "cmn", "en-US" -> "en", ...).
QString VoiceOfLanguage(const QString& lang);
// Speaks the words of textFile (UTF-8) into a WAV file; false with a reason in error. Waits at
// most timeoutMs for the speech program.
bool SpeakToWav(const QString& textFile, const QString& voice, const QString& wavFile, QString& error,
                int timeoutMs = 120000);

} // namespace t2v
