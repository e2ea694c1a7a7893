// The save-folder window: the folder it shows, a chosen folder written to the settings file
// at once and handed to the program, a cancelled choice that changes nothing, and the
// folder opened in the file manager.
#include "core/MemIniFile.h"
#include "project/SetProjectSaveDirFrm.h"
#include "support/QtTestApp.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace SaveDirWindowTest_cpp {

namespace {

// Checks the save folder setting in two layers: first the functions that read and store it in a
// settings file, then the window that uses such a file. Every test works in a temporary folder of
// its own. Settings files are cached by path within the process, so the cached copy is dropped
// before a stored value is read back, which makes the check look at the disk. The window's folder
// chooser, its notice to the program and its folder opening are replaced by lambdas that record
// what they get, so no dialog opens.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Has to return void, because ASSERT_TRUE leaves the function with a plain return. A failed open
// therefore ends this helper, not the test that called it. The file is flushed and closed when f
// goes out of scope.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// file() only names the settings file; until a test writes it, it does not exist.
struct SettingsFolder {
    QTemporaryDir dir;
    QString file() const { return dir.filePath("Setting_UTF8.ini"); }
};

} // namespace

TEST(SaveDirWindow, ShownFolderComesFromTheSettingsFileOrTheDefault) {
    struct Case {
        const char* content; // nullptr: no settings file
        QString want;
    };
    // A missing file, a missing key and an empty value all lead to the default; only a value with
    // text in it replaces it.
    const Case cases[] = {
        {nullptr, "/default/"},
        {"[Common]\r\nSaveName=x\r\n", "/default/"},
        {"[Common]\r\nSaveDir=\r\n", "/default/"},
        {"[Common]\r\nSaveDir=/home/u/Vidéos/\r\n", "/home/u/Vidéos/"},
    };
    for (const Case& c : cases) {
        SettingsFolder s;
        if (c.content)
            writeFile(s.file(), QByteArray("\xEF\xBB\xBF") + c.content);
        EXPECT_EQ(pj::ReadProjectSaveDir(s.file(), "/default/"), c.want) << (c.content ? c.content : "none");
        MemIniFile::forgetCached(s.file());
    }
}

TEST(SaveDirWindow, StoredFolderGetsATrailingSlashAndKeepsTheOtherKeys) {
    SettingsFolder s;
    writeFile(s.file(),
              "\xEF\xBB\xBF[Common]\r\nSaveName=clip\r\nSaveDir=/old/\r\n[Language]\r\nLang=English\r\n");
    EXPECT_EQ(pj::StoreProjectSaveDir(s.file(), "/home/u/Проекты"), "/home/u/Проекты/");
    MemIniFile::forgetCached(s.file());
    const MemIniFile ini(s.file());
    EXPECT_EQ(ini.readString("Common", "SaveDir"), "/home/u/Проекты/");
    EXPECT_EQ(ini.readString("Common", "SaveName"), "clip");
    EXPECT_EQ(ini.readString("Language", "Lang"), "English");
    EXPECT_TRUE(fileBytes(s.file()).contains(QString("Проекты").toUtf8())); // UTF-8 on disk
    // A path that already ends in a slash gets no second one.
    EXPECT_EQ(pj::StoreProjectSaveDir(s.file(), "/ends/with/"), "/ends/with/");
    // An empty result means nothing was stored, so a caller has to look at it before using the
    // folder.
    EXPECT_EQ(pj::StoreProjectSaveDir(s.file(), QString()), QString());
    // A folder that cannot take the file: nothing is reported as stored.
    EXPECT_EQ(pj::StoreProjectSaveDir(s.dir.filePath("missing/Setting_UTF8.ini"), "/x"), QString());
}

TEST(SaveDirWindow, BrowseStoresTheChosenFolderAndCancelChangesNothing) {
    EnsureTestApp();
    SettingsFolder s;
    writeFile(s.file(), "\xEF\xBB\xBF[Common]\r\nSaveDir=/old/\r\n");
    TfrmSetProjectSaveDir w(nullptr, s.file(), "/default/");
    QStringList handed, opened;
    QString answer, askedStart;
    // answer is captured by reference: it is empty at the first click, which counts as cancelled,
    // and setting it later steers the second click.
    w.chooseFolder = [&](const QString&, const QString& start) {
        askedStart = start;
        return answer;
    };
    w.saveDirChanged = [&](const QString& f) { handed << f; };
    w.openFolder = [&](const QString& f) {
        opened << f;
        return true;
    };
    w.show();
    EXPECT_EQ(w.edSaveDir->text(), "/old/");
    EXPECT_TRUE(w.edSaveDir->isReadOnly());

    // Cancelled: the file, the edit and the program's folder stay.
    const QByteArray before = fileBytes(s.file());
    w.btnBrowser->click();
    // The chooser starts at the folder now in use.
    EXPECT_EQ(askedStart, "/old/");
    EXPECT_EQ(fileBytes(s.file()), before);
    EXPECT_EQ(w.edSaveDir->text(), "/old/");
    EXPECT_TRUE(handed.isEmpty());

    const QString chosen = s.dir.filePath("new folder");
    // The chosen path has a space in it and no slash at its end, so the checks below also show the
    // slash being added alike in the edit, in the notice and in the file.
    ASSERT_TRUE(QDir().mkpath(chosen));
    answer = chosen;
    w.btnBrowser->click();
    EXPECT_EQ(w.edSaveDir->text(), chosen + "/");
    EXPECT_EQ(handed, QStringList{chosen + "/"});
    MemIniFile::forgetCached(s.file());
    EXPECT_EQ(MemIniFile(s.file()).readString("Common", "SaveDir"), chosen + "/");

    w.btnOpenDir->click();
    // The button opens the folder chosen a moment ago, not the one the window started with.
    EXPECT_EQ(opened, QStringList{chosen + "/"});
    w.btnFrmClose->click();
    EXPECT_FALSE(w.isVisible());
}

} // namespace SaveDirWindowTest_cpp
