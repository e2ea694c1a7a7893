/*
 * Rewrites a libavfilter chain as text so that its pixel sizes fit another frame height. The chain
 * is cut at commas into filters and each filter at colons into arguments; an argument is matched
 * by name or position against a table of size options, and a plain number found there is scaled by
 * its option's rule. The pieces are joined again with the same separators, so whatever the table
 * does not match comes out as written.
 */
#include "videoengine/render/MaterialScale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace ve {
namespace {

// How a size option takes its scaled value.
enum class Size {
    Real,       // a length; 0 and negative values (off, "same as the other") are kept
    Whole,      // whole pixels, either sign (shifts); 0 stays 0
    AtLeastOne, // whole pixels, at least 1 (block sizes, kernel radii that cannot be 0)
    OddMatrix   // an odd matrix size of 3 … 23 (unsharp)
};

// Ties one option name to the rule for its value; an alias needs an entry of its own, as names are
// compared exactly.
struct SizeOption {
    const char* name;
    Size size;
};

// A filter's options in the order libavfilter takes them unnamed (aliases left out), and those
// of them that are sizes in pixels.
struct FilterSizes {
    const char* filter;
    // Options that are not sizes are listed too, since they take up a position: in "gblur=10:2"
    // the 2 is steps and must not be scaled.
    std::vector<const char*> order;
    std::vector<SizeOption> sizes; // by every name the option answers to
};

// Built on the first call and constant after that, so pointers into it stay valid. The second
// radius of avgblur and median is Whole and not AtLeastOne, because 0 there means "same as the
// first" and has to survive.
const std::vector<FilterSizes>& sizeTable() {
    static const std::vector<FilterSizes> table = {
        {"gblur", {"sigma", "steps", "planes", "sigmaV"}, {{"sigma", Size::Real}, {"sigmaV", Size::Real}}},
        {"boxblur",
         {"luma_radius", "luma_power", "chroma_radius", "chroma_power", "alpha_radius", "alpha_power"},
         {{"luma_radius", Size::Whole},
          {"lr", Size::Whole},
          {"chroma_radius", Size::Whole},
          {"cr", Size::Whole},
          {"alpha_radius", Size::Whole},
          {"ar", Size::Whole}}},
        {"avgblur", {"sizeX", "planes", "sizeY"}, {{"sizeX", Size::AtLeastOne}, {"sizeY", Size::Whole}}},
        {"median",
         {"radius", "planes", "radiusV", "percentile"},
         {{"radius", Size::AtLeastOne}, {"radiusV", Size::Whole}}},
        {"unsharp",
         {"luma_msize_x", "luma_msize_y", "luma_amount", "chroma_msize_x", "chroma_msize_y", "chroma_amount",
          "alpha_msize_x", "alpha_msize_y", "alpha_amount"},
         {{"luma_msize_x", Size::OddMatrix},
          {"lx", Size::OddMatrix},
          {"luma_msize_y", Size::OddMatrix},
          {"ly", Size::OddMatrix},
          {"chroma_msize_x", Size::OddMatrix},
          {"cx", Size::OddMatrix},
          {"chroma_msize_y", Size::OddMatrix},
          {"cy", Size::OddMatrix},
          {"alpha_msize_x", Size::OddMatrix},
          {"ax", Size::OddMatrix},
          {"alpha_msize_y", Size::OddMatrix},
          {"ay", Size::OddMatrix}}},
        {"pixelize",
         {"width", "height", "mode", "planes"},
         {{"width", Size::AtLeastOne},
          {"w", Size::AtLeastOne},
          {"height", Size::AtLeastOne},
          {"h", Size::AtLeastOne}}},
        {"chromashift",
         {"cbh", "cbv", "crh", "crv", "edge"},
         {{"cbh", Size::Whole}, {"cbv", Size::Whole}, {"crh", Size::Whole}, {"crv", Size::Whole}}},
        {"rgbashift",
         {"rh", "rv", "gh", "gv", "bh", "bv", "ah", "av", "edge"},
         {{"rh", Size::Whole},
          {"rv", Size::Whole},
          {"gh", Size::Whole},
          {"gv", Size::Whole},
          {"bh", Size::Whole},
          {"bv", Size::Whole},
          {"ah", Size::Whole},
          {"av", Size::Whole}}},
    };
    return table;
}

std::string trimmed(const std::string& text) {
    const size_t from = text.find_first_not_of(" \t");
    if (from == std::string::npos)
        return {};
    const size_t to = text.find_last_not_of(" \t");
    return text.substr(from, to - from + 1);
}

// The value when the text is one plain number (C locale, whatever the program's locale).
bool plainNumber(const std::string& text, double& value) {
    const std::string t = trimmed(text);
    if (t.empty())
        return false;
    // The whole text must be consumed, so "10px" and "iw/2" are refused; from_chars does accept
    // "inf" and "nan", which the finite check turns away. On false, value may already have been
    // changed.
    const char* end = t.data() + t.size();
    const auto result = std::from_chars(t.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

// Six significant digits with a point as the decimal sign in every locale, which the filter parser
// expects: 10.0 / 3 gives "3.33333". The buffer is ample for that, exponent included.
std::string numberText(double value) {
    char text[40];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return std::string(text, result.ptr);
}

// Expressions and other text that is not one number are handed back untouched.
std::string scaledValue(const std::string& written, Size size, double scale) {
    double v = 0;
    if (!plainNumber(written, v))
        return written;
    switch (size) {
    case Size::Real:
        return v > 0 ? numberText(v * scale) : written;
    case Size::Whole:
        // Halves round away from zero, so shifts to either side stay symmetric: 3 and -3 at scale
        // 0.5 become 2 and -2.
        return std::to_string(std::lround(v * scale));
    case Size::AtLeastOne:
        // A pixelize width of 2 at scale 0.2 would round from 0.4 to 0; it is held at 1.
        return std::to_string(std::max(1L, std::lround(v * scale)));
    case Size::OddMatrix: {
        // The nearest odd size: 2k + 1 with k the scaled half-size.
        const long half = std::lround((v - 1) / 2 * scale);
        // A size of 13 has a half-size of 6; at scale 0.5 that is 3, giving 7. At scale 2 it is
        // 12, giving 25, which is held at 23.
        return std::to_string(std::clamp(2 * half + 1, 3L, 23L));
    }
    }
    return written;
}

// Null means that the option is not a size, and the caller then copies the argument as it is.
const SizeOption* findSize(const FilterSizes& filter, const std::string& name) {
    for (const SizeOption& option : filter.sizes)
        if (name == option.name)
            return &option;
    return nullptr;
}

// One filter of a chain ("name@id=a:b:key=c") with its size options scaled.
std::string scaleFilter(const std::string& text, double scale) {
    // Without "=" there are no arguments to scale, and the option defaults stay as libavfilter has
    // them.
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return text;
    // The head goes to the output as written, with its instance id and spaces; only the lookup
    // uses the bare name, so "gblur@soft" finds gblur.
    const std::string head = text.substr(0, equals);
    const std::string name = trimmed(head.substr(0, head.find('@')));
    const FilterSizes* sizes = nullptr;
    for (const FilterSizes& f : sizeTable())
        if (name == f.filter)
            sizes = &f;
    if (!sizes)
        return text;
    std::string out = head + "=";
    const std::string args = text.substr(equals + 1);
    size_t position = 0, from = 0;
    bool named = false; // libavfilter takes unnamed values only before the first named one
    // At scale 0.5, "gblur=10:steps=2" goes as follows: "10" is unnamed at position 0, hence
    // sigma, and becomes "5"; "steps=2" is named but no size and is copied. The result is
    // "gblur=5:steps=2".
    for (;;) {
        const size_t colon = args.find(':', from);
        const std::string arg =
            args.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        const size_t keyEnd = arg.find('=');
        std::string key, value;
        if (keyEnd != std::string::npos) {
            named = true;
            key = trimmed(arg.substr(0, keyEnd));
            value = arg.substr(keyEnd + 1);
        } else if (!named && position < sizes->order.size()) {
            key = sizes->order[position];
            value = arg;
        }
        // Named arguments advance the position too, which does no harm: after the first of them no
        // unnamed one is matched any more.
        ++position;
        // The key is empty for an unnamed argument after a named one or past the end of the order;
        // it is then copied.
        const SizeOption* option = key.empty() ? nullptr : findSize(*sizes, key);
        // A named argument keeps its key and "=" exactly as written, and only the value is
        // replaced.
        if (option)
            out += (keyEnd != std::string::npos ? arg.substr(0, keyEnd + 1) : std::string()) +
                   scaledValue(value, option->size, scale);
        else
            out += arg;
        if (colon == std::string::npos)
            break;
        out += ':';
        from = colon + 1;
    }
    return out;
}

} // namespace

double materialScale(int frameHeight) {
    // The cast comes before the division; in integers a height of 540 would give 0 instead of 0.5.
    return frameHeight > 0 ? double(frameHeight) / kMaterialReferenceHeight : 1.0;
}

std::string scaleFilterChain(const std::string& chain, double scale) {
    // Returning early at 1 keeps the author's spelling of the numbers and skips the rounding and
    // limits. The finite check is needed for NaN, which passes both comparisons.
    if (scale == 1.0 || !std::isfinite(scale) || scale <= 0)
        return chain;
    std::string out;
    size_t from = 0;
    // At scale 0.5, "gblur=10,hue=s=0" becomes "gblur=5,hue=s=0": hue is not in the table and is
    // copied whole.
    for (;;) {
        const size_t comma = chain.find(',', from);
        out += scaleFilter(chain.substr(from, comma == std::string::npos ? std::string::npos : comma - from),
                           scale);
        if (comma == std::string::npos)
            break;
        out += ',';
        from = comma + 1;
    }
    return out;
}

} // namespace ve
