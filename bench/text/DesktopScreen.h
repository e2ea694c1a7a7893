#pragma once
// The subtitle benches run the main window offscreen but at a real desktop's size: one screen of
// 1920 x 1080 at 96 dpi and the window maximised on it, so that the player and the full-frame
// pictures are as large as a user's (the offscreen platform's own screen is 800 x 600, where
// every picture came out several times smaller than on a desktop).
#include <QByteArray>
#include <QFile>
#include <QSize>
#include <QString>

namespace bench {

inline constexpr QSize kDesktopScreen(1920, 1080);

// Sets the platform to an offscreen desktop-sized screen, described in a file of folder; called
// before the application object is made. False when the description could not be written.
inline bool UseDesktopSizedScreen(const QString& folder) {
    const QString config = folder + QStringLiteral("/desktop-screen.json");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray json =
        QStringLiteral("{\"windowFrameMargins\": false, \"screens\": [{\"name\": \"desktop\", "
                       "\"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                       "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
            .arg(kDesktopScreen.width())
            .arg(kDesktopScreen.height())
            .toUtf8();
    if (f.write(json) != json.size() || !f.flush())
        return false;
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    return true;
}

} // namespace bench
