/*
 * Makes the media files that tests read and hands out their paths in one struct. The first call to
 * testMedia fills in the paths, then either takes a finished set from the shared folder or makes
 * the files and marks the folder complete. With a shared folder, a file lock is held from before
 * that check until the end; without one, a temporary folder is used and the set is made anew in
 * each process. The paths are filled in even if making fails, so `ok` tells whether the files can
 * be used.
 */
#include "support/TestMedia.h"

#include "support/FileLock.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <utility>

namespace vetest {

namespace {

// CTest runs each case in a process of its own: the media are made once into the shared media
// folder under a file lock, so parallel cases wait for the first, and reused.
class MediaFolder {
public:
    MediaFolder() {
        const std::string shared = sharedMediaFolder();
        if (!shared.empty()) {
            std::error_code ec;
            // A folder marked complete is reused as it stands, so files made in a new way need a
            // new name here.
            m_path = shared + "/engine-v3";
            std::filesystem::create_directories(m_path, ec);
            // Taken only after the folder was created, since the lock file lies in it.
            m_lock.emplace(m_path + "/.lock");
        } else {
            m_temp.emplace();
            m_path = m_temp->path();
        }
    }
    void release() { m_lock.reset(); }
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }
    // A temporary folder never counts as complete, and markComplete leaves no marker there.
    bool complete() const { return !m_temp && std::filesystem::exists(file(".complete")); }
    void markComplete() const {
        if (!m_temp)
            std::ofstream(file(".complete")) << "1\n";
    }

private:
    std::optional<TempDir> m_temp;
    std::string m_path;
    std::optional<FileLock> m_lock;
};

} // namespace

const TestMedia& testMedia() {
    static MediaFolder dir;
    static TestMedia media = [] {
        TestMedia m;
        m.clip = dir.file("pattern.mp4");
        m.rotated = dir.file("rotated.mp4");
        m.anamorphic = dir.file("anamorphic.mp4");
        m.png = dir.file("still.png");
        m.jpg = dir.file("still.jpg");
        m.bmp = dir.file("still.bmp");
        m.webp = dir.file("still.webp");
        m.gif = dir.file("anim.gif");
        m.mp3 = dir.file("tone.mp3");
        m.wav = dir.file("tone.wav");
        m.truncated = dir.file("truncated.mp4");
        m.cutShort = dir.file("cutshort.mp4");
        m.noise = dir.file("noise.mp4");
        // Only a path: no step below makes this file.
        m.missing = dir.file("missing.mp4");
        const std::pair<int, int> rates[] = {{24000, 1001}, {24, 1}, {25, 1},       {30000, 1001},
                                             {30, 1},       {50, 1}, {60000, 1001}, {60, 1}};
        for (const auto& [num, den] : rates) {
            const std::string name = "cfr" + std::to_string(num) + "_" + std::to_string(den);
            m.indexClips.push_back({name, dir.file("index-" + name + ".mp4"), num, den});
        }
        // Must stay last, as its maker takes indexClips.back(). The rate 0 makes the constant-rate
        // loop skip it.
        m.indexClips.push_back({"vfr", dir.file("index-vfr.mp4"), 0, 0});
        const std::pair<const char*, ProgramStreamKind> streams[] = {
            {"BFrames", {true, false, false}},        {"BFramesSound", {true, true, false}},
            {"NoBFramesSound", {false, true, false}}, {"NoBFrames", {false, false, false}},
            {"OpenFirstGop", {true, true, true}},
        };
        for (const auto& [name, kind] : streams)
            m.programStreams.push_back({name, dir.file(std::string("index-ps-") + name + ".mpg"), kind});
        if (dir.complete()) {
            m.ok = true;
            dir.release();
            return m;
        }
        // The chain stops at the first failure, and its order matters: cutShort is copied from the
        // pattern clip. With faststart the index lies at the front of that copy and survives when
        // the end is cut off.
        bool ok = !dir.path().empty() && makePatternClip(m.clip) && makeRotatedClip(m.rotated) &&
                  makeAnamorphicClip(m.anamorphic) && makePicture(m.png, 64, 48) &&
                  makePicture(m.jpg, 64, 48) && makePicture(m.bmp, 64, 48) && makePicture(m.webp, 64, 48) &&
                  makeGif(m.gif) && makeTone(m.mp3, 1.0, 0.5, 0.0) && makeTone(m.wav, 1.0, 0.5, 1.0) &&
                  runFfmpeg({"-i", m.clip, "-c", "copy", "-movflags", "+faststart", m.cutShort}) &&
                  makeVariableRateIndexClip(m.indexClips.back().path) &&
                  std::all_of(m.programStreams.begin(), m.programStreams.end(),
                              [](const auto& s) { return makeProgramStreamIndexClip(s.path, s.kind); });
        for (const TestMedia::IndexSource& source : m.indexClips)
            ok = ok &&
                 (source.rateNum == 0 || makeIndexClip(source.path, source.rateNum, source.rateDen, 2.0));
        if (ok) {
            std::ifstream in(m.clip, std::ios::binary);
            std::vector<char> head(4096);
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            std::ofstream(m.truncated, std::ios::binary).write(head.data(), in.gcount());
            // Multiplied before dividing, as 6 / 10 alone is 0 in integers: 1000 bytes become 600.
            std::filesystem::resize_file(m.cutShort, std::filesystem::file_size(m.cutShort) * 6 / 10);
            // The fixed seed gives the same 20000 bytes on each run.
            std::mt19937 random(42);
            std::ofstream out(m.noise, std::ios::binary);
            for (int i = 0; i < 20000; ++i)
                out.put(static_cast<char>(random() & 0xff));
        }
        m.ok = ok;
        // Marked only after everything was made, and before the lock is released, so a waiting
        // process finds the set finished. After a failure there is no new marker, and the next
        // process tries again.
        if (ok)
            dir.markComplete();
        dir.release();
        return m;
    }();
    return media;
}

} // namespace vetest
