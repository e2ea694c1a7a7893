#include "LanguageChoice.h"

namespace tool {

int LanguageExitCode(const QString& code) {
    const QString c = code.trimmed().toLower();
    if (c == QLatin1String("en") || c.startsWith(QLatin1String("en-")) || c.startsWith(QLatin1String("en_")))
        return kExitEnglish;
    if (c == QLatin1String("zh-tw") || c == QLatin1String("zh-hk") || c == QLatin1String("zh_tw") ||
        c == QLatin1String("zh-hant"))
        return kExitTraditionalChinese;
    return kExitSimplifiedChinese;
}

bool StartedWithLanguageOnly(const QStringList& arguments) {
    // The program's own name, then the code: no file, no display flag.
    return arguments.size() == 2 && !arguments.at(1).isEmpty() &&
           !arguments.at(1).startsWith(QLatin1Char('-'));
}

TLanguageChoice::TLanguageChoice(const QString& code, QWidget* parent) : QComboBox(parent) {
    setObjectName(QStringLiteral("cmbLanguage"));
    // Index = exit status.
    addItem(QStringLiteral("简体中文"));
    addItem(QStringLiteral("繁體中文"));
    addItem(QStringLiteral("English"));
    setCurrentIndex(LanguageExitCode(code));
}

int TLanguageChoice::exitCode() const {
    return currentIndex() < 0 ? kExitSimplifiedChinese : currentIndex();
}

QString TLanguageChoice::Caption() {
    return QStringLiteral("Language / 语言:");
}

} // namespace tool
