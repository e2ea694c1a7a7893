/*
 * Keeps a JSON document as one flat array of nodes in document order and reads it through light
 * handles. A node's end is the index just past its last descendant, so a first child sits at index
 * + 1 and the next sibling at end. The array is filled either by Parse, a strict single pass over
 * UTF-8 text, or by FromDocument, which copies what Qt has parsed. Strings and keys are stored as
 * offsets into the tree's bytes and decoded on request. Handles are made from a plain pointer to
 * the tree, which must therefore outlive them.
 */
#include "project/ProjectJsonTree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace pj {

using Node = JsonTree::Node;
using Kind = JsonTree::Kind;

namespace {

// A key's hash: spots a key given twice while parsing, and lets a look-up pass over an object that
// cannot hold the key (each object keeps one bit per key hash, 64 in all).
uint32_t keyHash(const char* p, size_t n) {
    // This is 32-bit FNV-1a. The cast to uint8_t keeps bytes past 0x7F from being sign-extended,
    // and equal hashes do not prove equal keys, so users of the hash still compare the bytes.
    uint32_t h = 2166136261u;
    for (size_t k = 0; k < n; ++k)
        h = (h ^ uint8_t(p[k])) * 16777619u;
    return h;
}
// The low six bits choose the bit: hash 70 gives 70 & 63 = 6. Both ways of filling a tree and the
// look-up must use this same mapping, or present keys would seem absent.
uint64_t keyBit(uint32_t hash) {
    return uint64_t(1) << (hash & 63);
}

} // namespace

// ---- values ----

bool JsonValue::isObject() const {
    // A handle without a tree stands for an undefined value, so each test checks m_tree before it
    // touches a node.
    return m_tree && m_tree->m_nodes[m_index].kind == Kind::Object;
}
bool JsonValue::isArray() const {
    return m_tree && m_tree->m_nodes[m_index].kind == Kind::Array;
}
bool JsonValue::isBool() const {
    return m_tree &&
           (m_tree->m_nodes[m_index].kind == Kind::True || m_tree->m_nodes[m_index].kind == Kind::False);
}
bool JsonValue::isString() const {
    return m_tree && m_tree->m_nodes[m_index].kind == Kind::String;
}
bool JsonValue::isNumber() const {
    return m_tree &&
           (m_tree->m_nodes[m_index].kind == Kind::Integer || m_tree->m_nodes[m_index].kind == Kind::Double);
}
bool JsonValue::isNull() const {
    return m_tree && m_tree->m_nodes[m_index].kind == Kind::Null;
}
// There is no conversion: a number, a string or an undefined value gives false.
bool JsonValue::toBool() const {
    return m_tree && m_tree->m_nodes[m_index].kind == Kind::True;
}

QString JsonValue::toString() const {
    if (!isString())
        return {};
    const Node& n = m_tree->m_nodes[m_index];
    const char* at = m_tree->bytes(n.stringPlace) + n.offset;
    // Strings copied from a Qt document are UTF-16, and their length counts code units; for the
    // other places it counts UTF-8 bytes.
    if (n.stringPlace == JsonTree::InExtra16)
        return QString(reinterpret_cast<const QChar*>(at), qsizetype(n.length));
    return QString::fromUtf8(at, qsizetype(n.length));
}

QJsonValue JsonValue::toNumber() const {
    if (!m_tree)
        return QJsonValue(QJsonValue::Undefined);
    const Node& n = m_tree->m_nodes[m_index];
    // Handing over a qint64 keeps whole numbers past 2^53 exact, such as 9007199254740993, which a
    // double would round.
    if (n.kind == Kind::Integer)
        return QJsonValue(qint64(n.integer));
    if (n.kind == Kind::Double)
        return QJsonValue(n.real);
    return QJsonValue(QJsonValue::Undefined);
}

// Another kind gives a default object instead of an error, so the kind must be tested first where
// the difference matters.
JsonObject JsonValue::toObject() const {
    return isObject() ? JsonObject(m_tree, m_index) : JsonObject();
}
JsonArray JsonValue::toArray() const {
    return isArray() ? JsonArray(m_tree, m_index) : JsonArray();
}

// ---- objects and arrays ----

JsonObject::JsonObject(const JsonTree* tree, uint32_t index)
    : m_tree(tree), m_first(index + 1), m_end(tree->m_nodes[index].end), m_cursor(index + 1),
      m_keys(uint64_t(tree->m_nodes[index].integer)) {}

