// How far a player that falls behind may step on in one render without freezing the picture.
//
// A render that steps k frames on costs the decoding of every frame on the way besides the picture
// it shows. When decoding a frame takes near a frame's length, stepping on to the frame due once
// the render is done asks a longer step each time: the picture stands for seconds while the sound
// runs on. The limit keeps each render within a longest time, so frames are left out evenly. It
// counts all of a render's time as the frames' it stepped over (recent renders, older ones counting
// less): the time is split between renders unevenly (the read-ahead decodes part of a step during
// the render before it), and that guess never takes a longer step for cheaper than it is.
#pragma once

#include <cstdint>

namespace ve {

class RenderStepLimit {
public:
    // A render that stepped `frames` frames on from the one before took `tookUs` µs.
    void observe(int64_t frames, int64_t tookUs);
    // The most frames one step may take so that a render lasts about limitUs (at least 1);
    // INT64_MAX before any render took time.
    int64_t maxStep(int64_t limitUs) const;
    // µs of rendering per frame stepped, smoothed (for tests).
    double perFrameUs() const { return m_frames > 0 ? m_took / m_frames : 0; }

private:
    double m_frames = 0, m_took = 0;
};

} // namespace ve
