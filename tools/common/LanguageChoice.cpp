#include "LanguageChoice.h"

#include "core/DataPaths.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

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

const QList<TToolLanguage>& ToolLanguages() {
    static const QList<TToolLanguage> list = {
        {"Chinese(Simplified)", "简体中文", kExitSimplifiedChinese},
        {"Chinese(Traditional)", "繁體中文", kExitTraditionalChinese},
        {"English", "English", kExitEnglish},
    };
    return list;
}

QString EditorLanguageDir() {
    return ProgramDataDir() + QStringLiteral("Lang/");
}

TLanguageChoice::TLanguageChoice(const QString& code, QWidget* parent, const QString& langDir)
    : QComboBox(parent) {
    setObjectName(QStringLiteral("cmbLanguage"));
    const QDir dir(langDir);
    for (const TToolLanguage& language : ToolLanguages())
        if (QFileInfo(dir.filePath(QString::fromLatin1(language.fileName) + QStringLiteral(".ini"))).isFile())
            addItem(QString::fromUtf8(language.caption), language.exitCode);
    int preset = findData(LanguageExitCode(code));
    if (preset < 0)
        preset = std::max(0, findData(kExitSimplifiedChinese));
    setCurrentIndex(count() > 0 ? preset : -1);
}

int TLanguageChoice::exitCode() const {
    return currentIndex() < 0 ? kExitSimplifiedChinese : currentData().toInt();
}

QString TLanguageChoice::Caption() {
    return QStringLiteral("Language / 语言:");
}

} // namespace tool
