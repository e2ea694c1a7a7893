#include "support/MediaFixtures.h"

#include "support/FileLock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/crc.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vetest {

FfmpegRun runFfmpegTimed(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    FfmpegRun result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        execvp("ffmpeg", argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0)
        return result;
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.peakKb = usage.ru_maxrss;
    result.minorFaults = usage.ru_minflt;
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return result;
}

namespace {

// A made file's name in the cache: FNV-1a of the arguments (the output's path left out) and the
// FFmpeg libraries' versions, then the output's extension, which picks ffmpeg's format.
std::string madeFileName(const std::vector<std::string>& args) {
    uint64_t hash = 1469598103934665603ull;
    const auto add = [&hash](const std::string& text) {
        for (const unsigned char c : text + '\0')
            hash = (hash ^ c) * 1099511628211ull;
    };
    add(std::to_string(avformat_version()) + "/" + std::to_string(avcodec_version()));
    for (size_t i = 0; i + 1 < args.size(); ++i)
        add(args[i]);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    return name + std::filesystem::path(args.back()).extension().string();
}

// Whether ffmpeg makes the output from its own sources alone: every input is a lavfi graph, and
// the only path among the arguments is the output's, the last one.
bool madeFromNothing(const std::vector<std::string>& args) {
    if (args.empty() || args.back().empty() || args.back().front() != '/')
        return false;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "-i" && (i < 2 || args[i - 2] != "-f" || args[i - 1] != "lavfi"))
            return false;
        if (!args[i].empty() && args[i].front() == '/')
            return false;
    }
    return true;
}

} // namespace

std::string sharedMediaFolder() {
    const char* shared = std::getenv("VANTELO_TEST_MEDIA_DIR");
#ifdef VANTELO_TEST_MEDIA_CACHE
    if (!shared || !*shared)
        shared = VANTELO_TEST_MEDIA_CACHE;
#endif
    return shared ? shared : "";
}

bool runFfmpeg(const std::vector<std::string>& args) {
    // Files made from lavfi sources alone are made once in the shared folder and copied from there:
    // the suites ask for the same few clips, tones and pictures hundreds of times, and each ffmpeg
    // start costs about a third of a second of processor time (it loads some hundred libraries).
    // Processes that miss at the same moment (ctest starts the window suites together) wait on the
    // file's lock for the first to make it; it is made under another name and renamed into place,
    // so that no process reads a half-written one, even after a maker was killed.
    if (const std::string shared = sharedMediaFolder(); !shared.empty() && madeFromNothing(args)) {
        namespace fs = std::filesystem;
        const fs::path folder = fs::path(shared) / "made";
        const fs::path made = folder / madeFileName(args);
        std::error_code ec;
        fs::create_directories(folder, ec);
        const FileLock lock(made.string() + ".lock");
        if (!fs::exists(made, ec)) {
            std::vector<std::string> own = args;
            own.back() =
                (folder / ("making-" + std::to_string(getpid()) + "-" + made.filename().string())).string();
            if (!runFfmpegTimed(own).ok) {
                fs::remove(own.back(), ec);
                return false;
            }
            fs::rename(own.back(), made, ec);
            if (ec)
                return false;
        }
        return fs::copy_file(made, args.back(), fs::copy_options::overwrite_existing, ec) && !ec;
    }
    return runFfmpegTimed(args).ok;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantelo-ve-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

bool makePatternClip(const std::string& path) {
    return runFfmpeg(
        {"-f",
         "lavfi",
         "-i",
         "color=c=black:s=160x120:r=25:d=2",
         "-f",
         "lavfi",
         "-i",
         "sine=frequency=440:sample_rate=44100:duration=2",
         "-vf",
         "format=yuv420p,geq=lum='if(lt(X,80),16+4*N,if(between(X,80+mod(N*3,72),87+mod(N*3,72)),"
         "235,16))':cb=128:cr=128",
         "-c:v",
         "libx264",
         "-preset",
         "veryfast",
         "-crf",
         "12",
         "-g",
         "25",
         "-keyint_min",
         "25",
         "-sc_threshold",
         "0",
         "-c:a",
         "aac",
         "-b:a",
         "96k",
         "-shortest",
         path});
}

bool makeRotatedClip(const std::string& path) {
    const std::string plain = path + ".plain.mp4";
    const bool ok = runFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=160x90:r=25:d=1", "-vf",
                               "format=yuv420p,geq=lum='if(lt(X,20),235,16)':cb=128:cr=128", "-c:v",
                               "libx264", "-preset", "veryfast", plain}) &&
                    runFfmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", path});
    std::remove(plain.c_str());
    return ok;
}

