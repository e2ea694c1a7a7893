/*
 * Builds a composition by turning each word into engine calls, strictly in the order given. Small
 * parsers turn text into numbers, time spans and rectangles and report failure by returning false,
 * which travels up to buildComposition and ends the build. The one thing carried from word to word
 * is the last scene created, main-track or picture-in-picture: media and transitions attach to it,
 * so they must follow their scene.
 */
#include "videoengine/tool/CompositionArgs.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vecli {
namespace {

// Empty text gives no parts at all, which is why callers test parts.empty() before using parts[0].
// A trailing separator adds nothing ("a:" is one part), but "a::b" has an empty part in the
// middle.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

// The whole text must be a number: "5s" fails because strtod stops before the end. Infinity, NaN
// and overflowing values such as 1e999 fail too, so micros() receives finite input.
bool number(const std::string& text, double& value) {
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == 0 && std::isfinite(value);
}

int64_t micros(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * 1e6));
}

// "2-5.5" gives 2000000 and 5500000. A minus sign also splits, so "-1-3" has three parts and is
// refused. Start and end are not compared here, and stay untouched on failure.
bool span(const std::string& text, int64_t& start, int64_t& end) {
    const std::vector<std::string> parts = split(text, '-');
    double a = 0, b = 0;
    if (parts.size() != 2 || !number(parts[0], a) || !number(parts[1], b))
        return false;
    start = micros(a);
    end = micros(b);
    return true;
}

bool rect(const std::string& text, SLIDE_RECT& r) {
    const std::vector<std::string> parts = split(text, ':');
    double v[4];
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!number(parts[i], v[i]))
            return false;
    }
    r = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
         static_cast<float>(v[3])};
    return true;
}

// Parsing comes first in each condition, so the engine is not called with a half-read value.
bool mediaOption(HMEDIA media, const std::string& key, const std::string& value) {
    double v = 0;
    SLIDE_RECT r{};
    if (key == "rect")
        return rect(value, r) && rdVESetMediaShowRect(media, r) == VE_RESULT_OK;
    if (key == "crop")
        return rect(value, r) && rdVESetMediaClip(media, r) == VE_RESULT_OK;
    if (key == "cut") {
        const std::vector<std::string> parts = split(value, ':');
        double a = 0, b = 0;
        return parts.size() == 2 && number(parts[0], a) && number(parts[1], b) &&
               rdVESetMediaCutTime(media, micros(a), micros(b)) == VE_RESULT_OK;
    }
    // The keys above take several numbers joined by colons; those below take exactly one. For
    // integer settings the cast drops the fraction: angle=90.7 sets 90.
    if (!number(value, v))
        return false;
    if (key == "mode")
        return rdVESetMediaDisplayMode(media, static_cast<int32_t>(v)) == VE_RESULT_OK;
    if (key == "angle")
        return rdVESetMediaAnimationAngle(media, static_cast<int32_t>(v)) == VE_RESULT_OK;
    if (key == "flip")
        return rdVESetMediaFlip(media, static_cast<int32_t>(v)) == VE_RESULT_OK;
    if (key == "opacity")
        return rdVESetMediaTransparency(media, v) == VE_RESULT_OK;
    if (key == "speed")
        return rdVESetMediaPlaySpeed(media, v) == VE_RESULT_OK;
    if (key == "volume")
        return rdVESetMediaFactor(media, static_cast<float>(v)) == VE_RESULT_OK;
    return false;
}

} // namespace

// Nothing is rolled back on failure: vv keeps whatever the words before the bad one added.
bool buildComposition(HVIRTUALVIDEO vv, const std::vector<std::string>& words, std::string& error) {
    HSCENE scene = nullptr;
    for (const std::string& word : words) {
        // Only the first colon separates the kind, so "media:a.mp4,cut=1:2" leaves "a.mp4,cut=1:2"
        // for its branch. Media paths may therefore contain colons but no commas, while caption,
        // audio and transition paths may not contain colons.
        const size_t colon = word.find(':');
        const std::string kind = word.substr(0, colon);
        const std::string rest = colon == std::string::npos ? std::string() : word.substr(colon + 1);
        bool ok = false;
        if (kind == "scene" || kind == "pip") {
            const std::vector<std::string> parts = split(rest, ':');
            int64_t start = 0, end = 0;
            if (!parts.empty() && span(parts[0], start, end)) {
                scene = kind == "scene" ? rdVECreateScene(start, end) : rdVECreatePIPScene(start, end);
                ok = scene && rdVEAddScene(vv, scene) == VE_RESULT_OK;
                double level = 0;
                if (ok && kind == "pip" && parts.size() > 1)
                    ok = number(parts[1], level) &&
                         rdVESetPIPSceneLevel(vv, scene, static_cast<int32_t>(level)) == VE_RESULT_OK;
            }
        } else if (kind == "media" && scene) {
            const std::vector<std::string> parts = split(rest, ',');
            HMEDIA media = parts.empty() ? nullptr : rdVESceneAddMedia(scene, parts[0].c_str());
            ok = media != nullptr;
            // Options apply from left to right, and the first one refused stops the loop.
            for (size_t i = 1; ok && i < parts.size(); ++i) {
                const size_t eq = parts[i].find('=');
                ok = eq != std::string::npos &&
                     mediaOption(media, parts[i].substr(0, eq), parts[i].substr(eq + 1));
            }
        } else if (kind == "caption") {
            const std::vector<std::string> parts = split(rest, ':');
            int64_t start = 0, end = 0;
            SLIDE_RECT r{0, 0, 1, 1};
            if (parts.size() >= 2 && span(parts[1], start, end)) {
                // Either no rectangle or all four sides: "caption:a.png:0-3" keeps the default 0,
                // 0, 1, 1, while "caption:a.png:0-3:0.1:0.8:0.9:1" splits into six parts, the last
                // four rejoined for rect(). Other counts fail.
                ok = parts.size() == 2 ||
                     (parts.size() == 6 &&
                      rect(parts[2] + ":" + parts[3] + ":" + parts[4] + ":" + parts[5], r));
                HCAPTION caption = ok ? rdVECreateCaption(vv, parts[0].c_str(), start, end, r) : nullptr;
                ok = caption && rdVEAddCaption(vv, 0, caption) == VE_RESULT_OK;
            }
        } else if (kind == "audio") {
            const std::vector<std::string> parts = split(rest, ':');
            double start = 0;
            if (!parts.empty() && (parts.size() == 1 || number(parts[1], start))) {
                const int64_t at = micros(start);
                ok = rdVEAddAudioMedia(vv, parts[0].c_str(), 1.0, 0, 0, at, at) != nullptr;
            }
        } else if ((kind == "gray" || kind == "shader") && scene) {
            const std::vector<std::string> parts = split(rest, ':');
            double seconds = 0;
            if (parts.size() == 2 && number(parts[1], seconds)) {
                ok = (kind == "gray"
                          ? rdVESetSceneTransitionWithGrayImage(vv, scene, parts[0].c_str(), micros(seconds))
                          : rdVESetSceneTransitionWithShader(vv, scene, parts[0].c_str(), micros(seconds))) ==
                     VE_RESULT_OK;
            }
        }
        // Unknown kinds also end here, as do media and transitions that come before a scene, since
        // ok starts out false.
        if (!ok) {
            error = "cannot use \"" + word + "\"";
            return false;
        }
    }
    return true;
}

} // namespace vecli
