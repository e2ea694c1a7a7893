/*
 * Turns an animation's JSON text into key frames sorted by time and works out the values at a
 * given progress. Loading by path answers from a cache while the file's modification time is
 * unchanged; otherwise the text is read, parsed by the reader class and stored again. Configs are
 * handed out as shared pointers to constant data, so a caller can go on using one after the cache
 * has replaced it.
 */
#include "videoengine/model/MediaAnimationConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <sys/stat.h>

namespace ve {
namespace {

// A small reader of the JSON these configs use: objects, arrays, numbers, strings, true, false,
// null. Values other than numbers and strings are skipped.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : m_text(text) {}

    // Members other than "keys" are skipped, and text left after the closing brace makes the whole
    // config invalid.
    bool readAnimation(AnimationConfig& config) {
        bool ok = object([&](const std::string& key) {
            if (key != "keys")
                return skipValue();
            return array([&] {
                AnimationKey k;
                const bool good = object([&](const std::string& name) { return keyField(k, name); });
                // Added even when its fields failed to parse; the false result makes
                // parseAnimationConfig drop the whole config.
                config.keys.push_back(k);
                return good;
            });
        });
        space();
        return ok && m_pos == m_text.size();
    }

private:
    // An unknown field is skipped, but a known one with a value of the wrong type fails the parse.
    // An unknown ease word means linear.
    bool keyField(AnimationKey& k, const std::string& name) {
        if (name == "ease") {
            std::string value;
            if (!string(value))
                return false;
            k.ease = value == "easeIn" ? 1 : value == "easeOut" ? 2 : value == "easeInOut" ? 3 : 0;
            return true;
        }
        double* target = name == "t"       ? &k.t
                         : name == "x"     ? &k.x
                         : name == "y"     ? &k.y
                         : name == "scale" ? &k.scale
                         : name == "angle" ? &k.angle
                         : name == "alpha" ? &k.alpha
                                           : nullptr;
        if (!target)
            return skipValue();
        return number(*target);
    }
    void space() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }
    // Moves on only when the character matches, so callers can also use it to test for an optional
    // token.
    bool take(char c) {
        space();
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // The callback must consume exactly the member's value, so that the next token is a comma or
    // the closing brace. After a comma another key is required, so a trailing comma fails.
    template <class F> bool object(F field) {
        if (!take('{'))
            return false;
        if (take('}'))
            return true;
        do {
            std::string key;
            if (!string(key) || !take(':') || !field(key))
                return false;
        } while (take(','));
        return take('}');
    }
    template <class F> bool array(F element) {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            if (!element())
                return false;
        } while (take(','));
        return take(']');
    }
    bool string(std::string& out) {
        if (!take('"'))
            return false;
        while (m_pos < m_text.size() && m_text[m_pos] != '"') {
            // An escaped quote is taken as text and does not end the string.
            if (m_text[m_pos] == '\\' && m_pos + 1 < m_text.size())
                ++m_pos;
            out += m_text[m_pos++];
        }
        // The loop also stops at the end of the text; an unclosed string fails here.
        return take('"');
    }
    bool number(double& out) {
        space();
        const char* begin = m_text.c_str() + m_pos;
        char* end = nullptr;
        out = std::strtod(begin, &end);
        // strtod accepts "inf" and "nan" and turns 1e999 into infinity; these are refused, so no
        // such value reaches the drawing values.
        if (end == begin || !std::isfinite(out))
            return false;
        m_pos += static_cast<size_t>(end - begin);
        return true;
    }
    // Reads a value of whatever type and drops it; nested objects and arrays come back here for
    // their own contents.
    bool skipValue() {
        space();
        if (m_pos >= m_text.size())
            return false;
        const char c = m_text[m_pos];
        if (c == '{')
            return object([&](const std::string&) { return skipValue(); });
        if (c == '[')
            return array([&] { return skipValue(); });
        if (c == '"') {
            std::string ignored;
            return string(ignored);
        }
        for (const char* word : {"true", "false", "null"}) {
            if (m_text.compare(m_pos, std::strlen(word), word) == 0) {
                m_pos += std::strlen(word);
                return true;
            }
        }
        double ignored = 0;
        return number(ignored);
    }