// The object's own node lies just before its first member and holds the member count in length.
int JsonObject::size() const {
    return m_tree ? int(m_tree->m_nodes[m_first - 1].length) : 0;
}

// The search starts at the member after the last hit and goes round once. With members a, b, c,
// finding a leaves the cursor on b, so asking for b next takes one comparison; keys asked in file
// order cost one step each. The cursor moves although the method is const, so one JsonObject must
// not be shared between threads without a lock.
JsonValue JsonObject::value(std::string_view key) const {
    // The loop below reads a node before it tests anything, so an empty object must leave here. A
    // clear key bit proves the key absent; a set bit may come from another key and only makes the
    // search worth doing.
    if (m_first == m_end || !(m_keys & keyBit(keyHash(key.data(), key.size()))))
        return {};
    const JsonTree::Nodes& nodes = m_tree->m_nodes;
    uint32_t i = m_cursor;
    do {
        const Node& n = nodes[i];
        // Past the last member the walk wraps to the first; end also steps over whatever is nested
        // in the member.
        const uint32_t next = n.end == m_end ? m_first : n.end;
        if (n.keyLength == key.size() &&
            std::memcmp(m_tree->bytes(n.keyPlace) + n.keyOffset, key.data(), key.size()) == 0) {
            m_cursor = next;
            return JsonValue(m_tree, i);
        }
        // On a miss the walk comes back to m_cursor, which is left where it was.
        i = next;
    } while (i != m_cursor);
    return {};
}

JsonArray::JsonArray(const JsonTree* tree, uint32_t index)
    : m_tree(tree), m_first(index + 1), m_end(tree->m_nodes[index].end),
      m_size(int(tree->m_nodes[index].length)) {}

// Steps over the whole element: from a nested array at node 4 whose end is 9, the next element is
// node 9.
JsonArray::Iterator& JsonArray::Iterator::operator++() {
    m_index = m_tree->m_nodes[m_index].end;
    return *this;
}

// ---- memory ----

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// Gives the next multiple of to, and n itself when it is one already: roundUp(5, 4) is (5 + 3) / 4
// * 4 = 8.
size_t roundUp(size_t n, size_t to) {
    return (n + to - 1) / to * to;
}

// Anonymous memory of bytes (a multiple of kHugePage) on a huge-page boundary, advised for huge
// pages; only what is touched takes memory. Null when the system has no room for the mapping.
void* mapHuge(size_t bytes) {
    // One huge page more than needed, so an aligned block of the full size fits wherever the
    // mapping starts. For 4 MiB mapped at 3 MiB, the span runs to 9 MiB, the block from 4 to 8,
    // and the two cuts below return 1 MiB at each end.
    const size_t span = bytes + kHugePage;
    void* raw =
        mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not null, so it is translated for the caller.
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = uintptr_t(raw);
    const uintptr_t aligned = roundUp(start, kHugePage);
    if (aligned > start)
        munmap(raw, aligned - start);
    if (const size_t tail = start + span - (aligned + bytes))
        munmap(reinterpret_cast<void*>(aligned + bytes), tail);
#ifdef MADV_HUGEPAGE
    madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE); // a hint; plain pages without
#endif
    return reinterpret_cast<void*>(aligned);
}

} // namespace

// The memory is returned as a whole and no Node destructor runs, so a Node must not own anything.
JsonTree::Nodes::~Nodes() {
    if (m_data)
        munmap(m_data, m_bytes);
}

// Grows only, and keeps the nodes already there. The block may change its address while growing,
// so code that adds nodes should hold indices and fetch references afresh.
void JsonTree::Nodes::reserve(size_t count) {
    if (count <= m_capacity)
        return;
    const size_t bytes = roundUp(count * sizeof(Node), kHugePage);
    void* p = nullptr;
    if (!m_data) {
        p = mapHuge(bytes);
    } else {
        // The kernel moves the mapping's pages with their contents, so the nodes need no copying
        // here.
        p = mremap(m_data, m_bytes, bytes, MREMAP_MAYMOVE);
        if (p == MAP_FAILED) {
            p = nullptr;
        } else {
#ifdef MADV_HUGEPAGE
            madvise(p, bytes, MADV_HUGEPAGE);
#endif
        }
    }
    // A failed growth leaves m_data and m_bytes as they were, so the destructor still releases the
    // old block after the throw.
    if (!p)
        throw std::bad_alloc();
    m_data = static_cast<Node*>(p);
    m_bytes = bytes;
    // Rounding up to whole huge pages usually leaves room for more nodes than were asked for.
    m_capacity = bytes / sizeof(Node);
}

