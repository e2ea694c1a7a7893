#include "textctrl/SubRipMarkup.h"

#include <QRegularExpression>

namespace textctrl {

namespace {

struct Style {
    int bold = 0, italic = 0, underline = 0, strike = 0;
    QList<QColor> colors; // open <font color> tags, innermost last
    bool styled() const { return bold || italic || underline || strike || !colors.isEmpty(); }
};

// A colour of a font tag: "#rrggbb", "rrggbb" or a name; invalid when none of these.
QColor colorOf(QString value) {
    value = value.trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        value = value.mid(1, value.size() - 2);
    QColor c = QColor::fromString(value);
    if (!c.isValid() && value.size() == 6)
        c = QColor::fromString(QLatin1Char('#') + value);
    return c;
}

} // namespace

int SubRipPosition(const QString& text) {
    static const QRegularExpression an(QStringLiteral(R"(\{[^{}]*\\an([1-9])[^{}]*\})"));
    int position = 0;
    QRegularExpressionMatchIterator it = an.globalMatch(text);
    while (it.hasNext())
        position = it.next().captured(1).toInt();
    return position;
}

MarkedText ParseSubRipMarkup(const QString& text) {
    // Our tags; then any other tag (a "<" right before a name or "/"), drawn as nothing; then
    // "{\an8}"-style override blocks: they place the words, never show.
    static const QRegularExpression tag(
        QStringLiteral(R"(<\s*(/?)\s*(b|i|u|s|font)\b([^<>]*)>|<(/?[A-Za-z][^<>]*)>|\{\\[^{}]*\})"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tagStart(QStringLiteral(R"(^</?[A-Za-z])"));
    static const QRegularExpression colorAttr(QStringLiteral(R"(color\s*=\s*("[^"]*"|'[^']*'|[^\s>]+))"),
                                              QRegularExpression::CaseInsensitiveOption);
    MarkedText out;
    Style style;
    int spanStart = 0;
    // Closes the part written since the last tag with the style it had.
    auto cut = [&] {
        const int end = int(out.plain.size());
        if (end > spanStart && style.styled())
            out.spans.append({spanStart, end - spanStart, style.bold > 0, style.italic > 0,
                              style.underline > 0, style.strike > 0,
                              style.colors.isEmpty() ? QColor() : style.colors.last()});
        spanStart = end;
    };
    qsizetype at = 0;
    QRegularExpressionMatchIterator it = tag.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // A tag the drawing does not know, or one of ours with words inside ("<b x>"): not
        // drawn, styles nothing. "< b and c >" opens no tag: it stays as words.
        const bool ours = !m.captured(2).isEmpty();
        const bool foreign =
            !m.captured(4).isEmpty() ||
            (ours && m.captured(2).compare(QLatin1String("font"), Qt::CaseInsensitive) != 0 &&
             !m.captured(3).trimmed().isEmpty());
        if (foreign && !tagStart.match(m.captured(0)).hasMatch())
            continue;
        if (!ours || foreign) {
            out.plain += text.mid(at, m.capturedStart() - at);
            at = m.capturedEnd();
            if (const int p = SubRipPosition(m.captured(0)))
                out.position = p;
            continue;
        }
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        QColor color;
        if (name == QLatin1String("font") && !closing) {
            const QRegularExpressionMatch c = colorAttr.match(m.captured(3));
            color = c.hasMatch() ? colorOf(c.captured(1)) : QColor();
        }
        out.plain += text.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        cut();
        int* count = name == QLatin1String("b")   ? &style.bold
                     : name == QLatin1String("i") ? &style.italic
                     : name == QLatin1String("u") ? &style.underline
                     : name == QLatin1String("s") ? &style.strike
                                                  : nullptr;
        if (count)
            *count = closing ? std::max(0, *count - 1) : *count + 1;
        else if (closing) {
            if (!style.colors.isEmpty())
                style.colors.removeLast();
        } else {
            // A font tag without a colour we read still closes with </font>: it keeps the colour around it.
            style.colors.append(color.isValid()          ? color
                                : style.colors.isEmpty() ? QColor()
                                                         : style.colors.last());
        }
    }
    out.plain += text.mid(at);
    cut();
    // Parts styled only by a colour-less font tag are plain.
    out.spans.removeIf([](const MarkupSpan& s) {
        return !s.bold && !s.italic && !s.underline && !s.strike && !s.color.isValid();
    });
    return out;
}

} // namespace textctrl
