// A tempo change that keeps the pitch and keeps the sound's events where the speed puts them.
//
// Output frame o of a run plays the source around frame o × speed (+ the lead): overlapping Hann
// windows of 40 ms, each centred on its own place and moved by at most 10 ms to join the one before
// it smoothly (a waveform-similarity overlap-add, so steady tones keep their pitch and level).
// Nothing accumulates from window to window, so no drift builds up. Inside a window a source
// sample lies up to some 20 ms from its place, which cannot be heard in a steady sound but smears
// an attack over the window (a slowed clip would play each attack early and twice). So the sound
// is cut into segments where its level jumps (an attack, the end of a sound, the edges of a cut)
// or rises or falls by a few dB over a sound that goes on (a beep over a steady tone; right after
// a sound starts, once it has reached its level, so that a beep just inside a cut counts): each
// segment starts exactly at its place, no window carries sound across a segment's edge, and near
// an edge only the copies of a sample within kBound of its place are kept (the others' weights go
// to the rest). An attack or an end thus lies within kBound of where the speed puts it. The
// windows before an edge are also moved to be alike the sound lying in place there, so that a
// sound going on through the edge does not cancel where the two meet, and each window is moved to
// join what is already played where it is heard. Copies that still partly cancel (a sweep, noise,
// a chord whose parts beat) are brought back to their own level over a few milliseconds.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ve {

class TempoStretch {
public:
    // How far from its place a sample next to a level jump may be heard, in s.
    static constexpr double kBound = 0.004;

    // Starts a run at the speed (stereo interleaved frames at `rate` frames per second).
    void start(double speed, int rate);
    // Source frames handed in before the source frame of output frame 0: the first input frame
    // fed is `lead()` frames before it.
    int lead() const { return m_lead; }
    // Hands the next `frames` source frames, in order, to `to` (context: the caller's).
    using Fill = void (*)(void* context, float* to, int frames);
    // `frames` output frames into out. Nothing is allocated once the buffers have grown.
    void read(int frames, float* out, Fill fill, void* context);

private:
    void fetch(int64_t upTo);
    void detect();
    bool reachedLevel(int64_t onset, int64_t edge) const;
    void addWindow();
    int firstShift(int64_t edgeIn, int64_t edgeOut) const;
    int bestShift(int64_t nominal, int64_t centre, int64_t edgeIn, int64_t edgeOut) const;
    // Whether source frame p is heard at output frame o in the segment ending at the edge.
    bool heard(int64_t o, int64_t p, int64_t edgeIn, int64_t edgeOut) const;
    const float* inputAt(int64_t index) const { return m_in.data() + (index - m_inBase) * 2; }
    float monoAt(int64_t index) const {
        const float* p = inputAt(index);
        return 0.5f * (p[0] + p[1]);
    }
    // The output frame where source frame `index` belongs.
    int64_t placeOf(int64_t index) const;
    // Adds source frame `from`, weighed by w, to output frame `to` of the accumulator.
    void accumulate(int64_t to, int64_t from, float w) {
        const float* x = inputAt(from);
        const size_t at = static_cast<size_t>(to - m_accBase);
        m_acc[at * 2] += w * x[0];
        m_acc[at * 2 + 1] += w * x[1];
        m_weight[at] += w;
        m_power[at] += w * 0.5f * (x[0] * x[0] + x[1] * x[1]);
        m_peak[at] = std::max(m_peak[at], std::max(std::fabs(x[0]), std::fabs(x[1])));
    }

    double m_speed = 1;
    int m_rate = 48000;
    int m_window = 0, m_hop = 0, m_search = 0, m_lead = 0, m_block = 0, m_bound = 0, m_reach = 0;
    std::vector<float> m_hann;
    std::vector<float> m_in; // source frames from input index m_inBase on
    int64_t m_inBase = 0;
    // Output sums (weighted sound, stereo), weights, weighted powers and the largest copy from
    // output index m_accBase on.
    std::vector<float> m_acc, m_weight, m_power, m_peak;
    // Frames each way over which the level is restored, and running sums for it.
    int m_levelReach = 0;
    std::vector<double> m_sumCopies, m_sumPlayed;
    int64_t m_accBase = 0;
    int64_t m_final = 0;  // output frames before this one are complete
    int64_t m_handed = 0; // output frames handed out
    // The segment: its first source frame and output frame, the next window's index in it and
    // the input index of the last window's first frame.
    int64_t m_segIn = 0, m_segOut = 0, m_k = 0, m_prevStart = -1;
    bool m_closed = false;        // the segment's last half window before its edge is in
    std::vector<int64_t> m_edges; // level jumps found after m_segIn (input indices), in order
    // The level finder: the next block it judges, the peaks of the blocks from m_peakBase on, the
    // level a jump is measured against besides the blocks from m_historyFrom on, the last jump.
    int64_t m_detectBlock = 0;
    std::vector<double> m_peaks;
    int64_t m_peakBase = 0;
    double m_calm = 0;
    int64_t m_historyFrom = 0;
    int64_t m_lastEdge = -1;
    int64_t m_onset = -1; // the last rise out of quiet, while no rise or fall over it was taken
    Fill m_fill = nullptr;
    void* m_context = nullptr;
};

} // namespace ve
