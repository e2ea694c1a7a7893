// The system's microphones through the PulseAudio client library (PulseAudio itself or
// PipeWire's PulseAudio server). Every device query makes a short connection of its own, so a
// microphone plugged in, or a sound server started, after the program began is seen the next
// time the list is read; Qt Multimedia connects once per process and never sees a server that
// was not there at its first query. Capture runs a mainloop on a thread of its own.
#include "audiorec/PulseCapture.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

namespace audiorec {

namespace {

// A connected context on a mainloop of its own; not connected when no server answers.
class Connection {
public:
    Connection() {
        m_loop = pa_mainloop_new();
        if (!m_loop)
            return;
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Vantelo");
        if (!m_context || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return;
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (state == PA_CONTEXT_READY) {
                m_ready = true;
                return;
            }
            if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                return;
        }
    }
    ~Connection() {
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ready() const { return m_ready; }
    pa_context* context() const { return m_context; }
    pa_mainloop* loop() const { return m_loop; }
    // Runs the loop until the operation has ended.
    void wait(pa_operation* op) {
        if (!op)
            return;
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING)
            if (pa_mainloop_iterate(m_loop, 1, nullptr) < 0)
                break;
        pa_operation_unref(op);
    }

private:
    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    bool m_ready = false;
};

struct Sources {
    QStringList names, ids;
    QString defaultId;
};

// The server's inputs as they are now; the monitors of its outputs are not microphones.
Sources querySources() {
    Sources out;
    Connection c;
    if (!c.ready())
        return out;
    c.wait(pa_context_get_server_info(
        c.context(),
        [](pa_context*, const pa_server_info* info, void* data) {
            if (info && info->default_source_name)
                static_cast<Sources*>(data)->defaultId = QString::fromUtf8(info->default_source_name);
        },
        &out));
    c.wait(pa_context_get_source_info_list(
        c.context(),
        [](pa_context*, const pa_source_info* info, int eol, void* data) {
            if (eol || !info || info->monitor_of_sink != PA_INVALID_INDEX)
                return;
            auto* s = static_cast<Sources*>(data);
            const QString id = QString::fromUtf8(info->name);
            s->ids << id;
            s->names << (info->description && *info->description ? QString::fromUtf8(info->description) : id);
        },
        &out));
    return out;
}

class PulseCaptureStream : public CaptureStream {
public:
    PulseCaptureStream(QString id, const PcmFormat& wanted) : m_id(std::move(id)), m_format(wanted) {}
    ~PulseCaptureStream() override { Stop(); }

    PcmFormat Format() const override { return m_format; }

    bool Start(PcmSink sink) override {
        Stop();
        m_sink = std::move(sink);
        m_stop = false;
        m_paused = false;
        std::promise<bool> opened;
        std::future<bool> result = opened.get_future();
        m_thread = std::thread([this, opened = std::move(opened)]() mutable { run(opened); });
        if (result.get())
            return true;
        m_thread.join();
        return false;
    }
    void Pause() override { m_paused = true; }
    void Resume() override { m_paused = false; }
    void Stop() override {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        if (pa_mainloop* loop = m_loop.load())
            pa_mainloop_wakeup(loop);
        m_thread.join();
    }

private:
    void run(std::promise<bool>& opened) {
        Connection c;
        pa_stream* stream = nullptr;
        if (c.ready()) {
            const pa_sample_spec spec{PA_SAMPLE_S16LE, uint32_t(m_format.sampleRate),
                                      uint8_t(m_format.channels)};
            stream = pa_stream_new(c.context(), "Recording", &spec, nullptr);
        }
        if (stream) {
            pa_stream_set_read_callback(
                stream,
                [](pa_stream* s, size_t, void* data) { static_cast<PulseCaptureStream*>(data)->read(s); },
                this);
            pa_buffer_attr attr{};
            attr.maxlength = uint32_t(-1);
            attr.fragsize = uint32_t(pa_usec_to_bytes(20000, pa_stream_get_sample_spec(stream)));
            const QByteArray device = m_id.toUtf8();
            if (pa_stream_connect_record(stream, device.constData(), &attr, PA_STREAM_ADJUST_LATENCY) < 0) {
                pa_stream_unref(stream);
                stream = nullptr;
            }
        }
        // The stream is open once the server has made it (a device that went away fails here).
        while (stream) {
            const pa_stream_state_t state = pa_stream_get_state(stream);
            if (state == PA_STREAM_READY)
                break;
            if (!PA_STREAM_IS_GOOD(state) || pa_mainloop_iterate(c.loop(), 1, nullptr) < 0) {
                pa_stream_unref(stream);
                stream = nullptr;
            }
        }
        if (stream)
            m_loop = c.loop(); // before the caller learns of it: its Stop wakes this loop
        opened.set_value(stream != nullptr);
        if (!stream)
            return;
        while (!m_stop)
            if (pa_mainloop_iterate(c.loop(), 1, nullptr) < 0)
                break;
        m_loop = nullptr;
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }

    void read(pa_stream* s) {
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_readable_size(s) > 0 && pa_stream_peek(s, &data, &bytes) == 0 && bytes > 0) {
            // A hole (no data) is dropped as well; whole frames only.
            const int frames = int(bytes / (sizeof(int16_t) * size_t(m_format.channels)));
            if (data && frames > 0 && !m_paused && !m_stop)
                m_sink(static_cast<const int16_t*>(data), frames);
            pa_stream_drop(s);
        }
    }

    QString m_id;
    PcmFormat m_format;
    PcmSink m_sink;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_paused{false};
    std::atomic<pa_mainloop*> m_loop{nullptr};
};

class PulseCaptureBackend : public CaptureBackend {
public:
    QStringList Devices() override { return querySources().names; }
    QStringList DeviceIds() override { return querySources().ids; }
    int DefaultDevice() override {
        const Sources s = querySources();
        if (s.ids.isEmpty())
            return -1;
        return std::max(0, int(s.ids.indexOf(s.defaultId)));
    }
    std::unique_ptr<CaptureStream> Open(int index, const PcmFormat& wanted) override {
        const QStringList ids = querySources().ids;
        if (index < 0 || index >= ids.size())
            return nullptr;
        return std::make_unique<PulseCaptureStream>(ids[index], wanted);
    }
};

} // namespace

std::shared_ptr<CaptureBackend> MakePulseCaptureBackend() {
    return std::make_shared<PulseCaptureBackend>();
}

} // namespace audiorec
