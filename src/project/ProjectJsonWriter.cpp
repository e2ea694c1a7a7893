/*
 * Builds JSON text by appending to one byte array as the caller walks its data. Each key and value
 * first passes through beforeValue, which decides on a comma from two shared pieces of state: a
 * stack with one flag per open container, and a mark that a key was just written. The caller must
 * therefore pair every begin with its end and, inside an object, write a key before each value.
 * Reals and strings go through the free rounding and escaping functions.
 */
#include "project/ProjectJsonWriter.h"

#include <cfenv>
#include <cmath>

namespace pj {

int64_t RoundHalfEven(long double v) {
    if (!std::isfinite(double(v)))
        return 0;
    // nearbyint rounds in the current mode, which is to nearest, halves to even, unless changed.
    const int mode = std::fegetround();
    if (mode != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    // 2.5 gives 2 and 3.5 gives 4.
    const long double r = std::nearbyint(v);
    if (mode != FE_TONEAREST)
        std::fesetround(mode);
    return int64_t(r);
}

double RoundReal5(double v) {
    if (!std::isfinite(v))
        return 0;
    const long double scaled = static_cast<long double>(v) * 100000.0L;
    // The limit lies just below 2^63 (about 9.22e18), so the cast to int64_t in RoundHalfEven
    // cannot overflow. Below it, 0.1234567 scales to 12345.67, rounds to 12346 and returns
    // 0.12346.
    if (std::fabs(double(scaled)) >= 9.0e18)
        return v; // beyond 64-bit integers: already far coarser than 5 decimals
    return double(static_cast<long double>(RoundHalfEven(scaled)) / 100000.0L);
}

void AppendEscaped(QByteArray& out, const QString& text) {
    static const char kHex[] = "0123456789abcdef";
    for (const QChar qc : text) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'"':
            out += "\\\"";
            continue;
        case u'\\':
            out += "\\\\";
            continue;
        case u'/':
            out += "\\/";
            continue;
        case u'\b':
            out += "\\b";
            continue;
        case u'\t':
            out += "\\t";
            continue;
        case u'\n':
            out += "\\n";
            continue;
        case u'\f':
            out += "\\f";
            continue;
        case u'\r':
            out += "\\r";
            continue;
        default:
            break;
        }
        if (c >= 0x20 && c <= 0x7F) {
            out += char(c);
        } else {
            // QString holds UTF-16 code units: characters above 0xFFFF come as two surrogates.
            char buf[6] = {'\\',        'u', kHex[(c >> 12) & 15], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15],
                           kHex[c & 15]};
            out.append(buf, 6);
        }
    }
}

void JsonWriter::beforeValue() {
    // The key has already placed the comma and cleared the container's flag, so its value adds
    // none.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // The stack is empty for the root value. In [1,2] the 1 finds true and clears it, so the 2
    // gets a comma.
    if (!m_first.isEmpty()) {
        if (!m_first.last())
            m_out += ',';
        m_first.last() = false;
    }
}

void JsonWriter::beginObject() {
    beforeValue();
    m_out += '{';
    // Pushed after beforeValue, which must see the parent's flag, not this one.
    m_first.append(true);
}

void JsonWriter::endObject() {
    m_out += '}';
    m_first.removeLast();
}

void JsonWriter::beginArray() {
    beforeValue();
    m_out += '[';
    m_first.append(true);
}

void JsonWriter::endArray() {
    m_out += ']';
    m_first.removeLast();
}

void JsonWriter::key(const char* name) {
    beforeValue();
    m_out += '"';
    // Bytes of the name above 0x7F are read as Latin-1, not UTF-8.
    AppendEscaped(m_out, QString::fromLatin1(name));
    m_out += "\":";
    m_afterKey = true;
}

void JsonWriter::writeInt(int64_t v) {
    beforeValue();
    m_out += QByteArray::number(qlonglong(v));
}

void JsonWriter::writeUInt(uint64_t v) {
    beforeValue();
    m_out += QByteArray::number(qulonglong(v));
}

void JsonWriter::writeBool(bool v) {
    beforeValue();
    m_out += v ? "true" : "false";
}

void JsonWriter::writeReal(double v) {
    beforeValue();
    if (!std::isfinite(v)) {
        m_out += '0'; // JSON has no form for them
        return;
    }
    if (v == 0) {
        m_out += '0'; // also for -0
        return;
    }
    // QByteArray::number formats in the C locale whatever the process locale is.
    m_out += QByteArray::number(v, 'g', 15);
}

void JsonWriter::writeReal5(double v) {
    writeReal(RoundReal5(v));
}

void JsonWriter::writeText(const QString& text) {
    beforeValue();
    m_out += '"';
    AppendEscaped(m_out, text);
    m_out += '"';
}

} // namespace pj
