/*
 * Makes a time-reversed copy of a media file without decoding all of it at once. run() opens the
 * source, lists the picture times from the packets, and cuts the timeline into pieces ordered from
 * the end to the beginning. Each piece is decoded forwards, kept in memory, and handed to the
 * muxer latest picture first, followed by its sound reversed sample by sample. A GIF goes through
 * the pieces twice, first for the palette and then for the pictures. The caller's control object
 * is shared throughout: its stop flag is polled in the long loops and its percentage is raised as
 * pieces are written.
 */
#include "videoengine/encode/ReverseEncoder.h"

#include "videoengine/VideoEngine.h"
#include "videoengine/common/BgraConverter.h"
#include "videoengine/common/EngineLog.h"
#include "videoengine/common/FfmpegUtil.h"
#include "videoengine/encode/EncoderSettings.h"
#include "videoengine/encode/Muxer.h"

extern "C" {
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

namespace ve {

namespace {

// A span of the source to be written backwards: pictures [first, last) of the sorted list and the
// time span [from, to) in seconds from the first picture.
struct Piece {
    // Both stay 0 for a run with sound only, where just the time span counts.
    size_t first = 0, last = 0;
    double from = 0, to = 0;
};

// Serves a single run(): m_pts and m_key are appended to and never cleared, and the muxer is
// opened once. The order is fixed, since makePieces() needs the times, size and length that the
// earlier steps store.
class Reverser {
public:
    Reverser(const std::string& input, const std::string& output, int threads, ReverseControl& control,
             size_t budget)
        : m_input(input), m_output(output), m_threads(threads), m_control(control), m_budget(budget) {}

    ReverseResult run();

private:
    // Returns false so that a step can record its error and leave in one statement; run() uses the
    // comma operator to return m_result instead.
    bool fail(int result, const std::string& detail) {
        m_result.result = result;
        m_result.detail = detail;
        return false;
    }
    bool openSource();
    bool scanPictures();
    std::vector<Piece> makePieces() const;
    bool writePiece(const Piece& piece, bool palettePass);
    bool writePictures(const Piece& piece, bool palettePass);
    bool writeSound(const Piece& piece);
    // A failed exchange reloads current, so the loop ends as soon as the stored value is as high
    // as percent. The figure therefore never falls through this method: 40 offered while 55 is
    // stored changes nothing.
    void raise(double percent) {
        double current = m_control.percent.load();
        while (percent > current && !m_control.percent.compare_exchange_weak(current, percent)) {
        }
    }

    std::string m_input, m_output;
    int m_threads;
    ReverseControl& m_control;
    // Bytes of decoded pictures one piece may hold, by the estimate in makePieces().
    size_t m_budget;
    ReverseResult m_result;

    FormatPtr m_videoFile, m_audioFile; // opened twice so that each seeks on its own
    // -1 means no usable stream. The sound index is looked up in m_videoFile but used on
    // m_audioFile, which works because both are the same input.
    int m_video = -1, m_audio = -1;
    CodecPtr m_videoDecoder, m_audioDecoder;
    // Runs parallel to m_key, index for index. Empty means that no pictures are written, and run()
    // and makePieces() choose the sound-only path by it.
    std::vector<int64_t> m_pts; // picture times in stream units, sorted
    std::vector<char> m_key;    // whether the picture at that time is a key frame
    double m_origin = 0;        // seconds of the first picture (or of the sound's start)
    double m_end = 0;           // seconds from the origin to the end of the last picture or sound
    double m_fps = 25;
    int m_width = 0, m_height = 0;

    Muxer m_muxer;
    bool m_writeVideo = false, m_writeAudio = false;
    // Kept from picture to picture; it is replaced only when a picture's size or pixel format
    // differs from the one before.
    SwsPtr m_toBgra;
    std::vector<uint8_t> m_bgra;
    size_t m_picturesDone = 0, m_picturesTotal = 0;
};

bool Reverser::openSource() {
    int ret = openInputFile(m_input, m_videoFile);
    if (ret < 0)
        return fail(VE_ERROR_OPEN_FILE, "cannot open " + m_input + ": " + ffmpegErrorText(ret));
    m_video = findStream(m_videoFile.get(), AVMEDIA_TYPE_VIDEO);
    m_audio = findStream(m_videoFile.get(), AVMEDIA_TYPE_AUDIO);
    if (m_video < 0 && m_audio < 0)
        return fail(VE_ERROR_OPEN_FILE, m_input + " has neither picture nor sound");
    // A missing picture decoder ends the run, while sound that cannot be decoded is only dropped.
    // If no pictures are to be written either, run() fails later because m_audio is negative.
    if (m_video >= 0) {
        ret = openDecoder(m_videoFile->streams[m_video], m_threads, m_videoDecoder);
        if (ret < 0)
            return fail(VE_ERROR_DECODE, "no picture decoder for " + m_input);
    }
    if (m_audio >= 0) {
        if (openInputFile(m_input, m_audioFile) < 0 ||
            openDecoder(m_audioFile->streams[m_audio], 1, m_audioDecoder) < 0) {
            m_audio = -1; // the pictures are still worth reversing
            log(LogLevel::Warning, "reverse: the sound of %s cannot be decoded and is left out",
                m_input.c_str());
        }
    }
    return true;
}

// One pass over the packets (no decoding) gives every picture's time and the key frames.
bool Reverser::scanPictures() {
    AVFormatContext* f = m_videoFile.get();
    const AVStream* stream = f->streams[m_video];
    std::vector<std::pair<int64_t, bool>> pictures;
    PacketPtr packet(av_packet_alloc());
    while (av_read_frame(f, packet.get()) >= 0) {
        if (packet->stream_index == m_video) {
            const int64_t t = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (t != AV_NOPTS_VALUE)
                pictures.emplace_back(t, (packet->flags & AV_PKT_FLAG_KEY) != 0);
        }
        av_packet_unref(packet.get());
        // Leaves without an error text; run() fills in "stopped" when neither a result nor a
        // detail was set.
        if (m_control.stop.load())
            return false;
    }
    if (pictures.empty())
        return fail(VE_ERROR_DECODE, "no pictures in " + m_input);
    // Packets arrive in decoding order, which differs from display order where pictures refer to
    // later ones: times 0, 3, 1, 2 become 0, 1, 2, 3. The key flag travels with its time.
    std::sort(pictures.begin(), pictures.end());
    for (const auto& [t, key] : pictures) {
        m_pts.push_back(t);
        m_key.push_back(key);
    }
    m_key[0] = 1; // decoding always starts at the file's beginning
    // Without a usable rate in either field, m_fps keeps its default of 25.
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        m_fps = av_q2d(rate);
    const double tb = av_q2d(stream->time_base);
    m_origin = double(m_pts.front()) * tb;
    // The last picture is given one frame's duration. At 25 pictures a second, 100 pictures end
    // with one at 3.96 s, so the length is 4.0 s.
    m_end = double(m_pts.back()) * tb - m_origin + 1.0 / m_fps;
    // Pictures are all scaled to this size in writePictures(), so a stream that changes size
    // midway still gives equal frames.
    m_width = makeEven(stream->codecpar->width);
    m_height = makeEven(stream->codecpar->height);
    return true;
}

std::vector<Piece> Reverser::makePieces() const {
    std::vector<Piece> pieces;
    // A length of 2.5 s gives [1.5, 2.5), [0.5, 1.5) and [0, 0.5). The small threshold keeps a
    // rounding remainder from becoming a piece of its own.
    if (m_pts.empty()) {
        // Sound only: one-second spans from the end.
        for (double to = m_end; to > 1e-9; to -= 1.0)
            pieces.push_back({0, 0, std::max(0.0, to - 1.0), to});
        return pieces;
    }
    // Estimates a held picture as 8-bit 4:2:0, one and a half bytes per pixel, plus some overhead.
    // At 1920 × 1080 that is 3114496 bytes, so a budget of 256 MiB allows 86 pictures. The minimum
    // of 4 applies however small the budget is.
    const size_t pictureBytes = size_t(m_width) * m_height * 3 / 2 + 4096;
    const size_t perPiece = std::max<size_t>(4, m_budget / pictureBytes);
    const double tb = av_q2d(m_videoFile->streams[m_video]->time_base);
    // The index past the last picture maps to m_end, so the first piece reaches the end of the
    // file. Adjacent pieces share the same boundary value, which leaves no gap or overlap in the
    // sound.
    auto timeOf = [&](size_t i) { return i < m_pts.size() ? double(m_pts[i]) * tb - m_origin : m_end; };
    size_t groupEnd = m_pts.size();
    // Walks the key-frame groups from last to first. With 250 pictures, key frames at 0 and 100
    // and 86 per piece, the result is [164, 250), [100, 164), [14, 100), [0, 14).
    while (groupEnd > 0) {
        size_t groupStart = groupEnd - 1;
        while (groupStart > 0 && !m_key[groupStart])
            --groupStart;
        // A group too large for the budget: its last parts first, each decoded from the key frame.
        for (size_t last = groupEnd; last > groupStart;) {
            const size_t first = last - std::min(perPiece, last - groupStart);
            pieces.push_back({first, last, timeOf(first), timeOf(last)});
            last = first;
        }
        groupEnd = groupStart;
    }
    return pieces;
}

bool Reverser::writePictures(const Piece& piece, bool palettePass) {
    AVFormatContext* f = m_videoFile.get();
    // A piece may begin in the middle of a group, so decoding starts at the key frame at or before
    // it; the pictures in between are decoded but not kept.
    size_t key = piece.first;
    while (key > 0 && !m_key[key])
        --key;
    const int64_t from = m_pts[piece.first], to = m_pts[piece.last - 1];
    int ret = av_seek_frame(f, m_video, m_pts[key], AVSEEK_FLAG_BACKWARD);
    if (ret < 0)
        ret = av_seek_frame(f, m_video, m_pts[key], AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    if (ret < 0)
        return fail(VE_RESULT_FAILED, "cannot seek in " + m_input);
    // Drops what the decoder still holds from the previous piece. It also ends the draining state
    // a null packet puts it in; without this it would accept no more packets.
    avcodec_flush_buffers(m_videoDecoder.get());

    std::vector<FramePtr> held;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    bool complete = false, ended = false;
    auto receive = [&] {
        // Frames come out in display order, so one at or past the piece's last time means that
        // nothing more is needed. The clone is a new reference to the same pixels, which keeps
        // them alive after frame is released.
        while (!complete && avcodec_receive_frame(m_videoDecoder.get(), frame.get()) >= 0) {
            const int64_t t = frame->best_effort_timestamp;
            if (t != AV_NOPTS_VALUE && t >= from && t <= to)
                held.emplace_back(av_frame_clone(frame.get()));
            if (t != AV_NOPTS_VALUE && t >= to)
                complete = true;
            av_frame_unref(frame.get());
        }
    };
    while (!complete && !ended) {
        if (m_control.stop.load())
            return false;
        if (av_read_frame(f, packet.get()) < 0) {
            // A null packet makes the decoder give out the pictures it was holding back; the
            // receive() below collects them before the loop ends.
            avcodec_send_packet(m_videoDecoder.get(), nullptr);
            ended = true;
        } else {
            if (packet->stream_index == m_video)
                avcodec_send_packet(m_videoDecoder.get(), packet.get());
            av_packet_unref(packet.get());
        }
        receive();
    }
    // This is the reversal of the pictures: latest time first.
    std::sort(held.begin(), held.end(), [](const FramePtr& a, const FramePtr& b) {
        return a->best_effort_timestamp > b->best_effort_timestamp;
    });
    // A picture the decoder could not give is replaced by its neighbour so that the length holds.
    const size_t wanted = piece.last - piece.first;
    // With 5 pictures wanted and 3 held, the indices used are 0, 1, 2, 2, 2, so the earliest held
    // picture is repeated.
    for (size_t i = 0; i < wanted && !held.empty(); ++i) {
        if (m_control.stop.load())
            return false;
        AVFrame* picture = held[std::min(i, held.size() - 1)].get();
        if (!picture)
            continue;
        // Exact colours: the copy stands in for the clip in every later preview and export, and
        // the scaler's fast path reads saturated colours up to 3 levels short.
        m_toBgra.reset(sws_getCachedContext(
            m_toBgra.release(), picture->width, picture->height, AVPixelFormat(picture->format), m_width,
            m_height, AV_PIX_FMT_BGRA, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr,
            nullptr));
        if (!m_toBgra)
            return fail(VE_RESULT_FAILED, "no colour conversion for the pictures of " + m_input);
        setSourceColour(m_toBgra.get(), picture);
        uint8_t* dst[] = {m_bgra.data()};
        const int stride[] = {m_width * 4};
        sws_scale(m_toBgra.get(), picture->data, picture->linesize, 0, picture->height, dst, stride);
        const int code = palettePass ? m_muxer.paletteFrame(m_bgra.data(), m_width * 4)
                                     : m_muxer.writeVideo(m_bgra.data(), m_width * 4);
        if (code)
            return fail(VE_RESULT_FAILED, m_muxer.error());
        ++m_picturesDone;
        // The half point held back keeps the figure at 99.5 after the last picture; run() reports
        // 100 only once the file is finished.
        raise(100.0 * double(m_picturesDone) / double(m_picturesTotal) - 0.5);
    }
    // With nothing decoded there is no neighbour to repeat, so the piece fails instead of
    // shortening the output.
    if (held.empty())
        return fail(VE_RESULT_FAILED,
                    "no picture could be decoded near " + std::to_string(piece.from) + " s");
    return true;
}

// Places the decoded samples by their time in a buffer that starts as silence, then reverses the
// buffer and writes it whole. Stretches without sound thus stay silent, and each piece writes
// exactly its own length.
bool Reverser::writeSound(const Piece& piece) {
    const int64_t s0 = std::llround(piece.from * kMixerRate), s1 = std::llround(piece.to * kMixerRate);
    // A span that rounds to no samples is not an error.
    if (s1 <= s0)
        return true;
    std::vector<float> sound(size_t(s1 - s0) * 2, 0.0f);
    AVFormatContext* f = m_audioFile.get();
    const AVStream* stream = f->streams[m_audio];
    const double tb = av_q2d(stream->time_base);
    // Half a second early: sound packets before the span fill its first samples (at the file's
    // start, the packets of the encoder's priming).
    seekSoundBefore(f, m_audio, std::llround((m_origin + piece.from - 0.5) / tb));
    avcodec_flush_buffers(m_audioDecoder.get());

    AVCodecContext* dec = m_audioDecoder.get();
    SwrPtr swr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    std::vector<float> converted;
    int64_t position = INT64_MIN; // 48 kHz sample index from the origin of the next converted sample
    bool ended = false;
    while (!ended && (position == INT64_MIN || position < s1)) {
        if (m_control.stop.load())
            return false;
        if (av_read_frame(f, packet.get()) < 0) {
            avcodec_send_packet(dec, nullptr);
            ended = true;
        } else {
            if (packet->stream_index == m_audio)
                avcodec_send_packet(dec, packet.get());
            av_packet_unref(packet.get());
        }
        while (avcodec_receive_frame(dec, frame.get()) >= 0) {
            if (!swr) {
                SwrContext* s = nullptr;
                if (swr_alloc_set_opts2(&s, &stereo, AV_SAMPLE_FMT_FLT, kMixerRate, &frame->ch_layout,
                                        AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
                    swr_init(s) < 0) {
                    swr_free(&s);
                    return fail(VE_RESULT_FAILED, "no sound conversion for " + m_input);
                }
                swr.reset(s);
            }
            // Only the first frame after the seek sets the position from its time; later frames
            // continue by the number of samples converted. A frame at 0.5 s from the origin starts
            // at 24000. Without a time, the start of the span is assumed.
            if (position == INT64_MIN) {
                const int64_t pts = frame->best_effort_timestamp;
                position =
                    pts == AV_NOPTS_VALUE ? s0 : std::llround((double(pts) * tb - m_origin) * kMixerRate);
            }
            // An upper bound that includes samples held back by the rate conversion, so n may be
            // smaller.
            const int capacity = swr_get_out_samples(swr.get(), frame->nb_samples);
            converted.resize(size_t(std::max(capacity, 0)) * 2);
            uint8_t* out[] = {reinterpret_cast<uint8_t*>(converted.data())};
            const int n = swr_convert(swr.get(), out, capacity,
                                      const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            for (int i = 0; i < n; ++i) {
                const int64_t at = position + i;
                // Drops the lead-in decoded before the span and whatever the last frame has beyond
                // it.
                if (at >= s0 && at < s1) {
                    sound[size_t(at - s0) * 2] = converted[size_t(i) * 2];
                    sound[size_t(at - s0) * 2 + 1] = converted[size_t(i) * 2 + 1];
                }
            }
            // A failed conversion returns a negative n, which must not move the position back.
            position += std::max(n, 0);
            av_frame_unref(frame.get());
        }
    }
    // Backwards: the last sample first, left and right kept together.
    const size_t frames = sound.size() / 2;
    // Five frames swap 0 with 4 and 1 with 3, and the middle one stays.
    for (size_t i = 0; i < frames / 2; ++i) {
        std::swap(sound[i * 2], sound[(frames - 1 - i) * 2]);
        std::swap(sound[i * 2 + 1], sound[(frames - 1 - i) * 2 + 1]);
    }
    if (m_muxer.writeAudio(sound.data(), int(frames)))
        return fail(VE_RESULT_FAILED, m_muxer.error());
    return true;
}

// Pictures and sound of the same span are written one after the other, so the two streams advance
// together piece by piece. The palette pass takes no sound.
bool Reverser::writePiece(const Piece& piece, bool palettePass) {
    if (m_writeVideo && !writePictures(piece, palettePass))
        return false;
    if (!palettePass && m_writeAudio && !writeSound(piece))
        return false;
    // Without pictures to count, progress comes from the time covered: in a 10 s sound, the piece
    // that starts at 6 s gives 39.5.
    if (!m_writeVideo)
        raise(100.0 * (1.0 - piece.from / std::max(m_end, 1e-9)) - 0.5);
    return true;
}

ReverseResult Reverser::run() {
    std::error_code ec;
    // Compares the files themselves, so another spelling or a link to the source is caught too. An
    // output that does not exist yet gives false with ec set, and the run goes on.
    if (std::filesystem::equivalent(std::filesystem::u8path(m_input), std::filesystem::u8path(m_output), ec))
        return fail(VE_ERROR_INVALID_ARGUMENT, "the output would overwrite the source"), m_result;
    if (m_threads <= 0)
        m_threads = int(std::max(1u, std::thread::hardware_concurrency()));
    if (!openSource())
        return m_result;
    const bool audioOnlyOutput = isAudioOnlyPath(m_output);
    // For a sound-only output the pictures are not scanned, which leaves m_pts empty and takes the
    // sound-only path below.
    if (m_video >= 0 && !audioOnlyOutput && !scanPictures()) {
        m_result.stopped = m_control.stop.load();
        if (m_result.result == 0 && m_result.detail.empty())
            m_result.detail = "stopped";
        return m_result;
    }
    if (m_pts.empty()) {
        if (m_audio < 0)
            return fail(VE_ERROR_OPEN_FILE, m_input + " has no sound for a sound file"), m_result;
        // scanPictures() has set no origin or length here, so they come from the sound stream. Its
        // duration counts in the stream's own units; the container's, used as a fallback, counts
        // in AV_TIME_BASE units.
        const AVStream* s = m_audioFile->streams[m_audio];
        m_origin = s->start_time != AV_NOPTS_VALUE ? double(s->start_time) * av_q2d(s->time_base) : 0.0;
        const int64_t d = m_audioFile->duration;
        m_end = s->duration != AV_NOPTS_VALUE ? double(s->duration) * av_q2d(s->time_base)
                                              : (d > 0 ? double(d) / AV_TIME_BASE : 0.0);
        if (m_end <= 0)
            return fail(VE_ERROR_DECODE, "unknown length of " + m_input), m_result;
    }

    EncoderSettings settings;
    settings.path = m_output;
    settings.threads = m_threads;
    settings.fps = m_fps;
    if (!m_pts.empty()) {
        settings.width = m_width;
        settings.height = m_height;
        const AVStream* s = m_videoFile->streams[m_video];
        // The container's overall rate stands in when the stream states none. 8000000 bits per
        // second becomes 8000 kbit/s, and an unknown rate of 0 ends at the lower limit of 500.
        int64_t rate = s->codecpar->bit_rate > 0 ? s->codecpar->bit_rate : m_videoFile->bit_rate;
        settings.videoKbps = int(std::clamp<int64_t>(rate / 1000, 500, 50000));
        settings.rotation = streamRotation(s); // the pictures are written as stored, turned on display
    }
    if (m_audio >= 0) {
        const AVCodecParameters* p = m_audioFile->streams[m_audio]->codecpar;
        settings.sampleRate = p->sample_rate > 0 ? p->sample_rate : 44100;
        settings.channels = std::clamp(p->ch_layout.nb_channels, 1, 2);
        settings.audioKbps = int(std::clamp<int64_t>(p->bit_rate / 1000, 64, 320));
    }
    m_writeVideo = !m_pts.empty();
    m_writeAudio = m_audio >= 0;
    if (int code = m_muxer.open(settings, m_writeVideo, m_writeAudio && !isGifPath(m_output))) {
        m_muxer.finish(false);
        return fail(VE_RESULT_FAILED, m_muxer.error() + " (notify code " + std::to_string(code) + ")"),
               m_result;
    }
    if (m_muxer.isGif())
        m_writeAudio = false;
    // The scaler's fast converters write whole groups of pixels: a row whose width is not a multiple
    // of 16 can be overrun at its end, so the last one needs room behind it.
    m_bgra.assign(size_t(m_width) * m_height * 4 + 64, 0);
    const std::vector<Piece> pieces = makePieces();
    // A GIF converts every picture twice, so both passes share one progress scale.
    m_picturesTotal = m_pts.size() * (m_muxer.isGif() ? 2 : 1);

    bool ok = true;
    if (m_muxer.isGif()) {
        for (const Piece& piece : pieces)
            if (!(ok = writePiece(piece, true)))
                break;
        // The palette has to be closed after the whole first pass and before the first picture is
        // written.
        if (ok && m_muxer.endPalette())
            ok = fail(VE_RESULT_FAILED, m_muxer.error());
    }
    for (size_t i = 0; ok && i < pieces.size(); ++i)
        ok = writePiece(pieces[i], false);
    // Taken before finish(), so a stop request that arrives once all pieces are written does not
    // turn the run into a stopped one.
    m_result.stopped = !ok && m_control.stop.load();
    // Called after a failure too: with false the muxer closes and removes its unfinished file and
    // leaves the target alone.
    const int code = m_muxer.finish(ok);
    if (ok && code)
        ok = fail(VE_RESULT_FAILED, m_muxer.error());
    if (ok) {
        m_result.result = VE_RESULT_OK;
        raise(100.0);
    } else if (m_result.stopped) {
        m_result.result = VE_RESULT_FAILED;
        m_result.detail = "stopped";
    }
    return m_result;
}

} // namespace

// Blocks until the copy is finished, failed or stopped. A stopped run is returned without an entry
// in the error log.
ReverseResult reverseMedia(const std::string& input, const std::string& output, int threads,
                           ReverseControl& control, size_t memoryBudget) {
    Reverser reverser(input, output, threads, control, memoryBudget);
    ReverseResult result = reverser.run();
    if (result.result != VE_RESULT_OK && !result.stopped)
        log(LogLevel::Error, "reverse of %s failed: %s", input.c_str(), result.detail.c_str());
    return result;
}

} // namespace ve
