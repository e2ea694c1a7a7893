#pragma once
// The value box of a property slider as plain rules: committing typed text into a position
// (EditChangeTB for whole numbers, EditChangeTBFloat for decimals) and the keys a box takes.
#include "clipedit/SliderMembers.h"

#include <QString>

namespace ce {

// What committing a box does: the text it shows afterwards and the position to set.
struct BoxCommit {
    QString text;         // the box's text after the commit (the caret goes to its end)
    int position = 0;     // the position read back from that text
    bool changed = false; // position differs from the track bar's: it is set, the apply step runs
};

// Whole numbers: text out of range becomes the nearest bound, text equal to nDefault (a
// non-number reads as nDefault) is normalised; callers pass the current position as nDefault.
BoxCommit EditChangeTB(const QString& text, int nMin, int nMax, int nDefault, int current);

// Decimals: Round(text x nScale) with halves to even, read under the C locale; bounds and
// nDefault shown with one decimal. A trailing unit ("s", "%") is allowed after the number.
BoxCommit EditChangeTBFloat(const QString& text, int nMin, int nMax, int nDefault, int nScale, int current);

// The text as a whole number; ok false when it is not one.
int ParseBoxInt(const QString& text, bool* ok);
// Round(text x scale), halves to even, C locale; ok false when the text is not a number.
int ParseBoxScaled(const QString& text, int scale, bool* ok);

enum class KeyVerdict {
    Accept, // the key goes into the box
    Refuse, // dropped with a beep
    Commit, // Enter: the box is committed and keeps the focus
};
// The character a key press gives a box's rules (Backspace '\b', Enter '\r', else the printable
// character typed); null for keys the box handles itself (caret keys, Delete, Tab).
QChar BoxKeyChar(int key, const QString& text);
// The verdict on a typed character (Backspace is '\b', Enter '\r') for a member's box holding text.
KeyVerdict BoxKeyVerdict(const MemberInfo& info, const QString& text, QChar key);

} // namespace ce
