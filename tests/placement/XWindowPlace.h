#pragma once
// Where the X server shows a window, asked of the server by its own tool (xwininfo), not of Qt:
// the placements under test are judged by what the user sees, which Qt may not know.
#include <QElapsedTimer>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <functional>

namespace placement {

// The client area of the window of w on the screen; null when the server does not answer.
inline QRect XWindowRect(const QWidget* w) {
    if (!w || !w->window()->windowHandle())
        return {};
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w->window()->winId())});
    if (!info.waitForFinished(10000) || info.exitCode() != 0)
        return {};
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    auto field = [&](const char* name) {
        const QRegularExpression re(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
        const QRegularExpressionMatch m = re.match(text);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                 field("Height"));
}

// The same with the manager's frame, as the manager gives its widths on the window
// (_NET_FRAME_EXTENTS, read by xprop): a decorated dialog counts with its title bar, as the user
// sees it.
inline QRect XFrameRect(const QWidget* w) {
    const QRect client = XWindowRect(w);
    if (client.isNull())
        return client;
    QProcess prop;
    prop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->window()->winId()),
                                         QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!prop.waitForFinished(10000) || prop.exitCode() != 0)
        return client;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)"))
            .match(QString::fromLocal8Bit(prop.readAllStandardOutput()));
    if (!m.hasMatch())
        return client;
    // left, right, top, bottom
    return client.marginsAdded(
        QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt()));
}

// The screen point of the point local of the widget w, from where the server shows its window.
inline QPoint XScreenPoint(const QWidget* w, QPoint local) {
    return XWindowRect(w).topLeft() + w->mapTo(w->window(), local);
}

// How far the centre of window stands from the centre of owner, the larger of both axes.
inline int OffCentre(const QRect& window, const QRect& owner) {
    const QPoint d = (window.topLeft() + QPoint(window.width() / 2, window.height() / 2)) -
                     (owner.topLeft() + QPoint(owner.width() / 2, owner.height() / 2));
    return std::max(std::abs(d.x()), std::abs(d.y()));
}

inline QString Text(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where a shown window stood on the screen (its frame) and the rectangle it was judged against.
struct CentringLook {
    QRect window, area;
    bool seen = false; // false when the window was never exposed
};

// Looks at a shown window until it stands centred on area() (the manager may move it once more
// after it is exposed) and answers where both stood last. The bound is for a window that never
// settles on a loaded machine, not a goal of speed.
inline CentringLook LookUntilCentred(QWidget* window, const std::function<QRect()>& area) {
    CentringLook j;
    if (!QTest::qWaitForWindowExposed(window))
        return j;
    QElapsedTimer clock;
    clock.start();
    do {
        j.window = XFrameRect(window);
        j.area = area();
        if (OffCentre(j.window, j.area) <= 1)
            break;
        QTest::qWait(50);
    } while (clock.elapsed() < 15000);
    j.seen = true;
    return j;
}

} // namespace placement