bool makeAnamorphicClip(const std::string& path) {
    return runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=120x90:r=25:d=1", "-vf", "setsar=4/3", "-c:v",
                      "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", path});
}

bool makePicture(const std::string& path, int width, int height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    return runFfmpeg(
        {"-f", "lavfi", "-i", "testsrc=s=" + size + ":d=1", "-frames:v", "1", "-update", "1", path});
}

bool makeHeaderOnlyPng(const std::string& path, uint32_t width, uint32_t height) {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(char((v >> shift) & 0xFF));
    };
    auto chunk = [&](const char* type, const std::string& data) {
        be32(png, uint32_t(data.size()));
        const std::string typed = std::string(type, 4) + data;
        png += typed;
        const AVCRC* table = av_crc_get_table(AV_CRC_32_IEEE_LE);
        be32(png, av_crc(table, 0xFFFFFFFFu, reinterpret_cast<const uint8_t*>(typed.data()), typed.size()) ^
                      0xFFFFFFFFu);
    };
    std::string header;
    be32(header, width);
    be32(header, height);
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter change, no interlace
    chunk("IHDR", header);
    // A zlib stream with one stored block of one byte (the filter byte 0), Adler-32 0x00010001.
    chunk("IDAT", std::string("\x78\x01\x01\x01\x00\xfe\xff\x00\x00\x01\x00\x01", 12));
    chunk("IEND", std::string());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && written;
}

bool makeGif(const std::string& path) {
    return runFfmpeg({"-f", "lavfi", "-i", "testsrc=s=64x48:r=10:d=1", path});
}

bool makeTone(const std::string& path, double toneSeconds, double amplitude, double silenceSeconds) {
    // The same expression for both channels: an up-mix from mono would lower the level by 3 dB.
    char channel[96];
    snprintf(channel, sizeof channel, "if(lt(t\\,%g)\\,%g*sin(2*PI*440*t)\\,0)", toneSeconds, amplitude);
    char expr[256];
    snprintf(expr, sizeof expr, "aevalsrc=%s|%s:s=44100:c=stereo:d=%g", channel, channel,
             toneSeconds + silenceSeconds);
    return runFfmpeg({"-f", "lavfi", "-i", expr, path});
}

namespace {

// The index in binary: column b is white when bit b of the frame number is set.
const char* const kIndexPicture =
    "format=yuv420p,geq=lum='if(bitand(N,pow(2,floor(X/8))),235,16)':cb=128:cr=128";

} // namespace

bool makeIndexClip(const std::string& path, int rateNum, int rateDen, double seconds) {
    const std::string rate = std::to_string(rateNum) + "/" + std::to_string(rateDen);
    char length[32];
    snprintf(length, sizeof length, "%g", seconds);
    return runFfmpeg({"-f", "lavfi", "-i", "color=c=black:s=64x32:r=" + rate + ":d=" + length, "-vf",
                      kIndexPicture, "-c:v", "libx264", "-preset", "veryfast", "-crf", "12", "-bf", "2",
                      path});
}

bool makeVariableRateIndexClip(const std::string& path) {
    // Time stamps in 1/60 s: 2 per frame at 30 fps, 5 per frame at 12 fps.
    return runFfmpeg({"-f",
                      "lavfi",
                      "-i",
                      "color=c=black:s=64x32:r=30:d=3",
                      "-vf",
                      std::string("settb=1/60,setpts='if(lt(N,30),2*N,60+5*(N-30))',") + kIndexPicture,
                      "-frames:v",
                      "42",
                      "-fps_mode",
                      "passthrough",
                      "-enc_time_base",
                      "1/60",
                      "-c:v",
                      "libx264",
                      "-preset",
                      "veryfast",
                      "-crf",
                      "12",
                      "-bf",
                      "2",
                      path});
}

