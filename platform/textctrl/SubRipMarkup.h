#pragma once
// The markup subtitle files carry inside their words: <b>, <i>, <u>, <s> and <font color="...">,
// with their closing tags (any case, spaces inside allowed: "< s>", "</ b>"). Read into the words
// without tags and the style of each part, so that a subtitle shows "<i>whispers</i>" as italic
// words instead of the tags. Other tags ("<br>", "</xyz>", "<b x>") are not drawn and style
// nothing; a "<" that opens no tag ("a < b", "<3") stays as written. Override blocks such as
// "{\an8}" are not drawn; the "\anN" of one says where the words stand. The words themselves
// keep all of it: only the drawing leaves it out.
#include <QColor>
#include <QList>
#include <QString>

namespace textctrl {

struct MarkupSpan {
    int start = 0, length = 0; // in the plain words
    bool bold = false, italic = false, underline = false, strike = false;
    QColor color; // invalid: the text's own colour
};

struct MarkedText {
    QString plain;
    QList<MarkupSpan> spans; // the styled parts, in order, none overlapping; unstyled parts have none
    int position = 0;        // the last "\anN" of the words: N as on a numeric keypad, 0 none
};

MarkedText ParseSubRipMarkup(const QString& text);
// The place "{\anN}" gives the words (1 bottom left … 5 middle … 9 top right); 0 when none.
int SubRipPosition(const QString& text);

} // namespace textctrl
