#pragma once
// A project's JSON text held as one flat array of values, for the reader's single pass over it.
//
// QJsonDocument builds a container with its own allocations for each of a project's tens of
// thousands of objects, and every look-up of a key compares it with the object's keys as
// QStrings; at 20,000 items that was about half of opening the project. Here the whole text
// becomes one array of 24-byte nodes (a container's members follow it; each node knows where its
// value ends), strings stay where they are in the text unless they hold escapes, and an object's
// look-up starts after the member found last (the reader asks for the keys in about the order the
// writer wrote them).
//
// The values are exactly those QJsonDocument gives: Parse declines every text whose reading it is
// not certain matches Qt's (any syntax error, a key given twice, escaped surrogates, control
// characters, numbers Qt reads in its own way), and the caller then parses with QJsonDocument and
// takes its tree through FromDocument, with Qt's verdict, its error and its offset.
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pj {

class JsonTree;
class JsonObject;
class JsonArray;

// One value of a tree; a default one is undefined (a key the object does not hold).
class JsonValue {
public:
    JsonValue() = default;
    bool isUndefined() const { return m_tree == nullptr; }
    bool isObject() const;
    bool isArray() const;
    bool isBool() const;
    bool isString() const;
    bool isNumber() const;
    bool isNull() const;
    bool toBool() const;
    QString toString() const; // empty unless a string
    // The number as QJsonDocument holds it (an integer when the text's value is a whole number
    // within 64 bits); an undefined QJsonValue when this is no number.
    QJsonValue toNumber() const;
    JsonObject toObject() const; // an empty object unless an object
    JsonArray toArray() const;   // an empty array unless an array

private:
    friend class JsonTree;
    friend class JsonObject;
    friend class JsonArray;
    JsonValue(const JsonTree* tree, uint32_t index) : m_tree(tree), m_index(index) {}
    const JsonTree* m_tree = nullptr;
    uint32_t m_index = 0;
};

// An object's members by key. A copy shares nothing but the tree; each copy remembers where its
// last look-up ended and starts the next one there.
class JsonObject {
public:
    JsonObject() = default;
    JsonValue value(std::string_view key) const;
    bool contains(std::string_view key) const { return !value(key).isUndefined(); }
    int size() const;

private:
    friend class JsonValue;
    JsonObject(const JsonTree* tree, uint32_t index);
    const JsonTree* m_tree = nullptr;
    uint32_t m_first = 0, m_end = 0;
    mutable uint32_t m_cursor = 0;
    uint64_t m_keys = 0; // a bit for each key's hash: a key whose bit is clear is not here
};

class JsonArray {
public:
    class Iterator {
    public:
        JsonValue operator*() const { return JsonValue(m_tree, m_index); }
        Iterator& operator++();
        bool operator!=(const Iterator& o) const { return m_index != o.m_index; }

    private:
        friend class JsonArray;
        Iterator(const JsonTree* tree, uint32_t index) : m_tree(tree), m_index(index) {}
        const JsonTree* m_tree;
        uint32_t m_index;
    };
    JsonArray() = default;
    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    Iterator begin() const { return Iterator(m_tree, m_first); }
    Iterator end() const { return Iterator(m_tree, m_end); }

private:
    friend class JsonValue;
    JsonArray(const JsonTree* tree, uint32_t index);
    const JsonTree* m_tree = nullptr;
    uint32_t m_first = 0, m_end = 0;
    int m_size = 0;
};

class JsonTree {
public:
    // The tree of a UTF-8 text whose root is an object; null when the text is declined (see above:
    // not only broken texts are). The tree keeps the bytes (shared, not copied).
    static std::shared_ptr<const JsonTree> Parse(const QByteArray& utf8);
    // The tree of a document Qt parsed (an object; an empty object otherwise).
    static std::shared_ptr<const JsonTree> FromDocument(const QJsonDocument& doc);

    JsonObject root() const { return JsonValue(this, 0).toObject(); }
    // Whether two trees hold the same values (object members compared by key, whatever their order).
    static bool Same(const JsonValue& a, const JsonValue& b);
    JsonValue rootValue() const { return JsonValue(this, 0); }

    enum class Kind : uint8_t { Null, False, True, Integer, Double, String, Array, Object };
    // Where a string's or a key's bytes are.
    enum Place : uint8_t {
        InText = 0,   // UTF-8 in the parsed text
        InExtra = 1,  // UTF-8 in extra (unescaped, or a key taken from a document)
        InExtra16 = 2 // UTF-16 in extra (a string taken from a document, kept as Qt held it)
    };
    struct Node { // 24 bytes
        Kind kind;
        uint8_t keyPlace : 2;    // an object member's key
        uint8_t stringPlace : 2; // a string's bytes
        uint16_t keyLength;      // keys past 65,535 bytes are declined; a document's are cut there
        uint32_t keyOffset;
        uint32_t end;    // the index just past this value and everything inside it
        uint32_t length; // a string's bytes (UTF-16: code units); a container's members
        union {
            int64_t integer; // also an object's bit for each of its keys' hashes
            double real;
            uint32_t offset; // a string's
        };
    };

private:
    friend class JsonValue;
    friend class JsonObject;
    friend class JsonArray;
    friend class JsonParser;
    friend class DocumentCopy;
    // The nodes in memory of their own: mapped, not allocated, so that growing never copies them,
    // and in huge pages where the system gives them (a large project's nodes are tens of MB, and
    // faulting them in a 4 KB page at a time was much of the parse).
    class Nodes {
    public:
        Nodes() = default;
        Nodes(const Nodes&) = delete;
        Nodes& operator=(const Nodes&) = delete;
        ~Nodes();
        void reserve(size_t count);
        void push_back(const Node& n) {
            if (m_size == m_capacity)
                reserve(m_capacity ? m_capacity * 2 : 1024);
            m_data[m_size++] = n;
        }
        size_t size() const { return m_size; }
        Node& operator[](size_t i) { return m_data[i]; }
        const Node& operator[](size_t i) const { return m_data[i]; }

    private:
        Node* m_data = nullptr;
        size_t m_size = 0, m_capacity = 0, m_bytes = 0;
    };

    std::string_view key(const Node& n) const;
    const char* bytes(uint8_t place) const { return place == InText ? m_text.constData() : m_extra.data(); }
    QByteArray m_text;
    std::string m_extra;
    Nodes m_nodes;
};

} // namespace pj
