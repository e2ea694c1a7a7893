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
// A smaller rise or fall over a sound that goes on: peaks 1.5 times (3.5 dB) above or below, the
// level after a fall judged over 20 blocks.
constexpr double kRise = 1.5;
constexpr int64_t kSettle = 20;
constexpr int64_t kAhead = std::max(kAfter, kSettle); // blocks the finder looks past the one it judges
// A sound whose loudest sample grows by less than this has reached its level (10 %, under 1 dB).
constexpr float kSteady = 1.1f;
// The weight of each frame's own source sample: it is heard only where no window may play.
constexpr float kPlaceWeight = 1e-4f;
// Output frames whose weight is under this have too little played on them to be joined.
constexpr float kPlayedWeight = 0.02f;
// The level is restored over 5 ms around each frame (2.5 ms each way), by at most 4 times (12 dB).
constexpr int kLevelSpan = 400; // frames per second over frames each way
constexpr double kMostGain = 4;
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
    m_reach = std::max(0, static_cast<int>(std::ceil(2 * m_hop * speed)) - m_hop);
    // The first window is centred on the lead; the level finder sees blocks before its reach.
    m_lead = m_hop + m_search + static_cast<int>(kBefore) * m_block;
    // A periodic Hann window: two of them half a window apart add up to 1.
    m_hann.resize(static_cast<size_t>(m_window));
    for (int j = 0; j < m_window; ++j)
        m_hann[static_cast<size_t>(j)] = static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * j / m_window));
    // Room for what the buffers hold between two trims, so that a run allocates nothing once
    // started (a first read longer than a few thousand frames grows them once).
    const size_t inFrames = kTrim +
                            static_cast<size_t>(4 * m_window + 2 * m_search + (kAhead + 2) * m_block) +
                            static_cast<size_t>(m_hop * std::ceil(speed)) + static_cast<size_t>(m_reach);
    m_in.reserve(inFrames * 2 + kTrim * 2);
    m_acc.reserve((kTrim + static_cast<size_t>(m_window) + 4096) * 2);
    m_weight.reserve(kTrim + static_cast<size_t>(m_window) + 4096);
    m_power.reserve(kTrim + static_cast<size_t>(m_window) + 4096);
    m_peak.reserve(kTrim + static_cast<size_t>(m_window) + 4096);
    m_levelReach = rate / kLevelSpan;
    m_sumCopies.reserve(4096 + 2 * static_cast<size_t>(m_levelReach) + 2);
    m_sumPlayed.reserve(4096 + 2 * static_cast<size_t>(m_levelReach) + 2);
    m_peaks.reserve(kTrim + static_cast<size_t>(kBefore) + inFrames / static_cast<size_t>(m_block) + 64);
    m_edges.reserve(64);
    m_in.clear();
    m_inBase = 0;
    m_acc.clear();
    m_weight.clear();
    m_power.clear();
    m_peak.clear();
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
    m_onset = -1;
}

int64_t TempoStretch::placeOf(int64_t index) const {
    return std::llround(static_cast<double>(index - m_lead) / m_speed);
}

