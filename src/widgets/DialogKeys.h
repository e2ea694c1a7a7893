#pragma once
// The keys every dialog and message window of the program answers as a desktop's dialogs do:
// Return (and Enter on the keypad) presses the window's default button, Escape its cancel or close
// button. Qt's own dialog keys find only QPushButtons marked default, and Escape only rejects; the
// skinned windows draw their buttons themselves (TRdImageButton) and some must stop a running job
// rather than close, so each window names what the two keys do.
//
// The keys reach the window after its focused control has passed them on: a text box that takes
// Return for a new line, or a focused push button, keeps it.
#include <functional>

class QAbstractButton;
class QWidget;
class TRdImageButton;

namespace dlgkeys {

using Action = std::function<void()>;

// From now on Return and keypad Enter run onReturn, Escape runs onEscape (an empty action lets
// the key go on to the window as before).
void SetDialogKeys(QWidget* window, Action onReturn, Action onEscape);

// A press of the button as a click gives, when it is shown and enabled.
Action Press(TRdImageButton* button);
Action Press(QAbstractButton* button);

} // namespace dlgkeys
