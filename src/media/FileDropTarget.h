#pragma once
// Files and folders dropped from a file manager anywhere on a window. Watches the window's
// drag events, which also receive the drags its children leave unhandled (a child that takes
// drops of its own, such as the timeline with its tiles, keeps them). The handler runs after
// the drop has returned to the dragging program, so a modal import does not hold it up.
#include <QObject>
#include <QStringList>

#include <functional>

class QMimeData;
class QWidget;

class TFileDropTarget : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QStringList& paths)>;
    TFileDropTarget(QWidget* window, Handler handler);

    // The local paths a drag carries, in its order; empty when it carries none.
    static QStringList LocalPaths(const QMimeData* mime);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    Handler m_handler;
};