// The view points into the tree's bytes and has no terminating zero; it lasts only as long as they
// stay unchanged.
std::string_view JsonTree::key(const Node& n) const {
    return std::string_view(bytes(n.keyPlace) + n.keyOffset, n.keyLength);
}

// ---- the parser ----

// Reads a text in one pass. Every construct it is not sure Qt reads the same way ends the pass
// with false, and the caller falls back on QJsonDocument.
class JsonParser {
public:
    JsonParser(JsonTree& tree)
        : m_tree(tree), m_base(tree.m_text.constData()), m_p(m_base), m_end(m_base + tree.m_text.size()) {}

    bool document() {
        // Room for the most nodes a text of this length can hold (every value takes at least two
        // bytes with its separator): only what is used is ever touched, and nothing is moved.
        m_tree.m_nodes.reserve(size_t(m_end - m_p) / 2 + 2);
        space();
        // The top level must be an object, and after it nothing but white space may follow.
        if (m_p == m_end || *m_p != '{' || !value(0))
            return false;
        space();
        return m_p == m_end;
    }

private:
    // Objects and arrays recurse through value(), so this bounds the stack used. The root has
    // depth 0; a container at depth 200 is still read, one at 201 is declined.
    static constexpr int kMaxDepth = 200;

    void space() {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    // Returns an index, which stays right as the array grows. The caller must still set end,
    // without which the walks over siblings would go astray.
    uint32_t add(Kind kind) {
        Node n{};
        n.kind = kind;
        m_tree.m_nodes.push_back(n);
        return uint32_t(m_tree.m_nodes.size() - 1);
    }

    // Adds the value at m_p, with its own node first and its descendants after it. On false, nodes
    // and extra bytes already added stay behind; that is harmless because Parse then drops the
    // whole tree.
    bool value(int depth) {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object(depth);
        case '[':
            return array(depth);
        case '"': {
            const uint32_t i = add(Kind::String);
            uint8_t place = 0;
            uint32_t offset = 0, length = 0;
            if (!string(false, place, offset, length))
                return false;
            Node& n = m_tree.m_nodes[i];
            n.stringPlace = place;
            n.offset = offset;
            n.length = length;
            n.end = i + 1;
            return true;
        }
        case 't':
            return literal("true", Kind::True);
        case 'f':
            return literal("false", Kind::False);
        case 'n':
            return literal("null", Kind::Null);
        default:
            return number();
        }
    }

    // What follows the word is not checked here: in truex the x is neither a comma nor a closing
    // bracket, so afterElement declines it.
    bool literal(std::string_view word, Kind kind) {
        if (size_t(m_end - m_p) < word.size() || std::memcmp(m_p, word.data(), word.size()) != 0)
            return false;
        m_p += word.size();
        const uint32_t i = add(kind);
        m_tree.m_nodes[i].end = i + 1;
        return true;
    }

