#pragma once
// The classic start page (the one with "Project save folder"): the page the start window shows
// when the language in use asks for it.
#include "shell/LanguageFiles.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace editing {

// A copy of the English language file that asks for the classic page, written into folder; its
// path.
inline QString classicLanguage(const QString& folder) {
    QFile in(LanguageDir() + "English.ini");
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray text = in.readAll();
    text.replace("StartGuideType=0", "StartGuideType=1");
    const QString path = folder + "/English.ini";
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    return path;
}

} // namespace editing
