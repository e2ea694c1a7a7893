// A small JSON reader for the material configs (config.json of effects and transitions): a value
// tree of null, booleans, numbers, strings, arrays and objects. Objects keep their keys in order.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ve {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<JsonValue> items;                           // arrays
    std::vector<std::pair<std::string, JsonValue>> members; // objects, in file order

    bool isNumber() const { return type == Type::Number; }
    bool isString() const { return type == Type::String; }
    bool isArray() const { return type == Type::Array; }
    bool isObject() const { return type == Type::Object; }
    // The member of that name, null when missing or not an object.
    const JsonValue* find(const std::string& key) const;
    // A member's text or number, or the fallback.
    std::string stringOr(const std::string& key, const std::string& fallback) const;
    double numberOr(const std::string& key, double fallback) const;
};

// Parses a whole text; false (and value untouched) when it is not one valid JSON value. Nesting
// deeper than 64 levels is refused.
bool parseJson(const std::string& text, JsonValue& value);
// Reads a whole file of at most maxBytes; false when it cannot be read or is larger.
bool readSmallFile(const std::string& path, size_t maxBytes, std::string& text);

} // namespace ve