    // JSON's number grammar, strictly (Qt also takes forms like "1." and ".5": declined here).
    bool number() {
        // Scans with a local pointer; m_p moves on once the grammar has been met.
        const char* start = m_p;
        const char* p = m_p;
        if (p != m_end && *p == '-')
            ++p;
        if (p == m_end || !isDigit(*p))
            return false;
        const char* digits = p;
        // A leading zero ends the whole part, so 012 stops at the 1, which afterElement then
        // declines.
        if (*p == '0') {
            ++p;
        } else {
            while (p != m_end && isDigit(*p))
                ++p;
        }
        bool whole = true;
        if (p != m_end && *p == '.') {
            whole = false;
            ++p;
            if (p == m_end || !isDigit(*p))
                return false;
            while (p != m_end && isDigit(*p))
                ++p;
        }
        if (p != m_end && (*p == 'e' || *p == 'E')) {
            whole = false;
            ++p;
            if (p != m_end && (*p == '+' || *p == '-'))
                ++p;
            if (p == m_end || !isDigit(*p))
                return false;
            while (p != m_end && isDigit(*p))
                ++p;
        }
        // Qt fails a text that ends in a number; a number must be followed by something.
        if (p == m_end)
            return false;
        const uint32_t i = add(Kind::Integer);
        Node& n = m_tree.m_nodes[i];
        n.end = i + 1;
        m_p = p;
        if (whole) { // exact when within 64 bits, as Qt keeps it; beyond, Qt's own rounding
            // The negative side reaches one further: 9223372036854775808 is allowed after a minus,
            // 9223372036854775807 without one.
            const bool negative = *start == '-';
            const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
            uint64_t v = 0;
            for (const char* d = digits; d != p; ++d) {
                const uint64_t digit = uint64_t(*d - '0');
                // Tested before multiplying, as v * 10 + digit could wrap. With v at
                // 922337203685477580 and the positive limit, a last digit 7 gives (limit - 7) / 10
                // = v and passes; 8 gives one less than v and is declined.
                if (v > (limit - digit) / 10)
                    return false;
                v = v * 10 + digit;
            }
            // Negated as unsigned, so the lowest 64-bit value is formed without signed overflow.
            n.integer = negative ? int64_t(0 - v) : int64_t(v);
            return true;
        }
        double d = 0;
        // from_chars does not depend on the locale, so the decimal point is read alike everywhere.
        // It must stop exactly where the scan above stopped.
        const auto [end, ec] = std::from_chars(start, p, d);
        // Out of range, below the normal doubles or zero from nonzero digits: declined.
        if (ec != std::errc() || end != p || !std::isfinite(d) || (d != 0 && !std::isnormal(d)))
            return false;
        // A zero result counts only if the digits before the exponent are all zero: 0.0e5 passes,
        // while a tiny number rounded to zero does not.
        if (d == 0) {
            for (const char* c = digits; c != p && *c != 'e' && *c != 'E'; ++c)
                if (*c >= '1' && *c <= '9')
                    return false;
        }
        // Qt holds a whole number within 64 bits as an integer (5.0, 1e2, -0.0 as 0).
        constexpr double kTwoTo63 = 9223372036854775808.0;
        // The upper bound is exclusive, because 2^63 itself does not fit int64_t, while -2^63
        // does.
        if (d == std::trunc(d) && d >= -kTwoTo63 && d < kTwoTo63) {
            n.integer = int64_t(d);
        } else {
            n.kind = Kind::Double;
            n.real = d;
        }
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

    // One UTF-8 character from a lead byte at or past 0x80, well formed and no noncharacter;
    // m_p past it, or false.
    bool utf8() {
        const auto* p = reinterpret_cast<const unsigned char*>(m_p);
        const auto* end = reinterpret_cast<const unsigned char*>(m_end);
        const unsigned char c = p[0];
        int more = 0;
        uint32_t cp = 0, least = 0;
        // The ranges leave out 0x80 to 0xC1, which are continuation bytes or leads of overlong
        // forms, and leads past 0xF4, which lie beyond Unicode. C3 A9 gives (3 << 6) | 0x29 =
        // 0xE9.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1, cp = c & 0x1F, least = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, cp = c & 0x0F, least = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, cp = c & 0x07, least = 0x10000;
        } else {
            return false;
        }
        // The lead and its continuation bytes must all lie before m_end; this keeps the loop below
        // from reading past the text.
        if (end - p <= more)
            return false;
        for (int k = 1; k <= more; ++k) {
            if (!isContinuation(p[k]))
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // A value under least was written in more bytes than it needs, as E0 80 80 would be. The
        // last mask catches the two final code points of each plane, such as 0xFFFF and 0x1FFFE.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (cp >= 0xFDD0 && cp <= 0xFDEF) ||
            (cp & 0xFFFE) == 0xFFFE)
            return false;
        m_p += more + 1;
        return true;
    }

