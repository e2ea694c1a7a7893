// Which frame a playing preview renders next when it may be behind its clock.
//
// Frames are asked in increasing order only: the clips decode forward and never go back to a key
// frame while playing. A player that keeps up renders the frame due once the render is done. One
// that falls behind cannot reach that frame by decoding every frame on the way within a render of
// bounded length (RenderStepLimit): it steps on by what a render may decode, and frames are left
// out evenly. Where the clock has passed a key frame that such a step does not reach, the step goes
// to that key frame and decoding starts anew there (a seek forward costs one key frame, not every
// frame before it), so the picture comes back to the clock at each key frame: a slow stretch costs
// frames, not sync.
#pragma once

#include <cstdint>

namespace ve {

struct PlayStep {
    int64_t index = 0; // the frame to render (its index in the play segment)
    bool jump = false; // the clips start decoding anew at a key frame after the frames in hand
    int64_t from = 0;  // the first frame decoded for it: the one after the frame rendered last, or
                       // the key frame's when it jumps (index - from + 1 frames are decoded)
};

// rendered: the frame rendered last (-1: none yet). floor: the lowest frame it may take (the frame
// named to the clips as the next one; never below rendered + 1 once a frame was rendered). due:
// the frame due on the clock once this render is done. limit: the most frames one step may decode
// on (RenderStepLimit::maxStep; INT64_MAX: no bound known yet). restart: the first frame from
// which the due frame decodes from a key frame of its clips (-1: unknown).
PlayStep choosePlayStep(int64_t rendered, int64_t floor, int64_t due, int64_t limit, int64_t restart);

// Whether a playing preview's clips decode the pictures nothing refers to without the loop filter
// (deblocking, SAO): those pictures a little rougher for less decoding of an H.264 or HEVC stream,
// so that a player behind its clock leaves fewer frames out. On from the first render behind the clock (it
// leaves frames out, or its frame is due before the render is done), off again once kOnTimeRenders renders in
// a row kept up, so that a single late frame (a clip opening) does not make the play rough. A paused or
// exported frame never depends on it: those ask exact pictures.
class LoopFilterRule {
public:
    static constexpr int kOnTimeRenders = 30;
    // A render steps on to its frame; behind: as above. Returns whether that render skips the
    // loop filter.
    bool observe(bool behind);
    bool skipping() const { return m_skip; }

private:
    bool m_skip = false;
    int m_onTime = 0; // renders in a row that kept up while skipping
};

} // namespace ve