bool TempoStretch::heard(int64_t o, int64_t p, int64_t edgeIn, int64_t edgeOut) const {
    if (o < m_segOut || p < m_segIn || o >= edgeOut || p >= edgeIn)
        return false;
    // Near an edge only copies close to their place: an attack is not heard before it happens nor
    // again after it.
    const int64_t edgeDistance = std::min(p - m_segIn, edgeIn == kNone ? kNone : edgeIn - p);
    if (edgeDistance >= 4 * m_window)
        return true;
    const double late = static_cast<double>(o) - static_cast<double>(p - m_lead) / m_speed;
    return std::fabs(late) <=
           std::max(static_cast<double>(m_bound), static_cast<double>(edgeDistance) / std::min(1.0, m_speed));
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
// before; its edge follows the last sample at half that. Smaller changes over a sound that goes
// on (a beep a few dB over a steady tone, and its end) count too: a block's peak 1.5 times the
// highest before it, or the next 20 blocks' peaks all under 1 / 1.5 of it.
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
    const int64_t lastBlock = m_peakBase + static_cast<int64_t>(m_peaks.size());
    for (; m_detectBlock + kAhead < lastBlock; ++m_detectBlock) {
        const int64_t j = m_detectBlock;
        double before = m_calm;
        for (int64_t b = std::max(m_peakBase, std::max(j - kBefore, m_historyFrom)); b < j; ++b)
            before = std::max(before, peakOf(b));
        // A rise is measured against the blocks before the last one too: a rise that starts late in
        // a block lifts that block only partly and would hide itself from the next one.
        double earlier = m_calm;
        for (int64_t b = std::max(m_peakBase, std::max(j - kBefore, m_historyFrom));
             b < (j - 1 > m_historyFrom ? j - 1 : j); ++b)
            earlier = std::max(earlier, peakOf(b));
        double after = 0, quiet = 0;
        for (int64_t b = j; b < j + kAfter; ++b)
            after = std::max(after, peakOf(b));
        // A sound that stops stays down longer than a voice's period: the pulses of a low voice lie
        // up to 12 ms apart with little between them, and each taken for an end cut the voice into
        // pieces too short to be stretched (it dipped to a few percent of its level when slowed).
        for (int64_t b = j; b < j + kSettle; ++b)
            quiet = std::max(quiet, peakOf(b));
        const int64_t first = j * m_block, from = std::max(m_inBase, first - m_block);
        int64_t edge = -1;
        bool weak = false, rise = false;
        if (peakOf(j) > kFloor && peakOf(j) > kRise * earlier) {
            rise = true;
            // A jump out of quiet has its edge at half its peak; a rise over a sound that goes on
            // at its first sample louder than anything of that sound before it.
            weak = peakOf(j) <= kJump * earlier;
            const double level = weak ? earlier : 0.5 * peakOf(j);
            edge = first;
            for (int64_t i = from; i < first + m_block; ++i)
                if (std::fabs(monoAt(i)) > level) {
                    edge = i;
                    break;
                }
            m_calm = 0; // the blocks from here on are the level
            m_historyFrom = j;
        } else if (before > kJump * kFloor && quiet * kJump < before) {
            edge = first;
            for (int64_t i = first - 1; i >= from; --i)
                if (std::fabs(monoAt(i)) >= 0.5 * before) {
                    edge = i + 1;
                    break;
                }
            m_calm = after; // the quiet after the fall is the level
            m_historyFrom = j + kAfter;
        } else if (before > kJump * kFloor) {
            // A fall onto a sound that goes on: judged over longer (a low tone's peaks over a few
            // blocks dip near its zero crossings); its edge follows the last sample louder than
            // anything of the sound after it.
            double settled = 0;
            for (int64_t b = j; b < j + kSettle; ++b)
                settled = std::max(settled, peakOf(b));
            if (settled * kRise < before) {
                weak = true;
                edge = first;
                for (int64_t i = first - 1; i >= from; --i)
                    if (std::fabs(monoAt(i)) > settled) {
                        edge = i + 1;
                        break;
                    }
                m_calm = 0;
                m_historyFrom = j;
            }
        }
        // A rise or fall over a sound that goes on is taken only some way from the last edge: the
        // sound's own swings right after a change are no new ones. Right after an onset (a sound
        // starting, the start of a cut) it is taken sooner once the sound has reached its level: a
        // beep a few milliseconds into a cut would otherwise be heard from the clip's start on.
        const bool apart = edge > m_lastEdge + (weak ? kSettle : 1) * m_block;
        if (edge > m_segIn + m_block && (apart || (weak && m_onset >= 0 && reachedLevel(m_onset, edge)))) {
            m_edges.push_back(edge);
            if (weak)
                m_onset = -1;
        }
        if (edge >= 0) {
            m_lastEdge = std::max(m_lastEdge, edge);
            if (!weak)
                m_onset = rise ? edge : -1;
        }
    }
    // Peaks no longer looked at go.
    const int64_t keep = m_detectBlock - kBefore - 1;
    if (keep - m_peakBase > static_cast<int64_t>(kTrim)) {
        m_peaks.erase(m_peaks.begin(), m_peaks.begin() + (keep - m_peakBase));
        m_peakBase = keep;
    }
}

