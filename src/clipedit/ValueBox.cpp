/*
 * Turns what is typed into a value box into a slider position. BoxKeyChar and BoxKeyVerdict decide
 * key by key what may enter the text, and the two EditChange functions later parse the whole text,
 * bring it into range and report whether the position differs from the current one. They change no
 * widget and keep no state; the caller applies the result.
 */
#include "clipedit/ValueBox.h"

#include <QLocale>
#include <Qt>
#include <cmath>
#include <limits>

namespace ce {
namespace {

// The number part of a box's text: leading and trailing blanks and one trailing unit (seconds, a
// speed factor, percent, degrees) dropped.
QString numberPart(const QString& text) {
    QString t = text.trimmed();
    // Stops after the first unit found, so "1.5 x" becomes "1.5" but "1.5sx" keeps its "s" and
    // fails to parse.
    for (const char* unit : {"s", "x", "%", "°"}) {
        const QString u = QString::fromUtf8(unit);
        if (t.endsWith(u)) {
            t.chop(u.size());
            break;
        }
    }
    return t.trimmed();
}

QString oneDecimal(int value, int scale) {
    return QLocale::c().toString(double(value) / scale, 'f', 1);
}

} // namespace

// A failed parse returns 0, which is also a valid value, so callers need ok to tell the two apart.
int ParseBoxInt(const QString& text, bool* ok) {
    bool good = false;
    const int v = text.trimmed().toInt(&good, 10);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

int ParseBoxScaled(const QString& text, int scale, bool* ok) {
    bool good = false;
    QLocale c = QLocale::c(); // "1,5" is no number here, whatever the user's locale
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    const double d = c.toDouble(numberPart(text), &good);
    const double scaled = good ? d * scale : 0;
    // Keeps the conversion to int below defined: infinity, NaN and products too large for an int
    // count as no number.
    good = good && std::isfinite(scaled) && std::fabs(scaled) < double(std::numeric_limits<int>::max());
    if (ok)
        *ok = good;
    if (!good)
        return 0;
    // With scale 10, "1.5x" gives 15 and "0.25" gives 2, since 2.5 lies halfway and 2 is even.
    return int(std::nearbyint(scaled)); // the default rounding mode: halves to even
}

// A limit or the fallback first replaces the text, and the position is then parsed from that text,
// so the two agree. With a range of -100 to 100, "250" becomes "100" and position 100.
BoxCommit EditChangeTB(const QString& text, int nMin, int nMax, int nDefault, int current) {
    BoxCommit out;
    out.text = text;
    bool ok = false;
    int v = ParseBoxInt(text, &ok);
    if (!ok)
        v = nDefault;
    if (v < nMin)
        out.text = QString::number(nMin);
    else if (v > nMax)
        out.text = QString::number(nMax);
    if (v == nDefault)
        out.text = QString::number(nDefault);
    int again = ParseBoxInt(out.text, &ok);
    if (!ok)
        again = nDefault;
    out.position = again;
    out.changed = again != current;
    return out;
}

// Takes the same path as EditChangeTB in scaled units. For a speed with scale 10 and a maximum of
// 100, "250x" parses to 2500, the text becomes "10.0" and the position 100.
BoxCommit EditChangeTBFloat(const QString& text, int nMin, int nMax, int nDefault, int nScale, int current) {
    BoxCommit out;
    out.text = text;
    bool ok = false;
    int v = ParseBoxScaled(text, nScale, &ok);
    if (!ok)
        v = nDefault;
    if (v <= nMin)
        out.text = oneDecimal(nMin, nScale);
    else if (v >= nMax)
        out.text = oneDecimal(nMax, nScale);
    if (v == nDefault)
        out.text = oneDecimal(nDefault, nScale);
    int again = ParseBoxScaled(out.text, nScale, &ok);
    if (!ok)
        again = nDefault;
    out.position = again;
    out.changed = again != current;
    return out;
}

KeyVerdict BoxKeyVerdict(const MemberInfo& info, const QString& text, QChar key) {
    if (key == QLatin1Char('\r') || key == QLatin1Char('\n'))
        return KeyVerdict::Commit;
    if (key == QLatin1Char('\b') || (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return KeyVerdict::Accept;
    if (info.kind == BoxKind::Decimal)
        return key == QLatin1Char('.') && !text.contains(QLatin1Char('.')) ? KeyVerdict::Accept
                                                                           : KeyVerdict::Refuse;
    // Only the presence of another minus is checked, not its place: "5-" can be typed, but it is
    // no number at commit and the fallback applies.
    if (key == QLatin1Char('-') && info.min < 0 &&
        (info.kind == BoxKind::Integer || info.kind == BoxKind::Position))
        return text.contains(QLatin1Char('-')) ? KeyVerdict::Refuse : KeyVerdict::Accept;
    return KeyVerdict::Refuse;
}

// Return, keypad Enter and Backspace become the control characters BoxKeyVerdict tests for. A null
// result means the key types nothing printable, and the event filter leaves it to the box.
QChar BoxKeyChar(int key, const QString& text) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QLatin1Char('\r');
    if (key == Qt::Key_Backspace)
        return QLatin1Char('\b');
    if (!text.isEmpty() && text.at(0).isPrint())
        return text.at(0);
    return {};
}

} // namespace ce