    // Writes the shortest form, six bits to each continuation byte: 0x20AC becomes E2 82 AC.
    // Surrogates are not tested here; the caller has already combined or declined them.
    void appendUtf8(uint32_t cp) {
        std::string& out = m_tree.m_extra;
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    static int hexDigit(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // A string at m_p (its opening quote). Without escapes it stays in the text; with them it is
    // written out unescaped into the tree's extra bytes (keys never are: declined).
    bool string(bool isKey, uint8_t& place, uint32_t& offset, uint32_t& length) {
        ++m_p;
        const char* start = m_p;
        while (true) {
            if (m_p == m_end)
                return false;
            // Unsigned, since as a signed char a byte past 0x7F would be negative and fail the
            // control character test.
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                place = JsonTree::InText;
                // Offsets count from the start of the text and fit 32 bits because Parse refuses
                // longer texts.
                offset = uint32_t(start - m_base);
                length = uint32_t(m_p - start);
                ++m_p;
                return true;
            }
            if (c == '\\')
                break;
            if (c < 0x20)
                return false;
            if (c < 0x80)
                ++m_p;
            else if (!utf8())
                return false;
        }
        // object() reads keys back through m_base and marks them InText, so a key has to lie
        // unchanged in the text.
        if (isKey)
            return false;
        std::string& out = m_tree.m_extra;
        const size_t outStart = out.size();
        // Takes over what was scanned before the first backslash; the loop below continues from
        // the backslash itself.
        out.append(start, size_t(m_p - start));
        while (true) {
            if (m_p == m_end)
                return false;
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                break;
            }
            if (c < 0x20)
                return false;
            if (c >= 0x80) {
                const char* from = m_p;
                if (!utf8())
                    return false;
                out.append(from, size_t(m_p - from));
                continue;
            }
            if (c != '\\') {
                out += char(c);
                ++m_p;
                continue;
            }
            // A backslash as the last byte has no escape letter after it to read.
            if (m_end - m_p < 2)
                return false;
            const char e = m_p[1];
            m_p += 2;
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
                if (m_end - m_p < 4)
                    return false;
                uint32_t cp = 0;
                for (int k = 0; k < 4; ++k) {
                    const int h = hexDigit(m_p[k]);
                    if (h < 0)
                        return false;
                    cp = (cp << 4) | uint32_t(h);
                }
                m_p += 4;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // A pair of surrogates (our writer escapes every character past U+FFFF so)
                    // is its character; a surrogate alone is Qt's own way.
                    uint32_t low = 0;
                    // The second half needs six bytes, a backslash, u and four hex digits.
                    if (m_end - m_p < 6 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    for (int k = 2; k < 6; ++k) {
                        const int h = hexDigit(m_p[k]);
                        if (h < 0)
                            return false;
                        low = (low << 4) | uint32_t(h);
                    }
                    if (low < 0xDC00 || low > 0xDFFF)
                        return false;
                    m_p += 6;
                    // Each half carries ten bits. For D83D DE00: 0x3D << 10 is 0xF400, plus 0x200
                    // is 0xF600, plus 0x10000 gives 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                // The same rule as utf8() applies, so a character is treated alike whether it is
                // escaped or written directly.
                if ((cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE)
                    return false; // noncharacters: declined
                appendUtf8(cp);
                break;
            }
            default:
                return false; // Qt takes an unknown escape as its letter; declined
            }
        }
        // Offset and length are kept in 32 bits, so the extra bytes must not outgrow them.
        if (out.size() > UINT32_MAX)
            return false;
        place = JsonTree::InExtra;
        offset = uint32_t(outStart);
        length = uint32_t(out.size() - outStart);
        return true;
    }

