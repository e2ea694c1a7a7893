#include "videoengine/audio/TempoStretch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ve {
namespace {

constexpr double kWindow = 0.04; // s: holds a few waves of the lowest voices
constexpr double kSearch = 0.01; // s each way: half the period of a 50 Hz tone
// A level jump: peaks 4 times (12 dB) above or below those before, over a floor (-66 dB) under
// which nothing counts as sound; blocks of a millisecond.
constexpr double kJump = 4;
constexpr double kFloor = 5e-4;
constexpr int64_t kBefore = 20;
constexpr int64_t kAfter = 5;
// The weight of each frame's own source sample: it is heard only where no window may play.
constexpr float kPlaceWeight = 1e-4f;
constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
// Frames (and blocks of the level finder) kept behind before the buffers' fronts are dropped.
constexpr size_t kTrim = 8192;

} // namespace

void TempoStretch::start(double speed, int rate) {
    m_speed = speed;
    m_rate = rate;
    m_window = static_cast<int>(kWindow * rate / 2) * 2;
    m_hop = m_window / 2;
    m_search = static_cast<int>(kSearch * rate);
    m_block = std::max(1, rate / 1000);
    m_bound = static_cast<int>(kBound * rate);
    // The first window is centred on the lead; the level finder sees blocks before its reach.
    m_lead = m_hop + m_search + static_cast<int>(kBefore) * m_block;
    // A periodic Hann window: two of them half a window apart add up to 1.
    m_hann.resize(static_cast<size_t>(m_window));
    for (int j = 0; j < m_window; ++j)
        m_hann[static_cast<size_t>(j)] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * j / m_window));
    // Room for what the buffers hold between two trims, so that a run allocates nothing once
    // started (a first read longer than a few thousand frames grows them once).
    const size_t inFrames = kTrim +
                            static_cast<size_t>(4 * m_window + 2 * m_search + (kAfter + 2) * m_block) +
                            static_cast<size_t>(m_hop * std::ceil(speed));
    m_in.reserve(inFrames * 2 + kTrim * 2);
    m_acc.reserve((kTrim + static_cast<size_t>(m_window) + 4096) * 2);
    m_weight.reserve(kTrim + static_cast<size_t>(m_window) + 4096);
    m_peaks.reserve(kTrim + static_cast<size_t>(kBefore) + inFrames / static_cast<size_t>(m_block) + 64);
    m_edges.reserve(64);
    m_in.clear();
    m_inBase = 0;
    m_acc.clear();
    m_weight.clear();
    m_accBase = 0;
    m_final = m_handed = 0;
    m_segIn = m_lead;
    m_segOut = 0;
    m_k = 0;
    m_prevStart = -1;
    m_closed = false;
    m_edges.clear();
    m_detectBlock = 0;
    m_peaks.clear();
    m_peakBase = 0;
    m_calm = 0;
    m_historyFrom = 0;
    m_lastEdge = -1;
}

int64_t TempoStretch::placeOf(int64_t index) const {
    return std::llround(static_cast<double>(index - m_lead) / m_speed);
}

void TempoStretch::fetch(int64_t upTo) {
    const int64_t have = m_inBase + static_cast<int64_t>(m_in.size() / 2);
    if (upTo <= have)
        return;
    const size_t at = m_in.size();
    m_in.resize(at + static_cast<size_t>(upTo - have) * 2);
    m_fill(m_context, m_in.data() + at, static_cast<int>(upTo - have));
    detect();
}

