// The recorder: the capture stream hands blocks to a queue; a thread of the recorder cleans them
// (gain, noise suppression and gain control per channel), measures them, encodes them and reports
// the level. Stopping waits for that thread to finish the file.
#include "audiorec/AudioCapture.h"
#include "audiorec/AudioRec.h"
#include "audiorec/RecorderEncoder.h"

#include <speex/speex_preprocess.h>

#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Three threads meet here: the caller's, the one delivering capture blocks and the worker. The
// queue and stopping are shared under lock, and paused is atomic because capture reads it without
// the lock. start sets up the encoder, cleaners and counters before the worker exists; from then
// until stop has joined it, only the worker touches them.
struct AudioRecorderObject {
    AUDIO_LEVEL_CALLBACK callback = nullptr;
    bool bNs = false;
    int nNsLevel = 0;
    int nAgcDb = 0;

    std::unique_ptr<audiorec::CaptureStream> stream;
    audiorec::RecorderEncoder encoder;
    audiorec::PcmFormat format;
    double gain = 1.0;
    std::string file;

    std::thread worker;
    std::mutex lock;
    std::condition_variable wake;
    std::deque<std::vector<int16_t>> queue;
    bool stopping = false;
    std::atomic<bool> paused{false};
    bool running = false;

    // Per-channel cleaning on blocks of 20 ms.
    std::vector<SpeexPreprocessState*> cleaners;
    int blockFrames = 0;
    // Holds less than one block between deliveries, so the cleaners see a gapless signal.
    std::vector<int16_t> pending; // interleaved samples not yet a whole block
    int64_t framesDone = 0;
    bool encodeFailed = false;

    // stop comes first because the worker runs the cleaners, and because destroying a std::thread
    // that is still joinable ends the process.
    ~AudioRecorderObject() {
        stop();
        freeCleaners();
    }

    void freeCleaners() {
        for (SpeexPreprocessState* s : cleaners)
            speex_preprocess_state_destroy(s);
        cleaners.clear();
    }

