#include "support/TestMedia.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace vetest {

const TestMedia& testMedia() {
    static TempDir dir;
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
        m.missing = dir.file("missing.mp4");
        bool ok = !dir.path().empty() && makePatternClip(m.clip) && makeRotatedClip(m.rotated) &&
                  makeAnamorphicClip(m.anamorphic) && makePicture(m.png, 64, 48) &&
                  makePicture(m.jpg, 64, 48) && makePicture(m.bmp, 64, 48) && makePicture(m.webp, 64, 48) &&
                  makeGif(m.gif) && makeTone(m.mp3, 1.0, 0.5, 0.0) && makeTone(m.wav, 1.0, 0.5, 1.0) &&
                  runFfmpeg({"-i", m.clip, "-c", "copy", "-movflags", "+faststart", m.cutShort});
        if (ok) {
            std::ifstream in(m.clip, std::ios::binary);
            std::vector<char> head(4096);
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            std::ofstream(m.truncated, std::ios::binary).write(head.data(), in.gcount());
            std::filesystem::resize_file(m.cutShort, std::filesystem::file_size(m.cutShort) * 6 / 10);
            std::mt19937 random(42);
            std::ofstream out(m.noise, std::ios::binary);
            for (int i = 0; i < 20000; ++i)
                out.put(static_cast<char>(random() & 0xff));
        }
        m.ok = ok;
        return m;
    }();
    return media;
}

} // namespace vetest
