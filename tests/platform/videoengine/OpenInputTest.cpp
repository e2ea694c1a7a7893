// Opening user media: only the named file is ever opened. Playlists, concatenation lists and
// picture patterns that would read other files are refused before they read anything, the
// opening is bounded in time, and ordinary media still open on every path.
#include "support/MediaFixtures.h"
#include "support/TestMedia.h"
#include "videoengine/VideoEngine.h"
#include "videoengine/common/FfmpegUtil.h"
#include "videoengine/decode/AudioSource.h"
#include "videoengine/decode/SnapshotReader.h"
#include "videoengine/decode/VideoSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace OpenInputTest_cpp {

using vetest::testMedia;

namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so the text is complete on disk before a test opens the path. Binary mode writes the line
// ends as given.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The segment name goes in as it stands; a bare name such as seg.ts is resolved against the
// playlist's own folder. The closing ENDLIST tag marks the list as complete, so a reader has no
// reason to wait for more segments.
std::string hlsPlaylist(const std::string& segment) {
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n" + segment +
           "\n#EXT-X-ENDLIST\n";
}

// The first line is the signature by which FFmpeg recognises a concat list from its content,
// whatever the file's extension says.
std::string concatList(const std::string& file) {
    return "ffconcat version 1.0\nfile '" + file + "'\n";
}

// Runs work, which must finish on its own. Should it hang on the FIFO, a writer is opened to
// release it, and the test fails.
template <typename T> T finishesWithoutTheFifo(const std::string& fifo, std::function<T()> work) {
    // The async policy forces a thread of its own. A deferred task would make wait_for return at
    // once without having run the work.
    auto future = std::async(std::launch::async, std::move(work));
    if (future.wait_for(std::chrono::seconds(120)) != std::future_status::ready) { // a hang guard
        ADD_FAILURE() << "hung on the FIFO " << fifo;
        // Opening a FIFO for writing without blocking succeeds only if a reader has it open or is
        // waiting in its own open; otherwise it fails at once. Closing the descriptor then gives
        // the reader end of file, so the stuck work can go on.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    // Waits for the work to end even after a reported hang, so references the work captured from
    // the caller stay valid while it runs.
    return future.get();
}

// Every way the engine opens a user's file, each answering whether it opened.
struct OpenPath {
    const char* name;
    std::function<bool(const std::string&)> opens;
};

// The order matters: tests take the first entry as the probe and index 1 as the snapshot, so new
// paths belong at the end.
const std::vector<OpenPath>& openPaths() {
    static const std::vector<OpenPath> paths = {
        {"probe",
         [](const std::string& p) {
             int64_t duration = 0;
             RD_VE_AUDIO_INFO audio{};
             RD_VE_VIDEO_INFO video{};
             return rdVEGetMediaInfoLite(p.c_str(), &duration, &audio, &video) == VE_RESULT_OK;
         }},
        {"snapshot",
         [](const std::string& p) {
             HMEDIASNAPSHOT h = rdVEMediaSnapshotOpen(p.c_str());
             if (h)
                 rdVEMediaSnapshotClose(h);
             return h != nullptr;
         }},
        {"renderer video source",
         [](const std::string& p) { return ve::VideoSource::open(p, 1) != nullptr; }},
        {"renderer audio source",
         [](const std::string& p) { return ve::AudioSource::open(p, 1.0) != nullptr; }},
        {"waveform",
         [](const std::string& p) {
             float points[4] = {};
             return rdVECreateAudioDBPoint(p.c_str(), 0, 100000, 4, points) == VE_RESULT_OK;
         }},
        {"reverse",
         [](const std::string& p) {
             // Declared before the job, so the output folder outlives it.
             vetest::TempDir out;
             HMEDIAREVERSE job = rdVEMediaReverseCreate();
             rdVEMediaReverseSetInputFile(job, p.c_str());
             rdVEMediaReverseSetOutputPath(job, out.file("reversed.mp4").c_str());
             // The answer is the encode's result alone, kept in a variable so that the job is
             // closed on success and failure alike.
             const bool ok = rdVEMediaReverseEncode(job) == VE_RESULT_OK;
             rdVEMediaReverseClose(job);
             return ok;
         }},
    };
    return paths;
}

// Gives each test its own folder with a film, a transport stream and a FIFO, side by side so that
// lists can name them without a path.
class OpenInput : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes the test body be skipped, so the tests can rely on the three
        // files being there.
        ASSERT_TRUE(testMedia().ok);
        std::filesystem::copy_file(testMedia().clip, dir.file("clip.mp4"));
        // The streams are copied, not encoded again: the segment holds the clip's own pictures and
        // sound in a container that a playlist can name.
        ASSERT_TRUE(
            vetest::runFfmpeg({"-i", testMedia().clip, "-c", "copy", "-f", "mpegts", dir.file("seg.ts")}));
        // With no writer, a plain blocking open of this FIFO for reading waits without end, which
        // turns an unwanted open into a hang that can be noticed.
        ASSERT_EQ(::mkfifo(dir.file("fifo.ts").c_str(), 0600), 0);
    }
    vetest::TempDir dir;
};

} // namespace

TEST_F(OpenInput, PlaylistsAndListsThatReadOtherFilesAreRefusedOnEveryPath) {
    // Named like a film; each would import the other file's pictures and sound as its own.
    writeText(dir.file("hls.mp4"), hlsPlaylist("seg.ts"));
    writeText(dir.file("concat.mp4"), concatList("clip.mp4"));
    for (const char* file : {"hls.mp4", "concat.mp4"}) {
        for (const OpenPath& path : openPaths())
            EXPECT_FALSE(path.opens(dir.file(file))) << path.name << " opened " << file;
    }
    // The files they name open as themselves.
    for (const OpenPath& path : openPaths())
        EXPECT_TRUE(path.opens(dir.file("clip.mp4"))) << path.name;
    // Shows that the segment is readable by itself, so the playlist's refusal above is not due to
    // a bad segment.
    EXPECT_TRUE(openPaths().front().opens(dir.file("seg.ts")));
}

