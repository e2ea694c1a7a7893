#include "keyhook/KeyHook.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

// Sees each key press once, at its first receiver (the window, before its focused
// control), and reports it to the callback.
//
// A key held down repeats: the system sends further presses of it until it is let go. When its
// first press gave a command, those repeats belong to the command too and are never typed. The
// command may have put the focus into a text field (Alt+E opens a subtitle with its words
// selected): a repeat the callback passes over would replace the words by the key's letter.
class KeyHookFilter : public QObject {
public:
    explicit KeyHookFilter(TKeyBoardHookProc callback) : m_callback(callback) {}
    void setCallback(TKeyBoardHookProc callback) { m_callback = callback; }
    bool consume = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease) {
            // Every press, auto-repeats included, is followed by a release before the next.
            m_last = nullptr;
            auto* key = static_cast<QKeyEvent*>(event);
            // The key that gave a command may be let go (a repeat's release is not letting go). X
            // sends each repeat as a release and a press of one time, and the platform marks them
            // only when it already holds the press as it reads the release: on a busy machine the
            // press comes a moment later, and both come unmarked. So the release is noted, and the
            // next press tells: the key again from the system at the release's very time is a
            // repeat, anything else finds the key let go.
            if (!key->isAutoRepeat() && key->key() == m_commandKey) {
                m_commandReleased = true;
                m_commandReleasedAt = key->timestamp();
            }
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // A key event travels from the window to the focused control and on to its
        // parents; the filter sees every step, but reports the press only once.
        if (m_last && key == m_last && key->timestamp() == m_lastTimestamp && key->key() == m_lastKey)
            return m_lastConsumed;
        m_last = key;
        m_lastTimestamp = key->timestamp();
        m_lastKey = key->key();
        m_lastConsumed = false;
        const int vk = keyhook::VirtualKeyOf(key->key(), key->modifiers() & Qt::KeypadModifier);
        if (vk == 0 || !m_callback)
            return false;
        int32_t state = keyhook::StateBits(key->modifiers(), QGuiApplication::mouseButtons());
        if (key->isAutoRepeat())
            state |= kKeyHookRepeat;
        // A press of the key that gave a command, not let go since, is one of its repeats, whether
        // or not the system marks it so (with detectable auto-repeat no release comes between).
        const bool unmarkedRepeat =
            m_commandReleased && key->nativeScanCode() != 0 && key->timestamp() == m_commandReleasedAt;
        const bool held =
            m_commandKey != 0 && key->key() == m_commandKey && (!m_commandReleased || unmarkedRepeat);
        m_commandReleased = false;
        if (!held)
            m_commandKey = 0; // another key, or this one pressed again: the one held gave way
        consume = false;
        m_callback(0, vk, state);
        m_lastConsumed = consume;
        consume = false;
        if (held)
            m_lastConsumed = true; // never typed
        else if (m_lastConsumed)
            m_commandKey = key->key();
        return m_lastConsumed;
    }

private:
    TKeyBoardHookProc m_callback = nullptr;
    const QKeyEvent* m_last = nullptr;
    quint64 m_lastTimestamp = 0;
    int m_lastKey = 0;
    bool m_lastConsumed = false;
    int m_commandKey = 0;           // the key whose press gave a command, until it is let go
    bool m_commandReleased = false; // its release came, unmarked: a repeat or letting go
    quint64 m_commandReleasedAt = 0;
};

QPointer<KeyHookFilter> g_filter;

} // namespace

bool SetKeyBoardHook2(TKeyBoardHookProc callback) {
    if (!callback || !QCoreApplication::instance())
        return false;
    if (g_filter) {
        g_filter->setCallback(callback);
        return true;
    }
    g_filter = new KeyHookFilter(callback);
    g_filter->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(g_filter);
    return true;
}

void DelKeyBoardHook() {
    if (!g_filter)
        return;
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(g_filter);
    delete g_filter.data();
}

bool KeyBoardHookInstalled() {
    return !g_filter.isNull();
}

void KeyBoardHookConsumeKey() {
    if (g_filter)
        g_filter->consume = true;
}

namespace keyhook {

int VirtualKeyOf(int qtKey, bool keypad) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9 ? 96 + (qtKey - Qt::Key_0) : qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Asterisk:
        return keypad ? 106 : 56;
    case Qt::Key_Plus:
        return keypad ? 107 : 187;
    case Qt::Key_Equal:
        return 187;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return keypad ? 109 : 189;
    case Qt::Key_Period:
    case Qt::Key_Greater:
        return keypad ? 110 : 190;
    case Qt::Key_Comma:
    case Qt::Key_Less:
        return 188;
    case Qt::Key_Slash:
    case Qt::Key_Question:
        return keypad ? 111 : 191;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
        return 186;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
        return 192;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
        return 219;
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
        return 220;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return 221;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl:
        return 222;
    default:
        return 0;
    }
}

int32_t StateBits(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    int32_t s = 0;
    if (modifiers & Qt::ShiftModifier)
        s |= kKeyHookShift;
    if (modifiers & Qt::ControlModifier)
        s |= kKeyHookCtrl;
    if (modifiers & Qt::AltModifier)
        s |= kKeyHookAlt;
    if (buttons & Qt::LeftButton)
        s |= kKeyHookLeftButton;
    if (buttons & Qt::RightButton)
        s |= kKeyHookRightButton;
    if (buttons & Qt::MiddleButton)
        s |= kKeyHookMiddleButton;
    return s;
}

} // namespace keyhook