    // Runs on each start, so changes to bNs, nNsLevel or nAgcDb take effect with the next
    // recording. With neither noise suppression nor gain control wanted, cleaners stays empty and
    // process passes blocks through at their delivered size.
    void makeCleaners() {
        freeCleaners();
        // 20 ms is a fiftieth of a second: 882 frames at 44100 Hz, 960 at 48000 Hz.
        blockFrames = std::max(1, format.sampleRate / 50);
        if (!bNs && nAgcDb <= 0)
            return;
        // A Speex state carries the history of one mono signal, so every channel needs its own.
        for (int c = 0; c < format.channels; ++c) {
            SpeexPreprocessState* s = speex_preprocess_state_init(blockFrames, format.sampleRate);
            int on = bNs ? 1 : 0;
            speex_preprocess_ctl(s, SPEEX_PREPROCESS_SET_DENOISE, &on);
            // Level 0 suppresses noise by 15 dB, each level 5 dB more.
            int suppress = -15 - 5 * std::clamp(nNsLevel, 0, 3);
            speex_preprocess_ctl(s, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
            int agc = nAgcDb > 0 ? 1 : 0;
            speex_preprocess_ctl(s, SPEEX_PREPROCESS_SET_AGC, &agc);
            if (agc) {
                int maxGain = nAgcDb;
                speex_preprocess_ctl(s, SPEEX_PREPROCESS_SET_AGC_MAX_GAIN, &maxGain);
            }
            cleaners.push_back(s);
        }
    }

    // Runs on the worker only. Gain comes before cleaning, and both the file and the level report
    // get the cleaned samples.
    void process(const int16_t* samples, int frames) {
        const int ch = format.channels;
        std::vector<int16_t> block(samples, samples + size_t(frames) * ch);
        // The product is clamped to the 16-bit range, since a plain cast would wrap a loud sample
        // to the opposite sign: 20000 at gain 2 becomes 32767.
        if (gain != 1.0)
            for (int16_t& v : block)
                v = int16_t(std::clamp<long>(std::lround(v * gain), -32768, 32767));
        if (!cleaners.empty()) {
            // Whole 20 ms blocks only; the rest waits for the next delivery.
            pending.insert(pending.end(), block.begin(), block.end());
            // Rounds down to whole blocks across all channels. For stereo at 48000 Hz a block is
            // 1920 samples; with 2000 pending, 2000 / 1920 * 1920 gives 1920 to clean now and 80
            // stay for later.
            const size_t whole = pending.size() / (size_t(blockFrames) * ch) * (size_t(blockFrames) * ch);
            block.assign(pending.begin(), pending.begin() + long(whole));
            pending.erase(pending.begin(), pending.begin() + long(whole));
            std::vector<spx_int16_t> one(static_cast<size_t>(blockFrames));
            // Speex works in place on mono samples, so each channel is picked out of the
            // interleaved block, cleaned and put back in its old positions.
            for (size_t start = 0; start < block.size(); start += size_t(blockFrames) * ch)
                for (int c = 0; c < ch; ++c) {
                    for (int i = 0; i < blockFrames; ++i)
                        one[size_t(i)] = block[start + size_t(i) * ch + c];
                    speex_preprocess_run(cleaners[size_t(c)], one.data());
                    for (int i = 0; i < blockFrames; ++i)
                        block[start + size_t(i) * ch + c] = one[size_t(i)];
                }
        }
        const int n = int(block.size() / size_t(ch));
        // A short delivery may not fill a block yet; its samples are in pending, so there is
        // nothing to encode or report.
        if (n <= 0)
            return;
        // After the first failure nothing more is encoded and the message is not repeated, but
        // time and levels are still reported.
        if (!encodeFailed && !encoder.Write(block.data(), n)) {
            encodeFailed = true;
            fprintf(stderr, "audiorec: encoding failed for %s\n", file.c_str());
        }
        framesDone += n;
        report(block.data(), n);
    }

    // Calls the callback on the worker thread, so a slow callback delays encoding while the queue
    // grows.
    void report(const int16_t* s, int frames) {
        if (!callback)
            return;
        const int ch = format.channels;
        int peak1 = 0, peak2 = 0, clipped = 0;
        double sum = 0;
        for (int i = 0; i < frames; ++i)
            for (int c = 0; c < ch; ++c) {
                // Widened to int before abs, because the magnitude of -32768 does not fit 16 bits.
                // The peak is capped at 32767, while both extremes count as clipped.
                const int v = std::abs(int(s[size_t(i) * ch + c]));
                (c == 0 ? peak1 : peak2) = std::max(c == 0 ? peak1 : peak2, std::min(v, 32767));
                sum += double(v) * v;
                clipped += v >= 32767;
            }
        if (ch == 1)
            peak2 = peak1;
        // One RMS value over the samples of all channels together, unlike the peaks.
        const int rms = int(std::sqrt(sum / std::max(1, frames * ch)));
        // Time follows the frames processed, not the clock, so pauses add nothing: 66150 frames at
        // 44100 Hz are 1500 ms. The callback takes it as low and high 32-bit halves.
        const uint64_t ms = uint64_t(framesDone * 1000 / format.sampleRate);
        callback(uint32_t(ms & 0xFFFFFFFFu), uint32_t(ms >> 32), peak1, peak2, rms, clipped);
    }

    void run() {
        for (;;) {
            std::vector<int16_t> block;
            {
                std::unique_lock<std::mutex> g(lock);
                // The predicate also covers a block or a stop that came before the wait began. A
                // stop with blocks still queued keeps the loop going until the queue is empty.
                wake.wait(g, [this] { return stopping || !queue.empty(); });
                if (queue.empty())
                    break; // stopping and drained
                // The block is moved out under the lock but processed after its release, so
                // capture never waits for cleaning or encoding.
                block = std::move(queue.front());
                queue.pop_front();
            }
            process(block.data(), int(block.size() / size_t(format.channels)));
        }
    }

    // A recording still running is finished first. Every failure after that returns false with no
    // worker left behind.
    bool start(const char* path, const RECORD_AUDIO_PARAM& param) {
        stop();
        if (!path || !*path)
            return false;
        file = path;
        audiorec::CaptureBackend& backend = audiorec::CurrentCaptureBackend();
        const audiorec::PcmFormat wanted{param.nSampleRate > 0 ? param.nSampleRate : 44100,
                                         param.nChannels > 0 ? param.nChannels : 2};
        stream = backend.Open(wrcGetMicphoneLineIndex(), wanted);
        if (!stream)
            return false;
        // The device may deliver another format than the one wanted. Cleaning and timing use the
        // delivered format, and the encoder converts to the wanted one.
        format = stream->Format();
        if (format.sampleRate <= 0 || format.channels <= 0)
            return abandon();
        // One byte longer than szFormat and zeroed, so the name is terminated even when it fills
        // the whole field.
        char container[sizeof param.szFormat + 1] = {};
        memcpy(container, param.szFormat, sizeof param.szFormat);
        if (!encoder.Open(file, container[0] ? container : "mp3", param.nBitRate > 0 ? param.nBitRate : 192,
                          wanted.sampleRate, wanted.channels, format.sampleRate, format.channels))
            return abandon();
        // NaN, infinity, zero and negative factors all mean unchanged volume.
        gain = std::isfinite(param.dbFactor) && param.dbFactor > 0 ? param.dbFactor : 1.0;
        makeCleaners();
        pending.clear();
        framesDone = 0;
        encodeFailed = false;
        stopping = false;
        paused = false;
        queue.clear();
        // The worker starts before the stream, so the first block already has a consumer.
        worker = std::thread([this] { run(); });
        const bool started = stream->Start([this](const int16_t* s, int frames) {
            if (paused || frames <= 0)
                return;
            std::lock_guard<std::mutex> g(lock);
            queue.emplace_back(s, s + size_t(frames) * format.channels);
            wake.notify_one();
        });
        if (!started) {
            // The worker must be joined before the encoder closes, as it may be inside Write.
            finishWorker();
            encoder.Finish();
            return abandon();
        }
        running = true;
        return true;
    }

    // A start that failed leaves no file behind.
    bool abandon() {
        stream.reset();
        encoder.Finish();
        if (!file.empty())
            QFile::remove(QString::fromStdString(file));
        return false;
    }

    // stopping is set under the lock so that the worker cannot miss it between testing the
    // predicate and going to sleep.
    void finishWorker() {
        {
            std::lock_guard<std::mutex> g(lock);
            stopping = true;
        }
        wake.notify_one();
        if (worker.joinable())
            worker.join();
    }

    // The order matters: the stream stops feeding, the worker drains the queue, and only then does
    // Finish write the trailer. A second call does nothing, as running is already false.
    void stop() {
        if (!running)
            return;
        running = false;
        if (stream)
            stream->Stop();
        finishWorker();
        stream.reset();
        encoder.Finish();
    }
};

HAUDIORECORDER apiCreateAudioReocrder(AUDIO_LEVEL_CALLBACK callback) {
    auto* h = new AudioRecorderObject;
    h->callback = callback;
    return h;
}

void apiAudioRecoderDetect(HAUDIORECORDER h) {
    if (!h)
        return;
    if (wrcGetMicphoneCount() <= 0)
        fprintf(stderr, "audiorec: no microphone\n");
}

void apiAudioRecorderEnableNs(HAUDIORECORDER h) {
    if (h)
        h->bNs = true;
}

void apiAudioRecorderSetNsLevel(HAUDIORECORDER h, int nLevel) {
    if (h)
        h->nNsLevel = nLevel;
}

void apiAudioRecorderSetAgcDb(HAUDIORECORDER h, int nDb) {
    if (h)
        h->nAgcDb = nDb;
}

int apiAudioRecorderStart(HAUDIORECORDER h, const char* file, RECORD_AUDIO_PARAM param) {
    return h && h->start(file, param) ? 1 : 0;
}

void apiAudioRecorderPause(HAUDIORECORDER h) {
    if (h && h->running) {
        // The flag goes up before the stream pauses, so blocks still arriving are dropped;
        // Continue undoes the two steps in reverse order.
        h->paused = true;
        h->stream->Pause();
    }
}

void apiAudioRecorderContinue(HAUDIORECORDER h) {
    if (h && h->running) {
        h->stream->Resume();
        h->paused = false;
    }
}

void apiAudioRecorderStop(HAUDIORECORDER h) {
    if (h)
        h->stop();
}

void apiCloseAudioReocrder(HAUDIORECORDER h) {
    delete h;
}
