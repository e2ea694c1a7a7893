/*
 * Rewrites rectangular parts of a picture in place, either averaging them in blocks or filling
 * them from their surroundings. Both effects first turn the fractional area into a clipped pixel
 * rectangle and do nothing when that is empty. Areas measured on a cropped picture have to be
 * mapped to the whole one before an effect uses them there.
 */
#include "videoengine/render/AreaEffects.h"

#include <algorithm>
#include <cmath>

namespace ve {

bool areaPixels(const SLIDE_RECT& area, int w, int h, int& x0, int& y0, int& x1, int& y1) {
    // Near edges round down and far edges up, so a partly covered pixel counts as inside: 0.25 to
    // 0.5 of a width of 10 gives x0 = 2 and x1 = 5, with x1 exclusive.
    x0 = std::clamp(static_cast<int>(std::floor(area.Left * w)), 0, w);
    y0 = std::clamp(static_cast<int>(std::floor(area.Top * h)), 0, h);
    x1 = std::clamp(static_cast<int>(std::ceil(area.Right * w)), 0, w);
    y1 = std::clamp(static_cast<int>(std::ceil(area.Bottom * h)), 0, h);
    return x1 > x0 && y1 > y0;
}

void applyMosaic(ImageView p, const SLIDE_RECT& area, double block) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!areaPixels(area, p.width, p.height, x0, y0, x1, y1))
        return;
    // A block of 0 would divide by zero in firstCell.
    block = std::max(1.0, block);
    // The cells lie on a grid of real positions from the area's own corner, each edge rounded to
    // a pixel: a picture of another size gets the same grid in fractions of the picture, where
    // whole-pixel cells would drift apart over the width.
    const double ox = area.Left * double(p.width), oy = area.Top * double(p.height);
    const auto edge = [block](double origin, long k) {
        return static_cast<int>(std::lround(origin + k * block));
    };
    // Starts at the cell that holds the clipped edge instead of walking cells outside the picture:
    // with origin -25 and block 10, pixel 0 lies in cell 2, which runs from -5 to 5.
    const auto firstCell = [block](double origin, int from) {
        return std::max(0L, static_cast<long>(std::floor((from - origin) / block)));
    };
    for (long j = firstCell(oy, y0);; ++j) {
        const int by = std::max(y0, edge(oy, j)), ey = std::min(y1, edge(oy, j + 1));
        if (by >= y1)
            break;
        // Rounding can leave the first cell empty: with origin -9.7 and block 10, cell 0 ends at
        // 0.3, which rounds to 0.
        if (ey <= by)
            continue;
        for (long i = firstCell(ox, x0);; ++i) {
            const int bx = std::max(x0, edge(ox, i)), ex = std::min(x1, edge(ox, i + 1));
            if (bx >= x1)
                break;
            if (ex <= bx)
                continue;
            int sum[4] = {0, 0, 0, 0};
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += p.data[static_cast<size_t>(y) * p.stride + x * 4 + c];
            // Counts only the pixels left after clipping, so cut cells still get a true average.
            // Adding n / 2 rounds to nearest: a sum of 11 over 4 pixels gives 3, not 2.
            const int n = (ex - bx) * (ey - by);
            for (int y = by; y < ey; ++y)
                for (int x = bx; x < ex; ++x)
                    for (int c = 0; c < 4; ++c)
                        p.data[static_cast<size_t>(y) * p.stride + x * 4 + c] =
                            static_cast<uint8_t>((sum[c] + n / 2) / n);
        }
    }
}

void applyLogoRemoval(ImageView p, const SLIDE_RECT& area) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    if (!areaPixels(area, p.width, p.height, x0, y0, x1, y1))
        return;
    const bool left = x0 > 0, right = x1<p.width, top = y0> 0, bottom = y1 < p.height;
    // Without a border weights would stay 0, and the mix below divides by it.
    if (!left && !right && !top && !bottom)
        return;
    auto px = [&](int x, int y) { return p.data + static_cast<size_t>(y) * p.stride + x * 4; };
    // The border pixels are read before any pixel inside is written: they lie outside the area.
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            double sum[4] = {0, 0, 0, 0}, weights = 0;
            auto take = [&](bool has, int sx, int sy, int distance) {
                if (!has)
                    return;
                // Distances start at 1 next to the border. In an area 3 wide with only side
                // borders of 90 and 30, the first pixel gets weights 1 and 1/3, so (90 + 10) /
                // (4/3) = 75.
                const double wgt = 1.0 / distance;
                const uint8_t* s = px(sx, sy);
                for (int c = 0; c < 4; ++c)
                    sum[c] += wgt * s[c];
                weights += wgt;
            };
            take(left, x0 - 1, y, x - x0 + 1);
            take(right, x1, y, x1 - x);
            take(top, x, y0 - 1, y - y0 + 1);
            take(bottom, x, y1, y1 - y);
            uint8_t* d = px(x, y);
            for (int c = 0; c < 4; ++c)
                d[c] = static_cast<uint8_t>(std::clamp(std::lround(sum[c] / weights), 0L, 255L));
        }
    }
}

void mapAreasOutOfCrop(std::vector<MediaArea>& areas, const SLIDE_RECT& crop) {
    if (crop.Left == 0 && crop.Top == 0 && crop.Right == 0 && crop.Bottom == 0)
        return;
    // With a crop from 0.2 to 0.7, an area edge at 0.5 moves to 0.2 + 0.5 * 0.5 = 0.45. The areas
    // are overwritten, so a second call would map them again.
    const float w = crop.Right - crop.Left, h = crop.Bottom - crop.Top;
    for (MediaArea& a : areas) {
        a.rect = {crop.Left + a.rect.Left * w, crop.Top + a.rect.Top * h, crop.Left + a.rect.Right * w,
                  crop.Top + a.rect.Bottom * h};
    }
}

} // namespace ve
