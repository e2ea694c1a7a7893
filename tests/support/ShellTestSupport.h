#pragma once
// Helpers of the shell tests: a GUI application, and per-user folders of their own
// so that no test reads or writes the real user's settings.
#include "support/QtTestApp.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// Points the XDG folders and HOME at a fresh temporary folder while it lives.
// The program's first run (which installs the sample project) is over unless firstRun asks for it.
class IsolatedUserFolders {
public:
    explicit IsolatedUserFolders(bool firstRun = false) {
        for (const char* var : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"}) {
            m_saved.append({var, qgetenv(var)});
            qputenv(var, (m_dir.path() + '/' + var).toUtf8());
        }
        if (!firstRun) {
            const QString userDir = m_dir.path() + QStringLiteral("/XDG_DATA_HOME/vantelo");
            QDir().mkpath(userDir);
            QFile set(userDir + QStringLiteral("/set.ini"));
            if (set.open(QIODevice::WriteOnly))
                set.write("[Install]\r\nFirstRun=1\r\n");
        }
    }
    ~IsolatedUserFolders() {
        for (const auto& [var, value] : m_saved)
            qputenv(var, value);
    }
    QString path() const { return m_dir.path(); }

private:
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
