#include "timeline/SubtitleWords.h"

#include "core/DataPaths.h"
#include "core/MemIniFile.h"
#include "core/UIStructAndFunction.h"
#include "timeline/ImageVideo.h"

#include <QDir>

namespace tl {

namespace {

QStringList readPlaceholders() {
    // The text a subtitle starts with when a language file does not say.
    QStringList out{QStringLiteral("请输入文字")};
    const QDir lang(ProgramDataDir() + QStringLiteral("Lang"));
    for (const QString& name : lang.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        const MemIniFile ini(lang.filePath(name));
        const QString text =
            ini.readString(QStringLiteral("frmMain"), QStringLiteral("strDefaultSubtitle"), QString());
        if (!text.trimmed().isEmpty() && text != QLatin1String("???") && !out.contains(text))
            out << text;
    }
    return out;
}

} // namespace

const QStringList& SubtitlePlaceholders() {
    static const QStringList texts = readPlaceholders();
    return texts;
}

bool IsSubtitlePlaceholder(const QString& words) {
    return !words.isEmpty() && SubtitlePlaceholders().contains(words);
}

QString OwnSubtitleWords(const TImageVideo& item) {
    QString text = item.GetText();
    const QString shown = item.ArrTextInfo.isEmpty() ? QString() : item.ArrTextInfo.first().strDefaultText;
    if (text.isEmpty())
        text = shown;
    // Made this run with no words: it still shows the placeholder it was made with.
    const bool untouched = item.DefaultSubtitleText().isEmpty() && text == shown;
    if (untouched || (item.DefaultSubtitleText().isEmpty() && IsSubtitlePlaceholder(text)))
        return QString();
    return text;
}

} // namespace tl