bool makeProgramStreamIndexClip(const std::string& path, const ProgramStreamKind& kind) {
    std::vector<std::string> video = {"-c:v", "mpeg2video", "-g", "12", "-q:v", "2"};
    if (kind.bFrames)
        video.insert(video.end(), {"-bf", "2"});
    std::vector<std::string> sound = {"-an"};
    if (kind.sound)
        sound = {"-c:a", "mp2", "-shortest"};
    if (!kind.openFirstGop) {
        std::vector<std::string> args = {"-f", "lavfi", "-i", "color=c=black:s=64x32:r=25:d=2"};
        if (kind.sound)
            args.insert(args.end(), {"-f", "lavfi", "-i", "sine=f=440:d=2"});
        args.insert(args.end(), {"-vf", kIndexPicture});
        args.insert(args.end(), video.begin(), video.end());
        args.insert(args.end(), sound.begin(), sound.end());
        args.insert(args.end(), {"-f", "mpeg", path});
        return runFfmpeg(args);
    }
    // An elementary stream (open groups: FFmpeg's default) cut at its second sequence header, then
    // put into a program stream with times made from the frame rate.
    const std::string elementary = path + ".m2v", cut = path + ".cut.m2v";
    std::vector<std::string> encode = {"-f",  "lavfi",      "-i", "color=c=black:s=64x32:r=25:d=3",
                                       "-vf", kIndexPicture};
    encode.insert(encode.end(), video.begin(), video.end());
    encode.insert(encode.end(), {"-f", "mpeg2video", elementary});
    bool ok = runFfmpeg(encode);
    if (ok) {
        std::ifstream in(elementary, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string sequenceHeader("\x00\x00\x01\xb3", 4);
        const size_t first = bytes.find(sequenceHeader);
        const size_t second = first == std::string::npos ? first : bytes.find(sequenceHeader, first + 4);
        ok = second != std::string::npos;
        if (ok)
            std::ofstream(cut, std::ios::binary) << bytes.substr(second);
    }
    if (ok) {
        std::vector<std::string> mux = {"-fflags", "+genpts", "-r", "25", "-i", cut};
        if (kind.sound)
            mux.insert(mux.end(), {"-f", "lavfi", "-i", "sine=f=440:d=3"});
        mux.insert(mux.end(), {"-c:v", "copy"});
        mux.insert(mux.end(), sound.begin(), sound.end());
        mux.insert(mux.end(), {"-f", "mpeg", path});
        ok = runFfmpeg(mux);
    }
    std::remove(elementary.c_str());
    std::remove(cut.c_str());
    return ok;
}

int readFrameIndex(const uint8_t* bgra, int width, int height, int stride) {
    if (!bgra || width < IndexClip::kBits || height < 1)
        return -1;
    int index = 0;
    const int y = height / 2;
    for (int b = 0; b < IndexClip::kBits; ++b) {
        const int x = (2 * b + 1) * width / (2 * IndexClip::kBits);
        const uint8_t* p = bgra + size_t(y) * stride + size_t(x) * 4;
        const int grey = (p[0] + p[1] + p[2]) / 3;
        if (grey > 60 && grey < 195)
            return -1;
        if (grey >= 195)
            index |= 1 << b;
    }
    return index;
}

bool makeLongClip(const std::string& path, int seconds, int width, int height) {
    const std::string source = "testsrc2=s=" + std::to_string(width) + "x" + std::to_string(height) +
                               ":r=25:d=" + std::to_string(seconds);
    return runFfmpeg({"-f", "lavfi", "-i", source, "-c:v", "libx264", "-preset", "ultrafast", "-g", "50",
                      "-pix_fmt", "yuv420p", path});
}

} // namespace vetest
