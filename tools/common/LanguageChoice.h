#pragma once
// The interface language a tool hands back to the tabbed start page through its exit status:
// 2 English, 1 Traditional Chinese, 0 Simplified Chinese. A tool started by that page gets the
// editor's language code as its only argument and shows a language list preset to it; the
// user's pick becomes the exit status, and the page comes back in that language.
#include <QComboBox>
#include <QList>
#include <QString>
#include <QStringList>

namespace tool {

inline constexpr int kExitSimplifiedChinese = 0;
inline constexpr int kExitTraditionalChinese = 1;
inline constexpr int kExitEnglish = 2;

// The exit status for a language code ("en", "en-US", "zh-TW", "zh-CN", ...); Simplified Chinese
// for any code not English or Traditional Chinese.
int LanguageExitCode(const QString& code);
// True for the tabbed start page's command line: the language code alone.
bool StartedWithLanguageOnly(const QStringList& arguments);

// The languages the list can offer, with the base names of their language files and their exit
// statuses, in the list's order.
struct TToolLanguage {
    const char* fileName; // "<name>" of the editor's "Lang/<name>.ini"
    const char* caption;  // the language's name in its own script
    int exitCode;
};
const QList<TToolLanguage>& ToolLanguages();
// The editor's language folder ("<data>/Lang/"), where the shipped language files are.
QString EditorLanguageDir();

// The list "Language / 语言": Simplified Chinese, Traditional Chinese, English (each in its own
// script), those whose language file ships in langDir only (a language the editor cannot show is
// not offered), preset from a language code (Simplified Chinese, else the first, when the code's
// language is not offered).
class TLanguageChoice : public QComboBox {
    Q_OBJECT
public:
    explicit TLanguageChoice(const QString& code, QWidget* parent = nullptr,
                             const QString& langDir = EditorLanguageDir());
    // The exit status of the chosen language.
    int exitCode() const;
    // "Language / 语言", the caption set beside the list.
    static QString Caption();
};

} // namespace tool