    // Only a reference, so the text must outlive the reader.
    const std::string& m_text;
    size_t m_pos = 0;
};

// Maps 0 … 1 onto 0 … 1. At f = 0.5 the kinds 1, 2 and 3 give 0.125, 0.875 and 0.5; the two halves
// of kind 3 meet there.
double ease(int kind, double f) {
    switch (kind) {
    case 1:
        return f * f * f;
    case 2:
        return 1 - std::pow(1 - f, 3);
    case 3:
        return f < 0.5 ? 4 * f * f * f : 1 - std::pow(-2 * f + 2, 3) / 2;
    default:
        return f;
    }
}

struct CachedConfig {
    timespec modified{};
    std::shared_ptr<const AnimationConfig> config;
};
// Guards the map below and is held while a file is read, so two threads do not load the same
// config twice.
std::mutex g_mutex;
std::map<std::string, CachedConfig> g_configs;

} // namespace

AnimationKey AnimationConfig::at(double p) const {
    if (keys.empty())
        return AnimationKey();
    p = std::clamp(p, 0.0, 1.0);
    if (p <= keys.front().t)
        return keys.front();
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const AnimationKey& a = keys[i];
        const AnimationKey& b = keys[i + 1];
        // The keys are sorted, so the first segment whose end is not before p is the one that
        // holds it.
        if (p > b.t)
            continue;
        // Keys at 0 (scale 1, easeIn) and 1 (scale 2) give f = 0.125 at p = 0.5, so a scale of
        // 1.125. Segments without length take the second key and avoid a division by zero.
        const double f = b.t > a.t ? ease(a.ease, (p - a.t) / (b.t - a.t)) : 1.0;
        AnimationKey out;
        out.t = p;
        out.x = a.x + (b.x - a.x) * f;
        out.y = a.y + (b.y - a.y) * f;
        out.scale = a.scale + (b.scale - a.scale) * f;
        out.angle = a.angle + (b.angle - a.angle) * f;
        out.alpha = a.alpha + (b.alpha - a.alpha) * f;
        return out;
    }
    // Reached when p lies after the last key, such as 0.9 with the last key at 0.8; its values
    // hold.
    return keys.back();
}

std::shared_ptr<const AnimationConfig> parseAnimationConfig(const std::string& text) {
    auto config = std::make_shared<AnimationConfig>();
    JsonReader reader(text);
    if (!reader.readAnimation(*config) || config->keys.empty())
        return nullptr;
    // A stable sort keeps keys with the same t in the order of the file.
    std::stable_sort(config->keys.begin(), config->keys.end(),
                     [](const AnimationKey& a, const AnimationKey& b) { return a.t < b.t; });
    return config;
}

std::shared_ptr<const AnimationConfig> loadAnimationConfig(const std::string& path) {
    // stat() on the name as it is: asked for every frame, so no path object (an allocation) here.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return nullptr;
    const timespec modified = info.st_mtim;
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_configs.find(path);
    // The nanoseconds count too, so a file rewritten within the same second can be noticed.
    if (it != g_configs.end() && it->second.modified.tv_sec == modified.tv_sec &&
        it->second.modified.tv_nsec == modified.tv_nsec)
        return it->second.config;
    std::error_code ec;
    const auto file = std::filesystem::u8path(path);
    std::ifstream in(file, std::ios::binary);
    // Files over 1 MiB are refused; a failed size query returns the largest value and so is
    // refused as well.
    if (!in || std::filesystem::file_size(file, ec) > (1 << 20))
        return nullptr;
    std::stringstream text;
    text << in.rdbuf();
    std::shared_ptr<const AnimationConfig> config = parseAnimationConfig(text.str());
    // An invalid config is stored as null too, so it is not parsed again for every frame. The time
    // was taken before reading, so a later change leads to a new read.
    g_configs[path] = {modified, config};
    return config;
}

} // namespace ve
