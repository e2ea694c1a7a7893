// The encode loop of an export: picture k of the output shows timeline time k / fps; the sound of
// that frame's span is mixed with it. Three threads work side by side: the calling thread draws the
// pictures, a mixer thread mixes their sound a few pictures ahead, and an encoder thread converts
// each picture (handing its buffer back to the drawing at once) and encodes picture and sound.
#pragma once

#include "videoengine/common/YuvFromBgra.h"
#include "videoengine/encode/EncoderSettings.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace ve {

struct ExportSources {
    // Draws timeline time t into a picture of EncoderSettings width × height (opaque BGRA, rows of
    // stride bytes). Returns VE_RESULT_OK or an engine result.
    std::function<int(int64_t t, uint8_t* bgra, int stride)> render;
    // Optional: draws timeline time t straight into 4:2:0 planes (8-bit, limited range, in the
    // matrix given) of EncoderSettings width × height when the frame allows it, sparing the
    // encoder's conversion. Returns kNeedsBgra, having drawn nothing, when render must draw the
    // frame instead.
    static constexpr int kNeedsBgra = 2;
    std::function<int(int64_t t, uint8_t* const planes[3], const int strides[3], YuvMatrix matrix)> renderYuv;
    // Mixes frames sample frames of float stereo at 48 kHz from timeline time t.
    std::function<int(int64_t t, int frames, float* stereo)> mix;
};

// Shared with the callers that poll, hold and stop an export from other threads.
struct ExportControl {
    std::atomic<bool> stop{false};
    std::atomic<int> percent{0}; // never goes down during one export

    // Held, the export makes no further picture or sound (while its user is asked whether to stop
    // it): the drawing waits before its next picture, and the encoder and the mixer, which the
    // drawing bounds, stop after the few pictures and sound blocks already under way. Released, it
    // goes on where it was; a stop ends the wait (within a poll of 50 ms).
    void hold(bool held);
    // Called before each picture (or block of sound): waits while held. False once stopped.
    bool proceed();
    // A thread waits in proceed().
    bool waiting() const { return m_waiting.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    std::atomic<bool> m_waiting{false};
};

struct ExportResult {
    bool stopped = false;
    int notifyCode = 0;  // the VE_ERROR_* notify code of a fault, 0 when none
    std::string detail;  // for the log and the callback
    int systemError = 0; // errno of the output file's operation that failed, 0 when none did
};

// The number of pictures of a timeline of the given length at fps: each frame the timeline
// reaches into, less one that only the microsecond rounding of frame times reaches.
int64_t exportFrameCount(int64_t duration, double fps);

// Frame threads for each clip's decoder during an export: half the cores this process may use,
// 2 … 4, at most the encoder's threads when those are limited. A frame-threaded decoder keeps that
// many frames decoding in the background, so the drawing rarely waits for a clip; more threads
// add memory (a set of reference pictures each) for little gain.
int exportDecoderThreads(int encoderThreads);

// Writes the file. video / audio: whether the file gets a picture stream and a sound stream.
ExportResult runExport(const EncoderSettings& settings, int64_t duration, bool video, bool audio,
                       const ExportSources& sources, ExportControl& control);

} // namespace ve
