#pragma once
// The process keyboard hook. Once installed, every key press that reaches any window
// of the process (auto-repeats included) is reported to one callback, on the main
// thread, before the focused control sees it:
//
//   callback(nCode, wParam, lParam)
//     nCode  0 for a key press (the only kind reported)
//     wParam the key's virtual-key code in the low byte (VK_* numbering: letters 65-90,
//            Delete 46, Space 32, "=" 187, "-" 189, "/" 191, keypad "/" 111, F5 116)
//     lParam the modifier and mouse-button state at that moment (KeyHookState bits),
//            with kKeyHookRepeat set for an auto-repeat
//
// The key still reaches the focused control unless the callback calls
// KeyBoardHookConsumeKey() while it runs. Keys without a virtual-key code (dead keys,
// input-method composition) are not reported.
#include <Qt>
#include <cstdint>

using TKeyBoardHookProc = void (*)(int32_t nCode, int32_t wParam, int32_t lParam);

enum KeyHookState : int32_t {
    kKeyHookShift = 1,
    kKeyHookCtrl = 2,
    kKeyHookAlt = 4,
    kKeyHookLeftButton = 8,
    kKeyHookRightButton = 16,
    kKeyHookMiddleButton = 32,
    kKeyHookRepeat = 0x100,
};

// Installs the hook with callback (replacing one installed before). False without an
// application object or with a null callback.
bool SetKeyBoardHook2(TKeyBoardHookProc callback);
// Removes the hook; harmless when none is installed.
void DelKeyBoardHook();
bool KeyBoardHookInstalled();
// Called by the callback: the key being reported does not reach the focused control.
void KeyBoardHookConsumeKey();

namespace keyhook {
// The virtual-key code of a Qt key (0 when it has none). keypad: the key came from
// the numeric keypad.
int VirtualKeyOf(int qtKey, bool keypad);
// The state bits for the given modifiers and held mouse buttons.
int32_t StateBits(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
} // namespace keyhook