// Looks for level jumps in the blocks fetched, by the peaks of millisecond blocks (a low tone's
// mean square drops at each zero crossing; its peaks over a few blocks do not). A rise: a block's
// peak four times (12 dB) the highest of the 20 before it; its edge is its first sample at half
// that peak. A fall: the next five blocks' peaks all under a quarter of the highest of the 20
// before; its edge follows the last sample at half that.
void TempoStretch::detect() {
    const int64_t have = m_inBase + static_cast<int64_t>(m_in.size() / 2);
    // The peak of each whole block fetched.
    for (int64_t b = m_peakBase + static_cast<int64_t>(m_peaks.size()); (b + 1) * m_block <= have; ++b) {
        double peak = 0;
        for (int64_t i = b * m_block; i < (b + 1) * m_block; ++i)
            peak = std::max(peak, static_cast<double>(std::fabs(monoAt(i))));
        m_peaks.push_back(peak);
    }
    const auto peakOf = [this](int64_t b) { return m_peaks[static_cast<size_t>(b - m_peakBase)]; };
    for (; m_detectBlock + kAfter < m_peakBase + static_cast<int64_t>(m_peaks.size()); ++m_detectBlock) {
        const int64_t j = m_detectBlock;
        double before = m_calm;
        for (int64_t b = std::max(m_peakBase, std::max(j - kBefore, m_historyFrom)); b < j; ++b)
            before = std::max(before, peakOf(b));
        double after = 0;
        for (int64_t b = j; b < j + kAfter; ++b)
            after = std::max(after, peakOf(b));
        const int64_t first = j * m_block, from = std::max(m_inBase, first - m_block);
        int64_t edge = -1;
        if (peakOf(j) > kFloor && peakOf(j) > kJump * before) {
            edge = first;
            for (int64_t i = from; i < first + m_block; ++i)
                if (std::fabs(monoAt(i)) >= 0.5 * peakOf(j)) {
                    edge = i;
                    break;
                }
            m_calm = 0; // the blocks from here on are the level
            m_historyFrom = j;
        } else if (before > kJump * kFloor && after * kJump < before) {
            edge = first;
            for (int64_t i = first - 1; i >= from; --i)
                if (std::fabs(monoAt(i)) >= 0.5 * before) {
                    edge = i + 1;
                    break;
                }
            m_calm = after; // the quiet after the fall is the level
            m_historyFrom = j + kAfter;
        }
        if (edge > m_segIn + m_block && edge > m_lastEdge + m_block)
            m_edges.push_back(edge);
        if (edge >= 0)
            m_lastEdge = std::max(m_lastEdge, edge);
    }
    // Peaks no longer looked at go.
    const int64_t keep = m_detectBlock - kBefore - 1;
    if (keep - m_peakBase > static_cast<int64_t>(kTrim)) {
        m_peaks.erase(m_peaks.begin(), m_peaks.begin() + (keep - m_peakBase));
        m_peakBase = keep;
    }
}

// The move of the window whose unmoved start is `nominal` that best continues the last window:
// its first half most like what the last window played over the same output frames (normalised
// cross-correlation of the channels' sum). No move where nothing is alike (silence). Looked for
// every 4th move over every 4th frame first, then move by move around the best.
int TempoStretch::bestShift(int64_t nominal) const {
    if (m_prevStart < 0 || m_search <= 0)
        return 0;
    const auto score = [this, nominal](int d, int stride) {
        double dot = 0, energy = 0;
        for (int j = 0; j < m_hop; j += stride) {
            const double v = monoAt(nominal + d + j);
            dot += monoAt(m_prevStart + m_hop + j) * v;
            energy += v * v;
        }
        return dot / std::sqrt(std::max(energy, 1e-12));
    };
    int best = 0;
    double bestScore = 0;
    // Ties keep the smaller move: the window stays nearer its place.
    const auto consider = [&](int d, double value) {
        if (value > bestScore + 1e-9 ||
            (std::fabs(value - bestScore) <= 1e-9 && std::abs(d) < std::abs(best))) {
            best = d;
            bestScore = value;
        }
    };
    constexpr int kCoarse = 4;
    for (int d = -m_search; d <= m_search; d += kCoarse)
        consider(d, score(d, kCoarse));
    const int around = best;
    bestScore = score(around, 1);
    for (int d = std::max(-m_search, around - kCoarse + 1); d <= std::min(m_search, around + kCoarse - 1);
         ++d)
        if (d != around)
            consider(d, score(d, 1));
    return best;
}