    bool object(int depth) {
        if (depth > kMaxDepth)
            return false;
        // The object's node goes in before its members, which puts the first member at self + 1.
        const uint32_t self = add(Kind::Object);
        ++m_p;
        space();
        uint32_t members = 0;
        // m_keys works as a stack: entries from here on belong to this object, and a nested object
        // has removed its own by the time it returns.
        const size_t keysStart = m_keys.size();
        // A set of 256 bits, so the key list is searched only when a bit is met again. Hash 200
        // uses word (200 >> 6) & 3 = 3 and bit 200 & 63 = 8.
        uint64_t seen[4] = {0, 0, 0, 0};
        uint64_t keys = 0;
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
        } else {
            while (true) {
                if (m_p == m_end || *m_p != '"')
                    return false;
                uint8_t place = 0;
                uint32_t offset = 0, length = 0;
                // A node stores its key length in 16 bits, so longer keys are declined.
                if (!string(true, place, offset, length) || length > 0xFFFF)
                    return false;
                const char* key = m_base + offset;
                const uint32_t h = keyHash(key, length); // a key given twice: Qt keeps the last
                keys |= keyBit(h);
                uint64_t& bits = seen[(h >> 6) & 3];
                const uint64_t bit = uint64_t(1) << (h & 63);
                // The bit may belong to a different key, so hash, length and bytes decide whether
                // this is a real repeat.
                if (bits & bit) {
                    for (size_t k = keysStart; k < m_keys.size(); ++k)
                        if (m_keys[k].hash == h && m_keys[k].length == length &&
                            std::memcmp(m_base + m_keys[k].offset, key, length) == 0)
                            return false;
                }
                bits |= bit;
                m_keys.push_back({h, offset, length});
                space();
                if (m_p == m_end || *m_p != ':')
                    return false;
                ++m_p;
                space();
                // Noted before the value is read: the value's own node takes this index, and its
                // descendants follow.
                const uint32_t member = uint32_t(m_tree.m_nodes.size());
                if (!value(depth + 1))
                    return false;
                // Fetched after value(), which adds nodes. The key is stored on the value's node,
                // so a member takes no node of its own.
                Node& n = m_tree.m_nodes[member];
                n.keyPlace = JsonTree::InText;
                n.keyOffset = offset;
                n.keyLength = uint16_t(length);
                ++members;
                // After a comma the loop insists on another quote, so {"a":1,} is declined.
                const Next next = afterElement('}');
                if (next == Next::Bad)
                    return false;
                if (next == Next::Closed)
                    break;
            }
        }
        m_keys.resize(keysStart);
        Node& n = m_tree.m_nodes[self];
        n.length = members;
        n.end = uint32_t(m_tree.m_nodes.size());
        // An object's integer field carries its key bits, from which the JsonObject constructor
        // takes the filter for look-ups.
        n.integer = int64_t(keys);
        return true;
    }

    // After a member or an element: a comma (and the space after it) or the closing bracket.
    enum class Next { More, Closed, Bad };
    Next afterElement(char close) {
        space();
        if (m_p == m_end)
            return Next::Bad;
        if (*m_p == ',') {
            ++m_p;
            space();
            return Next::More;
        }
        if (*m_p != close)
            return Next::Bad;
        ++m_p;
        return Next::Closed;
    }

    bool array(int depth) {
        if (depth > kMaxDepth)
            return false;
        const uint32_t self = add(Kind::Array);
        ++m_p;
        space();
        uint32_t count = 0;
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
        } else {
            while (true) {
                // An empty place, as after the comma in [1,], reaches number() and is declined
                // there.
                if (!value(depth + 1))
                    return false;
                ++count;
                const Next next = afterElement(']');
                if (next == Next::Bad)
                    return false;
                if (next == Next::Closed)
                    break;
            }
        }
        Node& n = m_tree.m_nodes[self];
        n.length = count;
        n.end = uint32_t(m_tree.m_nodes.size());
        return true;
    }

    struct Key {
        uint32_t hash, offset, length;
    };
    JsonTree& m_tree;
    const char* m_base;
    const char* m_p;
    const char* m_end;
    std::vector<Key> m_keys; // the keys of the objects being read, innermost last
};

std::shared_ptr<const JsonTree> JsonTree::Parse(const QByteArray& utf8) {
    if (utf8.size() >= qsizetype(UINT32_MAX))
        return nullptr;
    auto tree = std::make_shared<JsonTree>();
    // The text must be in the tree before the parser is made, because the parser takes its
    // pointers from it. It stays there afterwards, since strings and keys refer to it by offset.
    tree->m_text = utf8;
    JsonParser parser(*tree);
    if (!parser.document())
        return nullptr;
    return tree;
}

// ---- a document Qt parsed ----

class DocumentCopy {
public:
    explicit DocumentCopy(JsonTree& tree) : m_tree(tree) {}

