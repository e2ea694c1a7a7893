#include "videoengine/render/ChromaKey.h"

#include <algorithm>
#include <cmath>

namespace ve {
namespace {

void uv(double r, double g, double b, double& u, double& v) {
    u = -0.168736 * r - 0.331264 * g + 0.5 * b;
    v = 0.5 * r - 0.418688 * g - 0.081312 * b;
}

// Colour distances above this from the lower threshold carry no spill.
constexpr double kSpillReach = 0.6;

// One pass of a running box mean of radius `radius` over n values spaced by step: whole values
// each side in full and the next by the fraction left, in 1/256.
void boxPass(uint8_t* data, int n, int step, double radius, std::vector<uint16_t>& line) {
    line.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        line[static_cast<size_t>(i)] = data[static_cast<size_t>(i) * step];
    const int r = std::min(static_cast<int>(radius), n);
    const int part = r == n ? 0 : static_cast<int>(std::lround((radius - r) * 256));
    int sum = 0;
    // Edges repeat their last value.
    auto at = [&](int i) { return static_cast<int>(line[static_cast<size_t>(std::clamp(i, 0, n - 1))]); };
    for (int i = -r; i <= r; ++i)
        sum += at(i);
    const int width = (2 * r + 1) * 256 + 2 * part;
    for (int i = 0; i < n; ++i) {
        const int edges = part ? part * (at(i - r - 1) + at(i + r + 1)) : 0;
        data[static_cast<size_t>(i) * step] = static_cast<uint8_t>((sum * 256 + edges + width / 2) / width);
        sum += at(i + r + 1) - at(i - r);
    }
}

} // namespace

double chromaKeyAlpha(const ChromaKey& key, int red, int green, int blue) {
    double ku = 0, kv = 0, u = 0, v = 0;
    uv(key.red / 255.0, key.green / 255.0, key.blue / 255.0, ku, kv);
    uv(red / 255.0, green / 255.0, blue / 255.0, u, v);
    const double d = std::min(1.0, std::hypot(u - ku, v - kv));
    const double low = key.alphaLower / 100.0 * 0.5;
    if (d < low)
        return 0;
    if (key.alphaUpper > 0) {
        const double high = (key.alphaLower + key.alphaUpper) / 100.0 * 0.5;
        return d >= high ? 1 : (d - low) / (high - low);
    }
    const double edge = key.edgeSize / 100.0 * 0.25;
    return edge <= 0 ? 1 : std::min(1.0, (d - low) / edge);
}

double chromaKeyFeatherRadius(const ChromaKey& key, int width, int height) {
    if (key.alphaUpper > 0 || key.edgeSize <= 0)
        return 0;
    // Up to 3 pixels at 360 lines, in proportion to the picture at every size: the player's small
    // picture of a clip shows the edge the export's large one does.
    return key.edgeSize / 100.0 * 3.0 * std::max(0, std::min(width, height)) / 360.0;
}

void applyChromaKey(ImageView p, const ChromaKey& key, std::vector<uint8_t>& matte) {
    if (!key.enabled || p.width <= 0 || p.height <= 0)
        return;
    const size_t count = static_cast<size_t>(p.width) * p.height;
    matte.assign(count * 2, 255); // the matte, then a copy to feather
    uint8_t* keep = matte.data();
    // The key's strongest channel (B, G, R order) is the one its spill raises.
    const int keyParts[3] = {key.blue, key.green, key.red};
    const int spillChannel = static_cast<int>(std::max_element(keyParts, keyParts + 3) - keyParts);
    const bool spill = keyParts[spillChannel] -
                           std::max(keyParts[(spillChannel + 1) % 3], keyParts[(spillChannel + 2) % 3]) >=
                       64;
    double ku = 0, kv = 0;
    uv(key.red / 255.0, key.green / 255.0, key.blue / 255.0, ku, kv);
    const double low = key.alphaLower / 100.0 * 0.5;
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = p.data + static_cast<size_t>(y) * p.stride;
        for (int x = 0; x < p.width; ++x) {
            uint8_t* px = row + x * 4;
            const int a = px[3];
            if (a == 0)
                continue;
            const int r = px[2] * 255 / a, g = px[1] * 255 / a, b = px[0] * 255 / a;
            const double alpha = chromaKeyAlpha(key, r, g, b);
            keep[static_cast<size_t>(y) * p.width + x] = static_cast<uint8_t>(std::lround(alpha * 255));
            if (!spill || alpha <= 0)
                continue;
            // Spill: the key channel is pulled down towards the larger of the other two, the more
            // so the nearer the colour lies to the key.
            double u = 0, v = 0;
            uv(r / 255.0, g / 255.0, b / 255.0, u, v);
            const double d = std::hypot(u - ku, v - kv);
            const double amount = std::clamp(1.0 - (d - low) / kSpillReach, 0.0, 1.0);
            const int limit = std::max(px[(spillChannel + 1) % 3], px[(spillChannel + 2) % 3]);
            uint8_t& c = px[spillChannel];
            if (c > limit)
                c = static_cast<uint8_t>(std::lround(c - (c - limit) * amount));
        }
    }
    // Feathering: a blurred copy of the matte, taken only where it is lower, so the kept edge
    // fades out over the radius and no key colour comes back around it.
    if (const double radius = chromaKeyFeatherRadius(key, p.width, p.height); radius > 0) {
        uint8_t* soft = keep + count;
        std::copy(keep, keep + count, soft);
        std::vector<uint16_t> line;
        for (int y = 0; y < p.height; ++y)
            boxPass(soft + static_cast<size_t>(y) * p.width, p.width, 1, radius, line);
        for (int x = 0; x < p.width; ++x)
            boxPass(soft + x, p.height, p.width, radius, line);
        for (size_t i = 0; i < count; ++i)
            keep[i] = std::min(keep[i], soft[i]);
    }
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = p.data + static_cast<size_t>(y) * p.stride;
        const uint8_t* m = keep + static_cast<size_t>(y) * p.width;
        for (int x = 0; x < p.width; ++x) {
            if (m[x] == 255)
                continue;
            uint8_t* px = row + x * 4;
            for (int c = 0; c < 4; ++c)
                px[c] = static_cast<uint8_t>((px[c] * m[x] + 127) / 255);
        }
    }
}

} // namespace ve
