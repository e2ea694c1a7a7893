#pragma once
// Encodes captured 16-bit interleaved PCM into an audio file (container by name, e.g. "mp3"),
// converting rate and channel count to the output's. Used on the recorder's thread only.
#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVAudioFifo;
struct AVFrame;
struct AVPacket;

namespace audiorec {

class RecorderEncoder {
public:
    RecorderEncoder() = default;
    ~RecorderEncoder();
    RecorderEncoder(const RecorderEncoder&) = delete;
    RecorderEncoder& operator=(const RecorderEncoder&) = delete;

    // Creates the file and writes its header; false (and nothing left open) on failure.
    bool Open(const std::string& path, const char* format, int bitRateK, int outRate, int outChannels,
              int inRate, int inChannels);
    bool Write(const int16_t* samples, int frames);
    // Writes what is buffered and the trailer, and closes the file.
    bool Finish();

private:
    bool encodeFifo(bool flush);
    bool sendFrame(AVFrame* frame);
    void close();

    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_codec = nullptr;
    SwrContext* m_swr = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_inRate = 0;
    int64_t m_pts = 0;
    bool m_headerWritten = false;
};

} // namespace audiorec