    void value(const QJsonValue& v) {
        // The index is kept in place of a reference, because the recursive calls below add nodes.
        const uint32_t i = uint32_t(m_tree.m_nodes.size());
        m_tree.m_nodes.push_back(Node{});
        switch (v.type()) {
        case QJsonValue::Bool:
            m_tree.m_nodes[i].kind = v.toBool() ? Kind::True : Kind::False;
            break;
        case QJsonValue::Double:
            if (const QVariant exact = v.toVariant(); exact.typeId() == QMetaType::LongLong) {
                m_tree.m_nodes[i].kind = Kind::Integer;
                m_tree.m_nodes[i].integer = exact.toLongLong();
            } else {
                m_tree.m_nodes[i].kind = Kind::Double;
                m_tree.m_nodes[i].real = v.toDouble();
            }
            break;
        case QJsonValue::String: {
            const QString s = v.toString();
            std::string& extra = m_tree.m_extra;
            // UTF-8 keys share these bytes and may leave an odd size: after a key of 3 bytes, one
            // zero is added and the string starts at offset 4.
            if (extra.size() % 2)
                extra += '\0'; // UTF-16 code units at even offsets
            Node& n = m_tree.m_nodes[i];
            n.kind = Kind::String;
            n.stringPlace = JsonTree::InExtra16;
            n.offset = uint32_t(extra.size());
            n.length = uint32_t(s.size());
            extra.append(reinterpret_cast<const char*>(s.utf16()), size_t(s.size()) * 2);
            break;
        }
        case QJsonValue::Array: {
            const QJsonArray a = v.toArray();
            m_tree.m_nodes[i].kind = Kind::Array;
            m_tree.m_nodes[i].length = uint32_t(a.size());
            for (const QJsonValue& e : a)
                value(e);
            break;
        }
        case QJsonValue::Object: {
            const QJsonObject o = v.toObject();
            m_tree.m_nodes[i].kind = Kind::Object;
            m_tree.m_nodes[i].length = uint32_t(o.size());
            uint64_t keys = 0;
            for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
                // Cut to what the 16-bit key length can hold.
                const QByteArray key = it.key().toUtf8().left(0xFFFF);
                // Hashed from the UTF-8 bytes, as in the parser, so a look-up works the same on
                // either kind of tree.
                keys |= keyBit(keyHash(key.constData(), size_t(key.size())));
                const uint32_t offset = uint32_t(m_tree.m_extra.size());
                m_tree.m_extra.append(key.constData(), size_t(key.size()));
                const uint32_t member = uint32_t(m_tree.m_nodes.size());
                value(it.value());
                Node& n = m_tree.m_nodes[member];
                n.keyPlace = JsonTree::InExtra;
                n.keyOffset = offset;
                n.keyLength = uint16_t(key.size());
            }
            m_tree.m_nodes[i].integer = int64_t(keys);
            break;
        }
        // Null ends here, and so does an undefined value.
        default:
            m_tree.m_nodes[i].kind = Kind::Null;
            break;
        }
        // Set after the children have been added, so it covers all of them; for a plain value it
        // is i + 1.
        m_tree.m_nodes[i].end = uint32_t(m_tree.m_nodes.size());
    }

private:
    JsonTree& m_tree;
};

std::shared_ptr<const JsonTree> JsonTree::FromDocument(const QJsonDocument& doc) {
    auto tree = std::make_shared<JsonTree>();
    // A document whose top level is not an object becomes an empty object, so the root is always
    // an object here too.
    DocumentCopy(*tree).value(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(QJsonObject()));
    return tree;
}

// Compares content and not storage, so a parsed tree can be held against one copied from Qt. The
// order of elements matters in arrays, but the order of members in objects does not. An Integer
// and a Double differ even where their values are close.
bool JsonTree::Same(const JsonValue& a, const JsonValue& b) {
    if (a.isUndefined() || b.isUndefined())
        return a.isUndefined() && b.isUndefined();
    const Node& x = a.m_tree->m_nodes[a.m_index];
    const Node& y = b.m_tree->m_nodes[b.m_index];
    if (x.kind != y.kind)
        return false;
    switch (x.kind) {
    case Kind::Integer:
        return x.integer == y.integer;
    case Kind::Double:
        // 0.0 and -0.0 compare equal, so the sign is checked as well.
        return x.real == y.real && std::signbit(x.real) == std::signbit(y.real);
    case Kind::String:
        return a.toString() == b.toString();
    case Kind::Array: {
        if (x.length != y.length)
            return false;
        // The lengths are equal, so j does not run past the end of b while a is walked.
        auto j = b.toArray().begin();
        for (const JsonValue& e : a.toArray()) {
            if (!Same(e, *j))
                return false;
            ++j;
        }
        return true;
    }
    case Kind::Object: {
        // With equal counts and each key given once, finding each member of a in b is enough; b
        // cannot hold another.
        if (x.length != y.length)
            return false;
        // One object serves all look-ups, so its cursor carries over, and members in the same
        // order are found at the first try.
        const JsonObject other = b.toObject();
        // Walks the members by end. A key missing in b gives an undefined value, which Same
        // reports as different.
        for (uint32_t i = a.m_index + 1; i != x.end; i = a.m_tree->m_nodes[i].end)
            if (!Same(JsonValue(a.m_tree, i), other.value(a.m_tree->key(a.m_tree->m_nodes[i]))))
                return false;
        return true;
    }
    // True, False and Null carry nothing beyond their kind, which was compared above.
    default:
        return true;
    }
}

} // namespace pj
