#pragma once
// Helpers of the shell tests: a GUI application, and per-user folders of their own
// so that no test reads or writes the real user's settings.
#include "support/QtTestApp.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Resets of process-wide values a suite derives from the user's folders (the shell's save folder,
// support/CaseFolders.cpp): run whenever IsolatedUserFolders points them elsewhere or back, so
// that nothing made from one home is used after it, also within one case.
inline QList<void (*)()>& userFolderResets() {
    static QList<void (*)()> resets;
    return resets;
}

// The folders of IsolatedUserFolders that were removed. Nothing may make them again: a write there
// came from a path kept after its case (support/QtTestApp.cpp looks once the suite has run).
inline QStringList& endedUserFolders() {
    static QStringList ended;
    return ended;
}

// Points the XDG folders and HOME at a fresh temporary folder while it lives.
// The program's first run (which installs the sample project) is over unless firstRun asks for it.
// Two process-wide choices made from these variables follow them too. Qt picks the folder of
// QSettings' user files (a file dialog's history, QtProject.conf) from XDG_CONFIG_HOME once per
// process, and later cases wrote there into the removed folder of the first one. And the sound
// library, without a runtime folder named, makes one as /tmp/pulse-* with a link to it in the
// config folder: a fresh one for every case, none ever removed. Here both lie inside this folder.
class IsolatedUserFolders {
public:
    explicit IsolatedUserFolders(bool firstRun = false) {
        for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"}) {
            m_saved.append({var, qgetenv(var)});
            qputenv(var, (m_dir.path() + '/' + var).toUtf8());
        }
        // The sound library's runtime folder (its lock, a socket) inside this one, made as the
        // library would (the user's alone). Only its own: a runtime folder for all of the program
        // (XDG_RUNTIME_DIR) would hold its sockets here, whose paths may not be that long.
        m_saved.append({"PULSE_RUNTIME_PATH", qgetenv("PULSE_RUNTIME_PATH")});
        const QString pulse = m_dir.path() + QStringLiteral("/pulse");
        QDir().mkpath(pulse);
        QFile::setPermissions(pulse,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(pulse));
        setUserSettingsFolder(m_dir.path() + QStringLiteral("/XDG_CONFIG_HOME"));
        for (void (*reset)() : userFolderResets())
            reset();
        if (!firstRun) {
            const QString userDir = m_dir.path() + QStringLiteral("/XDG_DATA_HOME/vantelo");
            QDir().mkpath(userDir);
            QFile set(userDir + QStringLiteral("/set.ini"));
            if (set.open(QIODevice::WriteOnly))
                set.write("[Install]\r\nFirstRun=1\r\n");
        }
    }
    ~IsolatedUserFolders() {
        for (const auto& [var, value] : m_saved) {
            if (value.isNull())
                qunsetenv(var);
            else
                qputenv(var, value);
        }
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        setUserSettingsFolder(config.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : config);
        for (void (*reset)() : userFolderResets())
            reset();
        endedUserFolders().append(m_dir.path());
    }
    QString path() const { return m_dir.path(); }

private:
    static void setUserSettingsFolder(const QString& folder) {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
            QSettings::setPath(format, QSettings::UserScope, folder);
    }
    QTemporaryDir m_dir;
    QList<QPair<const char*, QByteArray>> m_saved;
};

inline void writeTextFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

inline QByteArray readTextFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Makes the window the active one, as a window manager makes a window the user returns to, and
// waits until it is. The offscreen platform tells activations through its own queue, after the
// windows were shown or hidden: a start page and its shadow shown and closed on the way to the
// editor leave theirs there, and one still queued when QApplication::setActiveWindow is called
// takes the activation away again once it is told. Asked through the same queue, the window's activation
// comes after every one left there. A window that is not active gets no focus changes, on which fields
// commit.
inline bool activateAndWait(QWidget* window) {
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
