/*
 * Turns raw Qt events into label colours and into callbacks that start or commit a rename. Each
 * filter is a child of the widget it serves, so it is destroyed with it, and returns false so that
 * the event goes on to its receiver.
 */
#include "project/ProjectNameLook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace pj {

ProjectNameLook::ProjectNameLook(QLabel* label, std::function<void()> onPress)
    : QObject(label), m_label(label), m_onPress(std::move(onPress)) {
    label->installEventFilter(this);
    paint(label, kProjectNameNormal);
}

void ProjectNameLook::paint(QLabel* label, const QColor& colour) {
    // This replaces the label's whole style sheet, so other rules set there are lost; the normal
    // colour gives "color:#9c9c9c;".
    label->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
}

bool ProjectNameLook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_label) {
        switch (event->type()) {
        case QEvent::Enter:
            paint(m_label, kProjectNameHover);
            break;
        case QEvent::Leave:
            paint(m_label, kProjectNameNormal);
            break;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_onPress)
                m_onPress();
            break;
        default:
            break;
        }
    }
    return false;
}

RenameBoxCommit::RenameBoxCommit(QLineEdit* box, std::function<void()> commit)
    : QObject(box), m_box(box), m_commit(std::move(commit)) {
    QCoreApplication::instance()->installEventFilter(this);
}

RenameBoxCommit::~RenameBoxCommit() {
    // The instance is null once the application object is gone.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool RenameBoxCommit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType() || !m_box->isVisible())
        return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton)
        return false;
    // One press reaches every widget from the child up: only the first delivery counts.
    const QRect box(m_box->mapToGlobal(QPoint(0, 0)), m_box->size());
    // Screen coordinates are used because the press may be delivered to any widget. A 200x24 box
    // at (100, 50) covers x 100 to 299 and y 50 to 73.
    if (!box.contains(press->globalPosition().toPoint()) && m_commit)
        m_commit();
    return false;
}

} // namespace pj
