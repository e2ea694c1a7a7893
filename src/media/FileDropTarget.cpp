/*
 * Turns file drops on one window into a list of local paths for a handler. An event filter accepts
 * drags that start outside the program and carry at least one local path, and a drop queues the
 * handler with those paths. Other events pass on to the window.
 */
#include "media/FileDropTarget.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

TFileDropTarget::TFileDropTarget(QWidget* window, Handler handler)
    : QObject(window), m_window(window), m_handler(std::move(handler)) {
    m_window->installEventFilter(this);
}

QStringList TFileDropTarget::LocalPaths(const QMimeData* mime) {
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}

bool TFileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Drags of the program's own tiles are not file drops.
        if (e->source() == nullptr && !LocalPaths(e->mimeData()).isEmpty()) {
            e->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const QStringList paths = LocalPaths(e->mimeData());
        if (e->source() != nullptr || paths.isEmpty())
            return false;
        e->acceptProposedAction();
        // The paths are captured by copy, and the call is discarded if this object is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this, paths] { m_handler(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        return false;
    }
}
