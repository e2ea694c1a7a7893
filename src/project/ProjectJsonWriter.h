#pragma once
// A small streaming JSON writer for the project file's byte form: one line, no
// white space, 7-bit text with \uXXXX escapes (lowercase hex), "\/" for the solidus,
// numbers in the C locale. Members stay in the order they are written.
#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>

namespace pj {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Inside an object: the member name of the next value.
    void key(const char* name);

    void writeInt(int64_t v);
    void writeUInt(uint64_t v);
    void writeBool(bool v);
    void writeReal(double v);  // general notation, at most 15 significant digits
    void writeReal5(double v); // rounded to 5 decimals first
    void writeText(const QString& text);

    // Shorthands for a member.
    void member(const char* name, int64_t v) { key(name), writeInt(v); }
    void member(const char* name, int32_t v) { key(name), writeInt(v); }
    void memberBool(const char* name, bool v) { key(name), writeBool(v); }
    void memberColour(const char* name, uint32_t v) { key(name), writeUInt(v); }
    void memberReal(const char* name, double v) { key(name), writeReal(v); }
    void memberReal5(const char* name, double v) { key(name), writeReal5(v); }
    void memberText(const char* name, const QString& v) { key(name), writeText(v); }

    const QByteArray& bytes() const { return m_out; }

private:
    void beforeValue();
    QByteArray m_out;
    QVector<bool> m_first; // per open container: no element written yet
    bool m_afterKey = false;
};

// The value times 100000 rounded to the nearest integer (halves to even), divided by 100000.
double RoundReal5(double v);
// Nearest integer, halves to even.
int64_t RoundHalfEven(long double v);
// Appends the escaped form of text (without quotes).
void AppendEscaped(QByteArray& out, const QString& text);

} // namespace pj
