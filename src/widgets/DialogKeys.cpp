/*
 * Runs a stored action when a bare Return, keypad Enter or Escape press reaches a window.
 * SetDialogKeys puts an event filter on the window that picks the action by key and swallows the
 * event, while the Press functions make actions that click a button if it still exists and can be
 * clicked.
 */
#include "widgets/DialogKeys.h"

#include "widgets/RdImageButton.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>

namespace dlgkeys {

namespace {

class KeyFilter : public QObject {
public:
    KeyFilter(QWidget* window, Action onReturn, Action onEscape)
        : QObject(window), m_window(window), m_return(std::move(onReturn)), m_escape(std::move(onEscape)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_window || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Only the bare keys: with Ctrl or Alt they are someone's shortcut.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        const Action* action = nullptr;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            action = &m_return;
        else if (key->key() == Qt::Key_Escape)
            action = &m_escape;
        if (!action || !*action)
            return false;
        key->accept();
        // A held key sends repeated presses; these are swallowed too, but only the first one runs
        // the action.
        if (!key->isAutoRepeat())
            (*action)();
        return true;
    }

private:
    QWidget* m_window;
    Action m_return, m_escape;
};

} // namespace

void SetDialogKeys(QWidget* window, Action onReturn, Action onEscape) {
    // The window is the filter's parent and deletes it. A second call adds another filter, which
    // Qt asks before the older one.
    if (window)
        window->installEventFilter(new KeyFilter(window, std::move(onReturn), std::move(onEscape)));
}

Action Press(TRdImageButton* button) {
    return [b = QPointer<TRdImageButton>(button)] {
        if (b && b->isVisible() && b->isEnabled() && b->Enabled())
            emit b->OnClick();
    };
}

Action Press(QAbstractButton* button) {
    return [b = QPointer<QAbstractButton>(button)] {
        if (b && b->isVisible() && b->isEnabled())
            b->click();
    };
}

} // namespace dlgkeys
