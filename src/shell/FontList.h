#pragma once
// The text-font lists of the text and subtitle panels, from the screen's fonts.
#include <QString>
#include <QStringList>

struct TFontList {
    QStringList names;     // in the order the combo boxes list them
    bool hasYaHei = false; // "微软雅黑" (or "Microsoft YaHei") is installed
};

// Skips names holding "@", "dings" or "Cambria Math". For a Chinese locale ("zh") the
// names whose first character (lower-cased) lies above 'z' come first, in screen order,
// then the others; for every other locale the screen order stays.
TFontList OrderFontList(const QStringList& screenFonts, const QString& localeLang);