void TempoStretch::addWindow() {
    for (;;) {
        const int64_t centre = m_segOut + m_k * m_hop; // output frame
        // The first window of a segment is centred on its edge; the others on their own place.
        const int64_t nominal =
            m_k == 0 ? m_segIn - m_hop : std::llround(static_cast<double>(centre) * m_speed) + m_lead - m_hop;
        // The finder has looked past the furthest frame this window may take.
        fetch(nominal + m_window + m_search + (kAfter + 2) * m_block);
        const int64_t edgeIn = m_edges.empty() ? kNone : m_edges.front();
        const int64_t edgeOut = m_edges.empty() ? kNone : placeOf(edgeIn);
        if (centre - m_hop >= edgeOut) {
            // This segment has played up to the edge: the next one starts there.
            m_final = std::max(m_final, edgeOut);
            m_segIn = edgeIn;
            m_segOut = edgeOut;
            m_edges.erase(m_edges.begin());
            m_k = 0;
            m_prevStart = -1;
            m_closed = false;
            continue;
        }
        const int64_t start = m_k == 0 ? nominal : nominal + bestShift(nominal);
        const int64_t outEnd = centre + m_hop;
        const int64_t accEnd = m_accBase + static_cast<int64_t>(m_weight.size());
        if (outEnd > accEnd) {
            m_acc.resize(m_acc.size() + static_cast<size_t>(outEnd - accEnd) * 2, 0.0f);
            m_weight.resize(m_weight.size() + static_cast<size_t>(outEnd - accEnd), 0.0f);
        }
        for (int j = 0; j < m_window; ++j) {
            const int64_t o = centre - m_hop + j, p = start + j;
            if (o < m_segOut || p < m_segIn)
                continue;
            if (o >= edgeOut || p >= edgeIn)
                break;
            // Near an edge only copies close to their place: an attack is not heard before it
            // happens nor again after it.
            const int64_t edgeDistance = std::min(p - m_segIn, edgeIn == kNone ? kNone : edgeIn - p);
            if (edgeDistance < 4 * m_window) {
                const double late = static_cast<double>(o) - static_cast<double>(p - m_lead) / m_speed;
                if (std::fabs(late) > static_cast<double>(std::max<int64_t>(m_bound, edgeDistance)))
                    continue;
            }
            accumulate(o, p, m_hann[static_cast<size_t>(j)]);
        }
        // The last half window before an edge is also played as it lies before the edge, so that
        // the copies kept there join up to it (the others stay away from it).
        if (edgeOut != kNone && centre + m_hop >= edgeOut && !m_closed) {
            m_closed = true;
            for (int j = 0; j < m_hop; ++j) {
                const int64_t o = edgeOut - m_hop + j, p = edgeIn - m_hop + j;
                if (o < m_segOut || p < m_segIn)
                    continue;
                accumulate(o, p, m_hann[static_cast<size_t>(j)]);
            }
        }
        // Each frame this window completes also gets its own source sample, faintly.
        for (int64_t o = std::max(centre - m_hop, m_segOut); o < std::min(centre, edgeOut); ++o) {
            const int64_t p = std::clamp<int64_t>(std::llround(static_cast<double>(o) * m_speed) + m_lead,
                                                  m_segIn, edgeIn == kNone ? kNone : edgeIn - 1);
            accumulate(o, p, kPlaceWeight);
        }
        m_prevStart = start;
        m_final = std::max(m_final, std::min(centre, edgeOut));
        ++m_k;
        // What the next windows, the next segment's first and the finder may still look at.
        int64_t keep = std::min(start, (m_detectBlock - 1) * m_block);
        if (!m_edges.empty())
            keep = std::min(keep, m_edges.front() - m_hop);
        keep -= m_window + m_search;
        if (keep - m_inBase > static_cast<int64_t>(kTrim)) {
            m_in.erase(m_in.begin(), m_in.begin() + (keep - m_inBase) * 2);
            m_inBase = keep;
        }
        return;
    }
}

void TempoStretch::read(int frames, float* out, Fill fill, void* context) {
    m_fill = fill;
    m_context = context;
    while (m_final - m_handed < frames)
        addWindow();
    for (int i = 0; i < frames; ++i) {
        const size_t at = static_cast<size_t>(m_handed + i - m_accBase);
        const float w = m_weight[at];
        out[i * 2] = w > 0 ? m_acc[at * 2] / w : 0.0f;
        out[i * 2 + 1] = w > 0 ? m_acc[at * 2 + 1] / w : 0.0f;
    }
    m_handed += frames;
    if (m_handed - m_accBase > static_cast<int64_t>(kTrim)) {
        m_acc.erase(m_acc.begin(), m_acc.begin() + (m_handed - m_accBase) * 2);
        m_weight.erase(m_weight.begin(), m_weight.begin() + (m_handed - m_accBase));
        m_accBase = m_handed;
    }
}

} // namespace ve
