// Media files the engine tests (and benchmarks) make for themselves with the ffmpeg command line,
// in a temporary folder removed when the fixture goes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vetest {

// The folder where test media are made once per build folder and shared by every test process
// (VANTELO_TEST_MEDIA_DIR, else the build folder's); empty when there is none.
std::string sharedMediaFolder();

// Runs ffmpeg with the given arguments (no shell, after -nostdin -y -v error); true when it exits
// with 0. A file made from lavfi sources alone into an absolute path is made once in the shared
// media folder and copied from there afterwards (the same arguments make the same file).
bool runFfmpeg(const std::vector<std::string>& args);

// The same, timed: wall time and the process's peak resident memory (benchmarks).
struct FfmpegRun {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0; // user + system, the operating system's own accounting of the child
    long peakKb = 0;
    long minorFaults = 0; // pages the process was given fresh (or found again)
};
FfmpegRun runFfmpegTimed(const std::vector<std::string>& args);

// A temporary folder that removes itself.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// The pattern clip: 160 × 120, 25 frames per second, 2 s, H.264 with B-frames and a key frame every
// 25 frames (0 s and 1 s), AAC sine of 440 Hz. The left half of frame N is a flat grey of luma
// 16 + 4N; in the right half a white bar 8 px wide starts at x = 80 + (3N mod 72).
struct PatternClip {
    static constexpr int kWidth = 160, kHeight = 120, kFps = 25, kFrames = 50, kGop = 25;
    // The BGRA grey value of the left half of frame n (limited-range luma converted to full range).
    static double leftGrey(int frame) { return (4.0 * frame) * 255.0 / 219.0; }
    static int barLeft(int frame) { return 80 + (3 * frame) % 72; }
};

bool makePatternClip(const std::string& path);
// 160 × 90 with a white column at x < 20, stored with a quarter-turn display matrix; shown as
// ffmpeg shows it, the white column lies along the bottom edge.
bool makeRotatedClip(const std::string& path);
// 120 × 90 pixels of sample aspect 4:3 (displayed 16:9), 1 s.
bool makeAnamorphicClip(const std::string& path);
// A still picture of size w × h in the format of the file's extension (png, jpg, bmp, webp).
bool makePicture(const std::string& path, int width, int height);
// A PNG of 69 bytes that announces width × height 8-bit RGB pixels: its header, one data chunk
// holding only the first row's filter byte, and its end. A decoder that trusts the header
// allocates the whole picture (20000 × 20000: 1.2 GB) before finding the data missing.
bool makeHeaderOnlyPng(const std::string& path, uint32_t width, uint32_t height);
// An animated GIF, 64 × 48, 10 frames per second, 1 s.
bool makeGif(const std::string& path);
// Audio only: seconds of sine of the given amplitude (0..1) and then seconds of silence, 44.1 kHz
// stereo, in the format of the extension (wav, mp3).
bool makeTone(const std::string& path, double toneSeconds, double amplitude, double silenceSeconds);
// Clips whose pictures tell their frame index (the frame's place in presentation order): 64 × 32,
// bit b of the index is column b (x from 8b to 8b + 7) white, else black; 8 bits. H.264 with
// B-frames in MP4 unless said otherwise. Frame j lies exactly at its nominal time in the file.
struct IndexClip {
    static constexpr int kWidth = 64, kHeight = 32, kBits = 8;
};
// Constant rate num/den frames per second, seconds long (frames: ⌈seconds × rate⌉).
bool makeIndexClip(const std::string& path, int rateNum, int rateDen, double seconds);
// One index clip in a folder of its own that lasts as long as the value (window tests keep one
// for the whole process: `static const IndexClipFile clip("index6s.mp4", 25, 6);`).
struct IndexClipFile {
    TempDir dir;
    std::string path;
    bool ok = false;
    IndexClipFile(const char* name, int fps, double seconds)
        : path(dir.file(name)), ok(makeIndexClip(path, fps, 1, seconds)) {}
};
// Variable rate, as a phone switching rate: frames 0–29 at j/30 s, frames 30–41 at 1 + (j − 30)/12 s.
bool makeVariableRateIndexClip(const std::string& path);
struct VariableRateIndexClip {
    static constexpr int kFrames = 42;
    // Frame j's time as a fraction num / 60 s.
    static int64_t timeSixtieths(int j) { return j < 30 ? 2 * j : 60 + 5 * (j - 30); }
};
// MPEG-2 index clips in MPEG program streams, 25 frames per second, a key frame every 12 frames,
// with the muxer's own start time (about 0.5 s).
struct ProgramStreamKind {
    bool bFrames = true; // two B-frames between references; else FFmpeg's default (none)
    bool sound = false;  // MP2 sound, as FFmpeg puts in a program stream by default
    // The file starts with the second group of pictures of an open-GOP stream: its first B-frames
    // refer to a picture that is not in the file (a recording cut at a group's start). Frames
    // 12 … 74 of a 3 s stream, the B-frames before frame 12 undecodable; else frames 0 … 49 (2 s).
    bool openFirstGop = false;
};
bool makeProgramStreamIndexClip(const std::string& path, const ProgramStreamKind& kind = {});
// The index shown by a BGRA picture of an index clip at any size; -1 when a column is neither
// clearly black nor clearly white.
int readFrameIndex(const uint8_t* bgra, int width, int height, int stride);

// A 1080p H.264 clip of the given length (benchmarks).
bool makeLongClip(const std::string& path, int seconds, int width, int height);

} // namespace vetest