// Whether the sound from an onset up to `edge` has reached its level: after the first sample at
// its loudest (within kSteady) and a zero crossing, another crest as loud. A low tone takes a
// quarter of its period to its first crest and an attack its ramp; until then each crest is louder
// than the ones before without anything new starting. (A sound rising through its old loudest just
// before the edge is no crest: only samples no quieter than both neighbours count.)
bool TempoStretch::reachedLevel(int64_t onset, int64_t edge) const {
    const int64_t from = std::max({onset, edge - 2 * kSettle * m_block, m_inBase});
    if (edge - from < m_block)
        return false;
    float loudest = 0;
    for (int64_t i = from; i < edge; ++i)
        loudest = std::max(loudest, std::fabs(monoAt(i)));
    const float level = loudest / kSteady;
    int64_t i = from;
    while (i < edge && std::fabs(monoAt(i)) < level)
        ++i;
    const bool positive = i < edge && monoAt(i) > 0;
    while (i < edge && (monoAt(i) > 0) == positive)
        ++i;
    for (++i; i + 1 < edge; ++i) {
        const float x = std::fabs(monoAt(i));
        if (x >= level && x >= std::fabs(monoAt(i - 1)) && x >= std::fabs(monoAt(i + 1)))
            return true;
    }
    return false;
}

