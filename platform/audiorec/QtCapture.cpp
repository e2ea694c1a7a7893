// The system's microphones through Qt Multimedia: the device list from QMediaDevices, capture
// by a QAudioSource in push mode on the GUI thread (blocks arrive with the event loop and are
// handed on at once; the recorder encodes on its own thread).
#include "audiorec/AudioCapture.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <algorithm>
#include <cmath>
#include <vector>

namespace audiorec {

namespace {

// Converts one block of the device's samples to signed 16-bit.
void toInt16(const QAudioFormat& f, const char* data, qint64 bytes, std::vector<int16_t>& out) {
    // The sample size is 0 for an unknown format, which gives an empty block instead of a division
    // by zero. n counts the samples of all channels, not frames.
    const int bps = f.bytesPerSample();
    const qint64 n = bps > 0 ? bytes / bps : 0;
    out.resize(size_t(n));
    for (qint64 i = 0; i < n; ++i) {
        const char* p = data + i * bps;
        switch (f.sampleFormat()) {
        case QAudioFormat::UInt8:
            // Unsigned 8-bit sound is silent at 128: 128 becomes 0, 0 becomes -32768 and 255
            // becomes 32512.
            out[size_t(i)] = int16_t((int(uint8_t(*p)) - 128) << 8);
            break;
        case QAudioFormat::Int16: {
            int16_t v;
            // Copied rather than read through a cast pointer, because data is a plain byte buffer
            // with no promise of alignment.
            memcpy(&v, p, 2);
            out[size_t(i)] = v;
            break;
        }
        case QAudioFormat::Int32: {
            int32_t v;
            memcpy(&v, p, 4);
            // Keeps the upper half: 0x12345678 becomes 0x1234.
            out[size_t(i)] = int16_t(v >> 16);
            break;
        }
        case QAudioFormat::Float: {
            float v;
            memcpy(&v, p, 4);
            // Clamped before scaling, since a sample beyond full scale would not fit 16 bits. 1.0
            // gives 32767, -1.0 gives -32767.
            out[size_t(i)] = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
            break;
        }
        default:
            out[size_t(i)] = 0;
        }
    }
}

// The format is settled on construction, so Format() can be asked before Start. Start creates the
// source, its readyRead signal drives drain() from the event loop, and Stop takes the source down
// again.
class QtCaptureStream : public CaptureStream {
public:
    QtCaptureStream(const QAudioDevice& device, const PcmFormat& wanted) : m_device(device) {
        QAudioFormat f;
        f.setSampleRate(wanted.sampleRate);
        f.setChannelCount(wanted.channels);
        f.setSampleFormat(QAudioFormat::Int16);
        // A device that cannot give the wanted format is used at its preferred rate and channel
        // count, in 16 bits if it can, else in its own sample type, which drain() converts.
        // Wanting 44100 Hz stereo from a device that prefers 48000 Hz mono gives 48000 Hz mono, so
        // callers must go by Format().
        if (!device.isFormatSupported(f)) {
            f = device.preferredFormat();
            QAudioFormat asInt16 = f;
            asInt16.setSampleFormat(QAudioFormat::Int16);
            if (device.isFormatSupported(asInt16))
                f = asInt16;
        }
        m_format = f;
    }
    ~QtCaptureStream() override { Stop(); }

    PcmFormat Format() const override { return {m_format.sampleRate(), m_format.channelCount()}; }

    bool Start(PcmSink sink) override {
        if (m_format.sampleRate() <= 0 || m_format.channelCount() <= 0)
            return false;
        m_sink = std::move(sink);
        m_source = std::make_unique<QAudioSource>(m_device, m_format);
        // The returned device belongs to the source, so m_io has to be cleared wherever the source
        // is reset.
        m_io = m_source->start();
        if (!m_io || m_source->error() != QAudio::NoError) {
            m_source.reset();
            m_io = nullptr;
            return false;
        }
        // With m_io as the context object the connection ends when that device is destroyed, so
        // the lambda is not called for a source that is gone.
        QObject::connect(m_io, &QIODevice::readyRead, m_io, [this] { drain(); });
        return true;
    }
    void Pause() override {
        if (m_source)
            m_source->suspend();
    }
    void Resume() override {
        if (m_source)
            m_source->resume();
    }
    void Stop() override {
        if (!m_source)
            return;
        // Hands on what is still buffered, which could not be read once the source is gone. The
        // destructor comes through here too, so whatever the sink uses must still be alive at that
        // point.
        drain();
        m_source->stop();
        m_source.reset();
        m_io = nullptr;
    }

private:
    void drain() {
        if (!m_io)
            return;
        const QByteArray data = m_io->readAll();
        const int frameBytes = m_format.bytesPerFrame();
        if (data.isEmpty() || frameBytes <= 0)
            return;
        toInt16(m_format, data.constData(), data.size(), m_samples);
        // The sink counts frames, not samples: 3840 bytes of stereo float at 8 bytes a frame are
        // 480 frames, with 960 values in m_samples.
        if (m_sink)
            m_sink(m_samples.data(), int(data.size() / frameBytes));
    }

    QAudioDevice m_device;
    QAudioFormat m_format;
    std::unique_ptr<QAudioSource> m_source;
    QIODevice* m_io = nullptr;
    PcmSink m_sink;
    // Reused from block to block, so the pointer given to the sink is good only during the call.
    std::vector<int16_t> m_samples;
};

class QtCaptureBackend : public CaptureBackend {
public:
    QStringList Devices() override {
        QStringList names;
        for (const QAudioDevice& d : QMediaDevices::audioInputs())
            names << d.description();
        return names;
    }
    QStringList DeviceIds() override {
        QStringList ids;
        for (const QAudioDevice& d : QMediaDevices::audioInputs())
            ids << QString::fromUtf8(d.id());
        return ids;
    }
    int DefaultDevice() override {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        const QAudioDevice def = QMediaDevices::defaultAudioInput();
        // Compared by identifier, as two devices may share a description. When the default is not
        // in the list the first input stands in for it, and -1 is left for an empty list.
        for (int i = 0; i < inputs.size(); ++i)
            if (inputs[i].id() == def.id())
                return i;
        return inputs.isEmpty() ? -1 : 0;
    }
    // The index counts in the list as it is now, read afresh, in the same order as Devices() and
    // DeviceIds().
    std::unique_ptr<CaptureStream> Open(int index, const PcmFormat& wanted) override {
        const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
        if (index < 0 || index >= inputs.size())
            return nullptr;
        return std::make_unique<QtCaptureStream>(inputs[index], wanted);
    }
};

} // namespace

std::shared_ptr<CaptureBackend> MakeQtCaptureBackend() {
    return std::make_shared<QtCaptureBackend>();
}

} // namespace audiorec
