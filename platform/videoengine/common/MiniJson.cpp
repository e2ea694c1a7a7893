/*
 * Turns JSON text into a JsonValue tree by recursive descent, looks members up in such a tree and
 * reads size-capped files. parseJson runs a Parser over the text: document calls value, which
 * calls itself for items and members and string for keys and texts. They all share one cursor,
 * m_pos, which only moves forward. A false from string or a nested value goes straight up to
 * parseJson, which then drops the partial tree.
 */
#include "videoengine/common/MiniJson.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace ve {
namespace {

// Bounds the recursion of value and so the stack that nested input can use. The outermost value
// has depth 0, and one at depth 64 still passes.
constexpr int kMaxDepth = 64;

class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    bool document(JsonValue& out) {
        if (!value(out, 0))
            return false;
        // Only whitespace may follow the value: "1 2" stops at position 2 of 3 and is refused.
        space();
        return m_pos == m_text.size();
    }

private:
    void space() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }
    // Skips whitespace first, and that stays consumed even when c is not there, so callers can try
    // one character after another.
    bool eat(char c) {
        space();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Skips no whitespace itself; value has done so. The cursor moves only on a full match, which
    // lets value try the words in turn.
    bool word(const char* w) {
        const std::string s(w);
        if (m_text.compare(m_pos, s.size(), s) != 0)
            return false;
        m_pos += s.size();
        return true;
    }
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            // For example, 0xE9 becomes 0xC3 0xA9: the top bits give 3, the low six 0x29.
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    bool string(std::string& out) {
        if (!eat('"'))
            return false;
        out.clear();
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos++];
            if (c == '"')
                return true;
            // Control characters must come escaped. Without the cast, UTF-8 bytes from 0x80 up
            // would be negative where char is signed and be refused too.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_pos >= m_text.size())
                return false;
            const char e = m_text[m_pos++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                if (m_pos + 4 > m_text.size())
                    return false;
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    const char h = m_text[m_pos++];
                    if (!std::isxdigit(static_cast<unsigned char>(h)))
                        return false;
                    // The digits 00e9 add up as 14 * 16 + 9 = 233.
                    code = code * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h))
                                                                 ? h - '0'
                                                                 : std::tolower(h) - 'a' + 10);
                }
                appendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    bool value(JsonValue& out, int depth) {
        if (depth > kMaxDepth)
            return false;
        space();
        if (m_pos >= m_text.size())
            return false;
        const char c = m_text[m_pos];
        // Starts from a null value, so "null" has nothing to set and "false" only its type.
        out = JsonValue();
        if (c == '{') {
            ++m_pos;
            out.type = JsonValue::Type::Object;
            // The loop below demands a member each time round, so the empty object is handled
            // first, and a comma before the closing brace fails.
            if (eat('}'))
                return true;
            do {
                std::pair<std::string, JsonValue> member;
                if (!string(member.first) || !eat(':') || !value(member.second, depth + 1))
                    return false;
                // Duplicate keys are all kept; find returns the first.
                out.members.push_back(std::move(member));
            } while (eat(','));
            return eat('}');
        }
        if (c == '[') {
            ++m_pos;
            out.type = JsonValue::Type::Array;
            if (eat(']'))
                return true;
            do {
                // The item is filled in place: the nested call grows only that item's own vectors,
                // so the reference to it stays valid.
                out.items.emplace_back();
                if (!value(out.items.back(), depth + 1))
                    return false;
            } while (eat(','));
            return eat(']');
        }
        if (c == '"') {
            out.type = JsonValue::Type::String;
            return string(out.text);
        }
        if (word("true")) {
            out.type = JsonValue::Type::Bool;
            out.boolean = true;
            return true;
        }
        if (word("false")) {
            out.type = JsonValue::Type::Bool;
            return true;
        }
        if (word("null"))
            return true;
        // from_chars: the number format does not follow the process's locale.
        if (!(c == '-' || std::isdigit(static_cast<unsigned char>(c))))
            return false;
        const char* start = m_text.data() + m_pos;
        double number = 0;
        const auto [end, error] = std::from_chars(start, m_text.data() + m_text.size(), number);
        // A number too large for a double, such as 1e999, also ends up here and fails the parse.
        if (error != std::errc() || end == start)
            return false;
        m_pos += static_cast<size_t>(end - start);
        out.type = JsonValue::Type::Number;
        out.number = number;
        return true;
    }

    // A reference, not a copy: the text must outlive the parser.
    const std::string& m_text;
    size_t m_pos = 0;
};

} // namespace

const JsonValue* JsonValue::find(const std::string& key) const {
    if (type != Type::Object)
        return nullptr;
    // A linear search; the pointer returned points into members and holds only while that vector
    // is unchanged.
    for (const auto& [name, member] : members)
        if (name == key)
            return &member;
    return nullptr;
}

std::string JsonValue::stringOr(const std::string& key, const std::string& fallback) const {
    const JsonValue* v = find(key);
    // A member of another type gives the fallback too: a number is not turned into text.
    return v && v->isString() ? v->text : fallback;
}

double JsonValue::numberOr(const std::string& key, double fallback) const {
    const JsonValue* v = find(key);
    return v && v->isNumber() ? v->number : fallback;
}

bool parseJson(const std::string& text, JsonValue& value) {
    JsonValue parsed;
    if (!Parser(text).document(parsed))
        return false;
    value = std::move(parsed);
    return true;
}

bool readSmallFile(const std::string& path, size_t maxBytes, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // tellg gives -1 on failure, which has to be caught before the cast makes it a huge unsigned
    // size.
    if (size < 0 || static_cast<size_t>(size) > maxBytes)
        return false;
    in.seekg(0);
    std::ostringstream out;
    // An empty file puts out into a failed state, but its text is still empty and the read
    // succeeds; parseJson then refuses that text.
    out << in.rdbuf();
    text = out.str();
    return true;
}

} // namespace ve