// The move of the window whose unmoved start is `nominal` (centred on output frame `centre`) that
// best continues what is already played: over its first half, the copies of it that will be heard
// most like the sound the windows before put on the same output frames (the channels' sum), and
// where it overlaps the sound faded in, in place, before the next edge (edgeIn, edgeOut), most
// like that sound too. Near an edge a window is heard only in part; judged by the whole of it, or
// by what the last window would have played where it was not heard, a move that cancels against
// what is heard looks as good as one that joins it (slowed clips lost their level after every
// edge). No move where nothing is alike (silence). Looked for every 4th move over every 4th frame
// first, then move by move around the best.
int TempoStretch::bestShift(int64_t nominal, int64_t centre, int64_t edgeIn, int64_t edgeOut) const {
    if (m_prevStart < 0 || m_search <= 0)
        return 0;
    // Output frames of this window that the sound lying in place before the next edge fades in
    // over: there the window should be alike that sound too, or the two cancel where they meet.
    int tailFrom = m_window, tailTo = m_window;
    if (edgeOut != kNone) {
        tailFrom = static_cast<int>(std::clamp<int64_t>(edgeOut - m_hop - (centre - m_hop), 0, m_window));
        tailTo = static_cast<int>(std::clamp<int64_t>(edgeOut - (centre - m_hop), 0, m_window));
    }
    const int64_t inPlace = edgeIn - edgeOut + centre - m_hop; // the source frame in place at j = 0
    tailFrom = static_cast<int>(std::clamp<int64_t>(m_segIn - inPlace, tailFrom, tailTo));
    // Each likeness is a normalised cross-correlation; where the window must also join the sound
    // in place, the product of both (each taken from 0 to 2) favours a move that meets both halfway
    // over one that meets one and cancels against the other.
    const auto score = [&](int d, int stride) {
        double dot = 0, energy = 0, reference = 0;
        for (int j = 0; j < m_hop; j += stride) {
            const int64_t o = centre - m_hop + j, p = nominal + d + j;
            if (!heard(o, p, edgeIn, edgeOut))
                continue;
            const size_t at = static_cast<size_t>(o - m_accBase);
            const float w = m_weight[at];
            if (w < kPlayedWeight)
                continue;
            const double v = monoAt(p), r = 0.5 * (m_acc[at * 2] + m_acc[at * 2 + 1]) / w;
            dot += r * v;
            energy += v * v;
            reference += r * r;
        }
        // Alike in level too (1 - the squared difference over the sum of both energies): a quiet
        // stretch shaped like a loud one is no match for it.
        const double joined = 1 + 2 * dot / std::max(energy + reference, 1e-12);
        dot = energy = reference = 0;
        for (int j = tailFrom; j < tailTo && nominal + d + j < edgeIn; j += stride) {
            const double v = monoAt(nominal + d + j), r = monoAt(inPlace + j);
            dot += r * v;
            energy += v * v;
            reference += r * r;
        }
        if (reference <= 1e-12 || energy <= 1e-12)
            return joined;
        // Of moves about as good the smaller: near the edge a copy lying far from its place is
        // dropped.
        return joined * (1 + dot / std::sqrt(energy * reference)) * (1 - 0.05 * std::abs(d) / m_search);
    };
    int best = 0;
    double bestScore = 1; // no likeness at all: no move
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

// The move of a segment's first window where a faster speed plays the segment in less than half a
// window:
// its sound from the segment's start on and the sound played in place up to the next edge cross
// over the whole segment, and lying apart by however much the speed takes, they could cancel (a beep
// cut a few milliseconds before its end lost its level at 2×). The first window starts up to
// kBound into the segment where the two are most alike if unmoved they cancel; the segment still starts at
// its place, with the first few samples of its sound left out.
int TempoStretch::firstShift(int64_t edgeIn, int64_t edgeOut) const {
    if (m_speed <= 1 || edgeOut == kNone || edgeOut - m_segOut >= m_hop)
        return 0;
    const int most = static_cast<int>(std::min<int64_t>(m_bound, edgeIn - m_segIn - 1));
    const int64_t length = edgeOut - m_segOut;
    int best = 0;
    double bestScore = -2;
    for (int d = 0; d <= most; ++d) {
        double dot = 0, energy = 0, reference = 0;
        // Only the sound of the segment: slowed, it is played in longer than it lasts.
        for (int64_t j = std::max<int64_t>(0, m_segIn - (edgeIn - length)); j < length; ++j) {
            const int64_t p = m_segIn + d + j;
            if (p >= edgeIn)
                break;
            const double v = monoAt(p), r = monoAt(edgeIn - length + j);
            dot += r * v;
            energy += v * v;
            reference += r * r;
        }
        if (energy <= 1e-12 || reference <= 1e-12)
            return best;
        // Of moves about as good the smaller; none where the two do not cancel unmoved.
        const double score = dot / std::sqrt(energy * reference) - 0.05 * d / std::max(1, most);
        if (d == 0 && score >= 0)
            return 0;
        if (score > bestScore + 1e-9) {
            best = d;
            bestScore = score;
        }
    }
    return best;
}

void TempoStretch::addWindow() {
    for (;;) {
        const int64_t centre = m_segOut + m_k * m_hop; // output frame
        // The first window of a segment is centred on its edge; the others on their own place.
        const int64_t nominal =
            m_k == 0 ? m_segIn - m_hop : std::llround(static_cast<double>(centre) * m_speed) + m_lead - m_hop;
        // The finder has looked past the furthest frame this window may take (near the segment's
        // start it may look for its move further on, see below), and past any edge whose in-place
        // lead-in this window overlaps.
        fetch(std::max(nominal, m_segIn + m_search) + m_window + m_search + (kAhead + 2) * m_block + m_reach);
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
        // A window looks for its move among copies that lie wholly inside the segment where the
        // segment allows: at slow speeds the windows near an edge would otherwise lie mostly across
        // it, and what is left of them is too little to join.
        int64_t base = nominal;
        if (m_k > 0) {
            if (edgeIn != kNone)
                base = std::min(base, edgeIn - m_window - m_search);
            base = std::max(base, m_segIn + m_search);
        }
        const int64_t start = m_k == 0 ? nominal + firstShift(edgeIn, edgeOut)
                                       : base + bestShift(base, centre, edgeIn, edgeOut);
        const int64_t outEnd = centre + m_hop;
        const int64_t accEnd = m_accBase + static_cast<int64_t>(m_weight.size());
        if (outEnd > accEnd) {
            m_acc.resize(m_acc.size() + static_cast<size_t>(outEnd - accEnd) * 2, 0.0f);
            m_weight.resize(m_weight.size() + static_cast<size_t>(outEnd - accEnd), 0.0f);
            m_power.resize(m_power.size() + static_cast<size_t>(outEnd - accEnd), 0.0f);
            m_peak.resize(m_peak.size() + static_cast<size_t>(outEnd - accEnd), 0.0f);
        }
        for (int j = 0; j < m_window; ++j) {
            const int64_t o = centre - m_hop + j, p = start + j;
            if (o >= edgeOut || p >= edgeIn)
                break;
            if (heard(o, p, edgeIn, edgeOut))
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

// Copies that are alike add up to the level of each, but copies that are not (a sweep, noise, a
// chord whose parts beat, what is left of the windows at an edge) partly cancel where two windows
// cross, losing up to half their level there. Each frame is brought back to the mean level of the
// copies heard around it (never turned down; at most kMostGain up, so that copies that cancel
// wholly do not raise the little left of them to noise).
void TempoStretch::read(int frames, float* out, Fill fill, void* context) {
    m_fill = fill;
    m_context = context;
    const int64_t reach = m_levelReach;
    while (m_final - m_handed < frames + reach)
        addWindow();
    const auto at = [this](int64_t o) { return static_cast<size_t>(o - m_accBase); };
    // Running sums of the copies' mean power and of the power played, from frame `first` on.
    const int64_t first = std::max(m_accBase, m_handed - reach), last = m_handed + frames + reach;
    m_sumCopies.assign(1, 0.0);
    m_sumPlayed.assign(1, 0.0);
    for (int64_t o = first; o < last; ++o) {
        const float w = m_weight[at(o)];
        double copies = 0, played = 0;
        if (w > 0) {
            const double l = m_acc[at(o) * 2] / w, r = m_acc[at(o) * 2 + 1] / w;
            copies = m_power[at(o)] / w;
            played = 0.5 * (l * l + r * r);
        }
        m_sumCopies.push_back(m_sumCopies.back() + copies);
        m_sumPlayed.push_back(m_sumPlayed.back() + played);
    }
    for (int i = 0; i < frames; ++i) {
        const int64_t o = m_handed + i;
        const size_t from = static_cast<size_t>(std::max(first, o - reach) - first);
        const size_t to = static_cast<size_t>(o + reach + 1 - first);
        const double copies = m_sumCopies[to] - m_sumCopies[from],
                     played = m_sumPlayed[to] - m_sumPlayed[from];
        double gain = 1;
        if (copies > 0)
            gain = played * kMostGain * kMostGain <= copies ? kMostGain
                                                            : std::max(1.0, std::sqrt(copies / played));
        const float w = m_weight[at(o)];
        if (w <= 0) {
            out[i * 2] = out[i * 2 + 1] = 0.0f;
            continue;
        }
        const double l = m_acc[at(o) * 2] / w, r = m_acc[at(o) * 2 + 1] / w;
        // Never past the largest copy heard on this frame: loud sound does not clip.
        const double most = std::max(std::fabs(l), std::fabs(r));
        if (gain * most > m_peak[at(o)])
            gain = std::max(1.0, m_peak[at(o)] / most);
        out[i * 2] = static_cast<float>(gain * l);
        out[i * 2 + 1] = static_cast<float>(gain * r);
    }
    m_handed += frames;
    // The frames just handed out are still looked at for the level of the next ones.
    const int64_t keep = m_handed - reach;
    if (keep - m_accBase > static_cast<int64_t>(kTrim)) {
        m_acc.erase(m_acc.begin(), m_acc.begin() + (keep - m_accBase) * 2);
        m_weight.erase(m_weight.begin(), m_weight.begin() + (keep - m_accBase));
        m_power.erase(m_power.begin(), m_power.begin() + (keep - m_accBase));
        m_peak.erase(m_peak.begin(), m_peak.begin() + (keep - m_accBase));
        m_accBase = keep;
    }
}

} // namespace ve
