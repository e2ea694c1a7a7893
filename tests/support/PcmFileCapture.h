#pragma once
// A capture backend for tests: each device plays a 16-bit PCM WAV file (made by FFmpeg) as if it
// were a microphone, from a thread of its own like a sound card's. Paced at speed × real time
// (then silence after the file, as a microphone keeps delivering, or nothing, as a microphone
// that heard exactly the file), or unpaced: the whole file as fast as the recorder takes it, then
// nothing.
#include "audiorec/AudioCapture.h"

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace vetest {

struct PcmClip {
    audiorec::PcmFormat format;
    std::vector<int16_t> samples; // interleaved
    bool ok = false;
};

// Reads a RIFF WAVE file of signed 16-bit samples (any chunks before "data" are skipped).
inline PcmClip readWav16(const QString& path) {
    PcmClip clip;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return clip;
    const QByteArray all = f.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return clip;
    auto u32 = [&](qsizetype at) {
        uint32_t v = 0;
        memcpy(&v, all.constData() + at, 4);
        return v;
    };
    auto u16 = [&](qsizetype at) {
        uint16_t v = 0;
        memcpy(&v, all.constData() + at, 2);
        return v;
    };
    int bits = 0;
    for (qsizetype at = 12; at + 8 <= all.size();) {
        const QByteArray id = all.mid(at, 4);
        const qsizetype size = qsizetype(u32(at + 4));
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16) {
            clip.format.channels = u16(body + 2);
            clip.format.sampleRate = int(u32(body + 4));
            bits = u16(body + 14);
        } else if (id == "data") {
            const qsizetype n = std::min(size, all.size() - body) / 2;
            clip.samples.resize(size_t(n));
            memcpy(clip.samples.data(), all.constData() + body, size_t(n) * 2);
            clip.ok = bits == 16 && clip.format.channels > 0 && clip.format.sampleRate > 0;
            return clip;
        }
        at = body + size + (size & 1);
    }
    return clip;
}

class PcmFileCaptureStream : public audiorec::CaptureStream {
public:
    PcmFileCaptureStream(PcmClip clip, double speed, bool silenceAfter, std::atomic<int>* opened)
        : m_clip(std::move(clip)), m_speed(speed), m_silenceAfter(silenceAfter), m_opened(opened) {}
    ~PcmFileCaptureStream() override { Stop(); }
    audiorec::PcmFormat Format() const override { return m_clip.format; }
    bool Start(audiorec::PcmSink sink) override {
        if (!m_clip.ok)
            return false;
        if (m_opened)
            ++*m_opened;
        m_run = true;
        m_thread = std::thread([this, sink = std::move(sink)] { deliver(sink); });
        return true;
    }
    void Pause() override { m_paused = true; }
    void Resume() override { m_paused = false; }
    void Stop() override {
        m_run = false;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void deliver(const audiorec::PcmSink& sink) {
        const int ch = m_clip.format.channels;
        const int block = m_clip.format.sampleRate / 50; // 20 ms
        const size_t total = m_clip.samples.size() / size_t(ch);
        std::vector<int16_t> silence(size_t(block) * ch, 0);
        size_t at = 0;
        auto next = std::chrono::steady_clock::now();
        while (m_run) {
            if (m_speed > 0 && (at < total || m_silenceAfter)) {
                next += std::chrono::microseconds(int64_t(20000 / m_speed));
                std::this_thread::sleep_until(next);
            } else if (at >= total) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if (m_paused)
                continue;
            if (at < total) {
                const int n = int(std::min<size_t>(size_t(block), total - at));
                sink(m_clip.samples.data() + at * ch, n);
                at += size_t(n);
            } else {
                sink(silence.data(), block);
            }
        }
    }

    PcmClip m_clip;
    double m_speed;
    bool m_silenceAfter;
    std::atomic<int>* m_opened;
    std::thread m_thread;
    std::atomic<bool> m_run{false}, m_paused{false};
};

// Devices named by names, each playing file; speed 0: unpaced. What a paced device delivers once
// the file is through.
enum class AfterTheFile { Silence, Nothing };

class PcmFileCapture : public audiorec::CaptureBackend {
public:
    PcmFileCapture(QStringList names, QString file, double speed, int defaultDevice = 0,
                   AfterTheFile after = AfterTheFile::Silence)
        : m_names(std::move(names)), m_file(std::move(file)), m_speed(speed), m_default(defaultDevice),
          m_after(after) {}
    QStringList Devices() override { return m_names; }
    int DefaultDevice() override { return m_names.isEmpty() ? -1 : m_default; }
    std::unique_ptr<audiorec::CaptureStream> Open(int index, const audiorec::PcmFormat&) override {
        if (index < 0 || index >= m_names.size())
            return nullptr;
        lastOpened = index;
        return std::make_unique<PcmFileCaptureStream>(readWav16(m_file), m_speed,
                                                      m_after == AfterTheFile::Silence, &started);
    }
    std::atomic<int> started{0}; // streams started
    int lastOpened = -1;         // device index of the last stream opened

private:
    QStringList m_names;
    QString m_file;
    double m_speed;
    int m_default;
    AfterTheFile m_after;
};

} // namespace vetest
