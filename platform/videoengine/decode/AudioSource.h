// The sound of one file as float stereo at 48 kHz for the mixer, played at a speed (which moves
// the pitch with it). Reads on from where the last read ended without seeking.
#pragma once

#include "videoengine/common/FfmpegUtil.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SwrContext;

namespace ve {

class AudioSource {
public:
    // Null when the file has no decodable sound.
    static std::unique_ptr<AudioSource> open(const std::string& path, double speed);
    ~AudioSource();

    // Writes `frames` stereo sample frames of the sound from source time `time` (µs from the file's
    // start) on; where the file has no sound (past its end) the frames are zero.
    void read(int64_t time, int frames, float* out);
    double speed() const { return m_speed; }

private:
    AudioSource() = default;
    int64_t firstSampleTs(int64_t fallback); // the first decoded sample's time (stream time base)
    bool seek(int64_t time);
    bool decodeMore(); // appends converted samples to m_buffer; false at the end
    double sampleDuration() const { return m_speed * 1e6 / kMixerRate; } // source µs per output frame

    std::string m_path;
    double m_speed = 1;
    FormatPtr m_format;
    CodecPtr m_decoder;
    PacketPtr m_packet;
    FramePtr m_frame;
    SwrContext* m_swr = nullptr;
    int m_stream = -1;
    AVRational m_timeBase{1, 1};
    int64_t m_startTs = 0;       // the first sample's time (stream time base): source time 0
    int64_t m_preroll = 0;       // µs the codec asks to decode before a seek's target
    std::vector<float> m_buffer; // interleaved stereo, first frame at m_bufferTime
    size_t m_bufferOffset = 0;   // frames already taken from the front of m_buffer
    double m_bufferTime = 0;     // source µs of the frame at m_bufferOffset
    bool m_positioned = false;
    bool m_ended = false;
    std::vector<float> m_convert;
};

} // namespace ve
