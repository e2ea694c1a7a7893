/*
 * Turns material files into the pass lists and parameters that the renderer works from. The two
 * load functions go through a cache by path, read the text and choose by file extension: a bare
 * shader becomes a single pass, a picture becomes a grey transition, and anything else is parsed
 * as a JSON config. Parsing is all or nothing, so one bad pass, name or parameter yields null for
 * the whole material. During playback ParamTrack::at turns the stored keys into the value for a
 * moment.
 */
#include "videoengine/render/MaterialConfig.h"

#include "videoengine/common/EngineLog.h"
#include "videoengine/common/MiniJson.h"
#include "videoengine/render/ShaderSource.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include <sys/stat.h>

namespace ve {
namespace {

// 256 × 1024 = 262144 bytes, the limit given to readSmallFile for configs and shader texts alike.
constexpr size_t kMaxShaderBytes = 256 * 1024;

// Filters that only look at the frame they are given. Anything that opens files, runs commands,
// takes a second input or changes the frame's size is left out.
const char* const kAllowedFilters[] = {"eq",
                                       "hue",
                                       "colorchannelmixer",
                                       "colorbalance",
                                       "colorlevels",
                                       "colortemperature",
                                       "curves",
                                       "lutrgb",
                                       "lutyuv",
                                       "negate",
                                       "boxblur",
                                       "gblur",
                                       "avgblur",
                                       "unsharp",
                                       "noise",
                                       "vignette",
                                       "edgedetect",
                                       "hflip",
                                       "vflip",
                                       "chromashift",
                                       "rgbashift",
                                       "huesaturation",
                                       "monochrome",
                                       "exposure",
                                       "vibrance",
                                       "tmix",
                                       "deflicker",
                                       "sobel",
                                       "convolution",
                                       "median",
                                       "colorize",
                                       "selectivecolor",
                                       "pixelize",
                                       "swaprect",
                                       "lagfun",
                                       "grayworld"};

// Keeps the final slash so that a name can be appended directly: "/a/b/c.json" gives "/a/b/". A
// path without a slash gives an empty folder, which leaves names relative to the working
// directory.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Ignores case, so "LOOK.FRAG" ends with ".frag".
bool endsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    // Needed before the comparison, which walks back over the tail's whole length and would run
    // past the start of a shorter text.
    if (text.size() < t.size())
        return false;
    return std::equal(t.rbegin(), t.rend(), text.rbegin(), [](char a, char b) {
        // tolower is undefined for negative values, which a plain char holds for bytes above 127
        // where char is signed.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool readText(const std::string& path, std::string& text) {
    return readSmallFile(path, kMaxShaderBytes, text);
}

// A file named in a config: relative to the config's folder; no way out of it.
bool resolveName(const std::string& folder, const std::string& name, std::string& path) {
    // An empty name is what callers pass for a missing key, so a required entry that is absent
    // fails here. Two dots are refused anywhere, even in "a..b.png", while a subfolder such as
    // "img/a.png" is accepted. Whether the file exists is not checked.
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos ||
        name.find('\\') != std::string::npos)
        return false;
    path = folder + name;
    return true;
}

// Accepts a number or an array of 2 to 4 numbers and records the count in the track; components
// not given stay 0. An array of one number is refused. After false the outputs may be half filled,
// so callers drop them.
bool readValue(const JsonValue& v, ParamTrack& track, std::array<float, 4>& values) {
    values = {0, 0, 0, 0};
    if (v.isNumber()) {
        track.components = 1;
        values[0] = static_cast<float>(v.number);
        return true;
    }
    if (v.isArray() && v.items.size() >= 2 && v.items.size() <= 4) {
        track.components = static_cast<int>(v.items.size());
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (!v.items[i].isNumber())
                return false;
            values[i] = static_cast<float>(v.items[i].number);
        }
        return true;
    }
    return false;
}

// "params": { "name": 0.5, "tint": [1, 0.9, 0.8], "amount": { "keys": [[0, 0.0], [1, 1.0]] } }
bool readParams(const JsonValue* params, std::vector<ParamTrack>& out) {
    // Parameters are optional: a missing object is a success with no tracks, while one of the
    // wrong type fails the material.
    if (!params)
        return true;
    if (!params->isObject())
        return false;
    for (const auto& [name, v] : params->members) {
        ParamTrack track;
        track.name = name;
        std::array<float, 4> values{};
        if (const JsonValue* keys = v.find("keys")) {
            if (!keys->isArray() || keys->items.empty())
                return false;
            for (const JsonValue& key : keys->items) {
                // A key is a position followed by its value, hence 2 to 5 items.
                if (!key.isArray() || key.items.size() < 2 || key.items.size() > 5 ||
                    !key.items[0].isNumber())
                    return false;
                JsonValue rest;
                // Two items can be [0, 0.5] or [0, [1, 0.9]], so the second is passed on as it is.
                // Longer keys are the flat form: [0.5, 1, 0.9, 0.8] becomes the value [1, 0.9,
                // 0.8] at 0.5.
                if (key.items.size() == 2) {
                    rest = key.items[1];
                } else {
                    rest.type = JsonValue::Type::Array;
                    rest.items.assign(key.items.begin() + 1, key.items.end());
                }
                if (!readValue(rest, track, values))
                    return false;
                track.keys.emplace_back(key.items[0].number, values);
            }
            // ParamTrack::at relies on ascending positions. Stability keeps keys at the same
            // position in config order, which is how a config writes a jump: with 0 and then 1
            // both at 0.5, the value is 0 at 0.5 and 1 just after it.
            std::stable_sort(track.keys.begin(), track.keys.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
        } else {
            if (!readValue(v, track, values))
                return false;
            // A constant is a track with one key, which ParamTrack::at returns for any progress.
            track.keys.emplace_back(0.0, values);
        }
        out.push_back(std::move(track));
    }
    return true;
}

// Shared by filter passes and shader transitions. The shader's text is read now, but textures are
// stored as paths, so a missing picture does not show up here.
bool readShaderPass(const JsonValue& spec, const std::string& folder, MaterialPass& pass) {
    std::string file;
    if (!resolveName(folder, spec.stringOr("shader", ""), file) || !readText(file, pass.fragment))
        return false;
    pass.kind = MaterialPass::Kind::Shader;
    if (!readParams(spec.find("params"), pass.params))
        return false;
    if (const JsonValue* textures = spec.find("textures")) {
        if (!textures->isObject())
            return false;
        for (const auto& [name, v] : textures->members) {
            std::string picture;
            if (!v.isString() || !resolveName(folder, v.text, picture))
                return false;
            pass.textures.emplace_back(name, picture);
        }
    }
    return true;
}

bool readPass(const JsonValue& spec, const std::string& folder, MaterialPass& pass) {
    if (!spec.isObject())
        return false;
    // The presence of "avfilter" decides the kind of pass: a refused chain fails the pass and does
    // not fall back to a "shader" entry beside it.
    if (const JsonValue* chain = spec.find("avfilter")) {
        if (!chain->isString() || !isAllowedFilterChain(chain->text)) {
            log(LogLevel::Warning, "material: filter chain refused: %s",
                chain->isString() ? chain->text.c_str() : "");
            return false;
        }
        pass.kind = MaterialPass::Kind::AvFilter;
        pass.avfilter = chain->text;
        return true;
    }
    return readShaderPass(spec, folder, pass);
}

// Sets the fragment alone; the kind, parameters and textures keep the defaults of MaterialPass.
MaterialPass shaderFilePass(std::string fragment) {
    MaterialPass pass;
    pass.fragment = std::move(fragment);
    return pass;
}

// Files read once and kept by path, read again when their size or time changes.
template <typename T> class FileCache {
public:
    // Returns the cached value, or null for an empty path, for something other than a regular
    // file, or when load fails. A caller's shared pointer stays valid after a reload, which
    // replaces the entry without touching the old object.
    template <typename Load> std::shared_ptr<const T> get(const std::string& path, Load load) {
        struct stat st {};
        if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return nullptr;
        // One lock for every path, held while loading too, so two threads asking for the same new
        // file read it once. For the same reason load must not call back into this cache.
        std::lock_guard<std::mutex> guard(m_lock);
        Entry& e = m_entries[path];
        // Nanoseconds are compared as well, so an edit within the same second that keeps the size
        // is still noticed where the file system records them.
        if (e.loaded && e.mtime == st.st_mtim.tv_sec && e.mtimeNs == st.st_mtim.tv_nsec &&
            e.size == st.st_size)
            return e.value;
        e.value = load(path);
        // Set for a failed load too: the null is kept, and the file is neither read nor reported
        // again until its time or size changes. The stamp was taken before loading, so a file
        // altered in between differs at the next call.
        e.loaded = true;
        e.mtime = st.st_mtim.tv_sec;
        e.mtimeNs = st.st_mtim.tv_nsec;
        e.size = st.st_size;
        if (!e.value)
            log(LogLevel::Warning, "material: cannot read %s", path.c_str());
        return e.value;
    }

private:
    struct Entry {
        bool loaded = false;
        long mtime = 0, mtimeNs = 0;
        long long size = 0;
        std::shared_ptr<const T> value;
    };
    std::mutex m_lock;
    std::map<std::string, Entry> m_entries;
};

} // namespace

// Linear between neighbouring keys and constant outside them. With 0.2 at 0 and 0.6 at 0.5,
// progress 0.25 gives f = 0.5 and the value 0.4; progress 0.9 gives 0.6.
std::array<float, 4> ParamTrack::at(double progress) const {
    if (keys.empty())
        return {0, 0, 0, 0};
    if (progress <= keys.front().first)
        return keys.front().second;
    for (size_t i = 1; i < keys.size(); ++i) {
        // Stops at the first key at or after progress, so the previous key lies before it and the
        // pair encloses progress.
        if (progress > keys[i].first)
            continue;
        const auto& [p0, a] = keys[i - 1];
        const auto& [p1, b] = keys[i];
        const double f = p1 > p0 ? (progress - p0) / (p1 - p0) : 1.0;
        std::array<float, 4> v{};
        for (int c = 0; c < 4; ++c)
            v[c] = static_cast<float>(a[c] + (b[c] - a[c]) * f);
        return v;
    }
    return keys.back().second;
}

// Decides whether a config's chain may be used, by name and by form; option values are not
// checked. For "eq=contrast=1.2, hue=s=0" the pieces yield the names "eq" and "hue", both on the
// list.
bool isAllowedFilterChain(const std::string& chain) {
    if (chain.empty() || chain.size() > 1024)
        return false;
    // One linear chain: no labels, no second chain, no option that names a file.
    if (chain.find_first_of("[];'\"\\") != std::string::npos)
        return false;
    std::string lower(chain);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Searched in a lower-case copy over the whole chain, options included. The names below come
    // from the original text, so "EQ" does not match the list.
    if (lower.find("file") != std::string::npos)
        return false;
    std::istringstream filters(chain);
    std::string filter;
    // Splitting at every comma is enough because quotes and backslashes, which could hide a comma
    // inside an option, were refused above.
    while (std::getline(filters, filter, ',')) {
        const size_t from = filter.find_first_not_of(" \t");
        if (from == std::string::npos)
            return false;
        // The name ends at its options, at an instance label as in "eq@a=…", or at a blank.
        const size_t to = filter.find_first_of("=@ \t", from);
        const std::string name = filter.substr(from, to == std::string::npos ? std::string::npos : to - from);
        if (std::find(std::begin(kAllowedFilters), std::end(kAllowedFilters), name) ==
            std::end(kAllowedFilters))
            return false;
    }
    return true;
}

std::shared_ptr<const FilterMaterial> parseFilterConfig(const std::string& text, const std::string& folder) {
    JsonValue root;
    if (!parseJson(text, root) || !root.isObject())
        return nullptr;
    auto material = std::make_shared<FilterMaterial>();
    // A missing or negative period becomes 0.
    material->period = std::max(0.0, root.numberOr("period", 0));
    // Two layouts are accepted: a list under "passes", kept in its order, or a root object that is
    // itself the single pass. An empty list is refused.
    if (const JsonValue* passes = root.find("passes")) {
        if (!passes->isArray() || passes->items.empty())
            return nullptr;
        for (const JsonValue& spec : passes->items) {
            MaterialPass pass;
            if (!readPass(spec, folder, pass))
                return nullptr;
            material->passes.push_back(std::move(pass));
        }
    } else {
        MaterialPass pass;
        if (!readPass(root, folder, pass))
            return nullptr;
        material->passes.push_back(std::move(pass));
    }
    return material;
}

std::shared_ptr<const TransitionMaterial> parseTransitionConfig(const std::string& text,
                                                                const std::string& folder) {
    JsonValue root;
    if (!parseJson(text, root) || !root.isObject())
        return nullptr;
    auto material = std::make_shared<TransitionMaterial>();
    // A config without a type is a shader transition; any type other than the two spellings of
    // grey and "shader" is refused.
    const std::string type = root.stringOr("type", "shader");
    if (type == "gray" || type == "grey") {
        material->grey = true;
        // Clamped so that it does not reach zero: 0 becomes 0.001 and 3 becomes 1.
        material->softness = std::clamp(root.numberOr("softness", 0.1), 0.001, 1.0);
        // The image is required, but its path is just stored; the picture is not opened here.
        if (!resolveName(folder, root.stringOr("image", ""), material->image))
            return nullptr;
        return material;
    }
    if (type != "shader" || !readShaderPass(root, folder, material->pass))
        return nullptr;
    return material;
}

std::shared_ptr<const FilterMaterial> loadFilterMaterial(const std::string& path) {
    // Lives as long as the process and is shared by all callers, so the material is const and must
    // not be altered through the result.
    static FileCache<FilterMaterial> cache;
    return cache.get(path, [](const std::string& file) -> std::shared_ptr<const FilterMaterial> {
        std::string text;
        if (!readText(file, text))
            return nullptr;
        if (endsWith(file, ".frag") || endsWith(file, ".glsl")) {
            auto material = std::make_shared<FilterMaterial>();
            material->passes.push_back(shaderFilePass(std::move(text)));
            return material;
        }
        // Names inside the config are resolved against the config's own folder, not the working
        // directory.
        return parseFilterConfig(text, folderOf(file));
    });
}

std::shared_ptr<const TransitionMaterial> loadTransitionMaterial(const std::string& path) {
    static FileCache<TransitionMaterial> cache;
    return cache.get(path, [](const std::string& file) -> std::shared_ptr<const TransitionMaterial> {
        // Tested before any text is read, since a picture is neither a shader nor JSON. The
        // picture is the whole transition, and its softness stays at the default of
        // TransitionMaterial.
        if (endsWith(file, ".jpg") || endsWith(file, ".jpeg") || endsWith(file, ".png")) {
            auto material = std::make_shared<TransitionMaterial>();
            material->grey = true;
            material->image = file;
            return material;
        }
        std::string text;
        if (!readText(file, text))
            return nullptr;
        if (endsWith(file, ".frag") || endsWith(file, ".glsl")) {
            auto material = std::make_shared<TransitionMaterial>();
            material->pass = shaderFilePass(std::move(text));
            return material;
        }
        return parseTransitionConfig(text, folderOf(file));
    });
}

} // namespace ve