TEST_F(OpenInput, AFifoNamedByAPlaylistOrAListIsNeverWaitedFor) {
    writeText(dir.file("hls.mp4"), hlsPlaylist("fifo.ts"));
    writeText(dir.file("concat.mp4"), concatList("fifo.ts"));
    // The FIFO is also asked for directly: as the named file it must be refused without waiting
    // for a writer.
    for (const char* file : {"hls.mp4", "concat.mp4", "fifo.ts"}) {
        for (const OpenPath& path : openPaths()) {
            const std::string target = dir.file(file);
            const bool opened =
                finishesWithoutTheFifo<bool>(dir.file("fifo.ts"), [&] { return path.opens(target); });
            EXPECT_FALSE(opened) << path.name << " opened " << file;
        }
    }
}

TEST_F(OpenInput, APicturePatternIsAFileNameNotASequence) {
    ASSERT_TRUE(vetest::makePicture(dir.file("img001.png"), 32, 32));
    ASSERT_TRUE(vetest::makePicture(dir.file("img002.png"), 32, 32));
    // Read as a pattern, the name would match img001.png and img002.png; no file has this literal
    // name, so the open must fail.
    EXPECT_FALSE(openPaths().front().opens(dir.file("img%03d.png")));
    // A file really named so is read as that one picture.
    std::filesystem::copy_file(dir.file("img001.png"), dir.file("one%03d.png"));
    ve::FormatPtr format;
    ASSERT_EQ(ve::openInputFile(dir.file("one%03d.png"), format), 0);
    EXPECT_EQ(format->nb_streams, 1u);
}

TEST_F(OpenInput, AnOpenedInputMayOpenNoOtherFile) {
    ve::FormatPtr format;
    ASSERT_EQ(ve::openInputFile(dir.file("clip.mp4"), format), 0);
    ASSERT_NE(format->io_open, nullptr);
    AVIOContext* pb = nullptr;
    const std::string other = "file:" + dir.file("seg.ts");
    // The hook must refuse before it opens anything: pb stays null here, and for the FIFO below an
    // open made before the check would block.
    EXPECT_EQ(format->io_open(format.get(), &pb, other.c_str(), AVIO_FLAG_READ, nullptr), AVERROR(EPERM));
    EXPECT_EQ(pb, nullptr);
    const std::string fifo = "file:" + dir.file("fifo.ts");
    EXPECT_EQ(format->io_open(format.get(), &pb, fifo.c_str(), AVIO_FLAG_READ, nullptr), AVERROR(EPERM));
    const std::string self = "file:" + dir.file("clip.mp4");
    // The name alone is not enough: the same file is refused when asked for writing.
    EXPECT_EQ(format->io_open(format.get(), &pb, self.c_str(), AVIO_FLAG_WRITE, nullptr), AVERROR(EPERM));
    // The named file itself may be opened again (a single picture is read that way).
    ASSERT_EQ(format->io_open(format.get(), &pb, self.c_str(), AVIO_FLAG_READ, nullptr), 0);
    avio_closep(&pb);
    // Reading after the open is not bounded by the opening's deadline.
    AVPacket* packet = av_packet_alloc();
    int packets = 0;
    while (av_read_frame(format.get(), packet) >= 0) {
        ++packets;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    EXPECT_GT(packets, 50);
}

TEST_F(OpenInput, OpeningEndsAtItsDeadline) {
    ve::FormatPtr format;
    // A limit of 0 ms has run out as the open begins, so it ends with the interrupt error and
    // leaves format null. The same file opens below with the usual limit, so the deadline alone
    // made the difference.
    EXPECT_EQ(ve::openInputFile(dir.file("clip.mp4"), format, true, 0), AVERROR_EXIT);
    EXPECT_EQ(format, nullptr);
    EXPECT_EQ(ve::openInputFile(dir.file("clip.mp4"), format, true, ve::kOpenInputTimeoutMs), 0);
}

TEST(OpenInputFormats, RefusedAreExactlyTheFormatsThatOpenFurtherFiles) {
    // A format that this FFmpeg build lacks is skipped here, while the ordinary formats below must
    // be present.
    for (const char* name : {"hls", "concat", "dash", "imf", "vobsub", "mlv", "sdp", "rtsp"}) {
        if (const AVInputFormat* f = av_find_input_format(name))
            EXPECT_TRUE(ve::opensFurtherFiles(f)) << name;
    }
    for (const char* name : {"mov", "matroska", "mpegts", "avi", "wav", "mp3", "gif", "image2", "png_pipe"}) {
        const AVInputFormat* f = av_find_input_format(name);
        ASSERT_NE(f, nullptr) << name;
        EXPECT_FALSE(ve::opensFurtherFiles(f)) << name;
    }
}

TEST(OpenInputFormats, OrdinaryMediaStillOpen) {
    const auto& m = testMedia();
    ASSERT_TRUE(m.ok);
    for (const std::string& file : {m.clip, m.rotated, m.png, m.jpg, m.bmp, m.webp, m.gif, m.mp3, m.wav}) {
        ve::FormatPtr format;
        EXPECT_EQ(ve::openInputFile(file, format), 0) << file;
        EXPECT_TRUE(openPaths().front().opens(file)) << file;
    }
    for (const std::string& file : {m.clip, m.png, m.bmp, m.gif})
        EXPECT_TRUE(openPaths()[1].opens(file)) << "snapshot of " << file;
}

} // namespace OpenInputTest_cpp
