/*
 * Turns the sound of a media file into timed subtitle text in steps that feed one another. FFmpeg
 * decodes and resamples the sound to one list of samples, pocketsphinx finds words in it with
 * millisecond times, neighbouring words are joined into cues, and the cues are printed as SubRip.
 * The steps share only the rate constants. Decoding and recognition can fail: they empty their
 * output list first and return false with a reason in error.
 */
#include "Recognise.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <pocketsphinx.h>
}

#include <memory>

namespace v2t {

namespace {
// Both the resampler's output rate and the divisor that turns sample positions into milliseconds.
// The decoder is given no rate of its own, so it runs at its default, which this has to match.
constexpr int kRate = 16000;
constexpr int kFramesPerSecond = 100; // the decoder's frame rate (10 ms frames)
} // namespace

QString ModelFolderOf(const QString& lang) {
    // Only English is packaged; the lookup stays by language so that another model can be added.
    if (!lang.toLower().startsWith(QLatin1String("en")))
        return QString();
    // This outer folder holds the language model and dictionary, its inner "en-us" the acoustic
    // model. Only the inner folder is checked here; a missing file beside it shows up when the
    // decoder is loaded.
    const QString folder = QStringLiteral(VT_SPEECH_MODELDIR) + QStringLiteral("/en-us");
    return QFileInfo(folder + QStringLiteral("/en-us")).isDir() ? folder : QString();
}

bool DecodeSpeechSamples(const QString& file, QList<qint16>& samples, QString& error) {
    samples.clear();
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, file.toUtf8().constData(), nullptr, nullptr) < 0) {
        error = QStringLiteral("the sound file cannot be opened");
        return false;
    }
    // Set up only after a successful open, since a failed one frees the context itself. The guards
    // release in reverse order of creation, so the input is closed last.
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> fmtGuard(&fmt, avformat_close_input);
    if (avformat_find_stream_info(fmt, nullptr) < 0) {
        error = QStringLiteral("the sound file cannot be read");
        return false;
    }
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) {
        error = QStringLiteral("the file has no sound");
        return false;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> ctxGuard(&ctx, avcodec_free_context);
    if (!ctx || avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar) < 0 ||
        avcodec_open2(ctx, codec, nullptr) < 0) {
        error = QStringLiteral("the sound cannot be decoded");
        return false;
    }
    SwrContext* swr = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    // Here only the channel count is known. Two channels become plain stereo, for example, which
    // tells the resampler how to mix them down to mono.
    if (ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&ctx->ch_layout, ctx->ch_layout.nb_channels);
    if (swr_alloc_set_opts2(&swr, &mono, AV_SAMPLE_FMT_S16, kRate, &ctx->ch_layout, ctx->sample_fmt,
                            ctx->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
        // The guard for the resampler does not exist yet, so this path frees it by hand.
        swr_free(&swr);
        error = QStringLiteral("the sound cannot be converted");
        return false;
    }
    std::unique_ptr<SwrContext*, void (*)(SwrContext**)> swrGuard(&swr, swr_free);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::unique_ptr<AVPacket*, void (*)(AVPacket**)> packetGuard(&packet, av_packet_free);
    std::unique_ptr<AVFrame*, void (*)(AVFrame**)> frameGuard(&frame, av_frame_free);
    // Takes out every frame the decoder has ready and appends it, converted, to samples. It runs
    // after each accepted packet because a decoder may refuse more input until its frames are
    // fetched.
    auto drain = [&]() {
        while (avcodec_receive_frame(ctx, frame) >= 0) {
            // An upper bound, not the exact count: the list grows by this much and is then trimmed
            // to what was made. A failed conversion gives a negative count and adds nothing.
            const int room = int(swr_get_out_samples(swr, frame->nb_samples));
            const qsizetype at = samples.size();
            samples.resize(at + room);
            uint8_t* out = reinterpret_cast<uint8_t*>(samples.data() + at);
            const int made = swr_convert(swr, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                                         frame->nb_samples);
            samples.resize(at + std::max(0, made));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(fmt, packet) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(ctx, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    // An empty packet marks the end of input, so the decoder releases frames it was still holding
    // back.
    avcodec_send_packet(ctx, nullptr);
    drain();
    return true;
}

bool RecogniseWords(const QList<qint16>& samples, const QString& modelFolder, QList<TWord>& words,
                    QString& error, const std::function<void(int)>& progress) {
    words.clear();
    const QDir dir(modelFolder);
    const QByteArray hmm = dir.filePath(QStringLiteral("en-us")).toUtf8();
    const QByteArray lm = dir.filePath(QStringLiteral("en-us.lm.bin")).toUtf8();
    const QByteArray dict = dir.filePath(QStringLiteral("cmudict-en-us.dict")).toUtf8();
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                   "-dict", dict.constData(), "-logfn", "/dev/null", nullptr);
    ps_decoder_t* ps = config ? ps_init(config) : nullptr;
    if (!ps) {
        if (config)
            cmd_ln_free_r(config);
        error = QStringLiteral("the speech model cannot be loaded");
        return false;
    }
    // Utterances are cut at pauses, as a live recogniser does: each one is decoded on its own and
    // its words' frames count from the sample where it began.
    constexpr qsizetype kChunk = 2048;
    // Sample index where the current utterance began. With inSpeech it lets only a change from
    // speech to silence end an utterance; silence before the first word does not.
    qsizetype utteranceStart = 0;
    bool inSpeech = false;
    // Closes the current utterance and appends its words. ps_start_utt must follow before more
    // samples are fed.
    auto collect = [&]() {
        ps_end_utt(ps);
        const qint64 offsetMs = utteranceStart * 1000 / kRate;
        for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
            QString word = QString::fromUtf8(ps_seg_word(seg));
            if (word.startsWith(QLatin1Char('<')) || word.startsWith(QLatin1Char('[')))
                continue; // silence, sentence marks and noise
            word.remove(QRegularExpression(QStringLiteral("\\(\\d+\\)$"))); // alternative spellings
            int sf = 0, ef = 0;
            ps_seg_frames(seg, &sf, &ef);
            // The last frame is inclusive, hence the + 1. In an utterance starting at sample 32000
            // (2000 ms), a word on frames 50 to 79 runs from 2500 to 2800 ms.
            words.append({offsetMs + qint64(sf) * 1000 / kFramesPerSecond,
                          offsetMs + qint64(ef + 1) * 1000 / kFramesPerSecond, word});
        }
    };
    ps_start_utt(ps);
    for (qsizetype at = 0; at < samples.size(); at += kChunk) {
        // The last chunk may be shorter. A full one is 128 ms of sound, so pauses are noticed in
        // steps of that length.
        const qsizetype n = std::min(kChunk, samples.size() - at);
        ps_process_raw(ps, reinterpret_cast<const int16*>(samples.constData() + at), size_t(n), FALSE, FALSE);
        const bool speech = ps_get_in_speech(ps);
        if (speech && !inSpeech)
            inSpeech = true;
        if (!speech && inSpeech) {
            collect();
            inSpeech = false;
            utteranceStart = at + n;
            ps_start_utt(ps);
        }
        if (progress && samples.size() > 0)
            progress(int((at + n) * 100 / samples.size()));
    }
    // Ends the utterance still open after the loop, or speech running up to the end of the sound
    // would be lost. With no samples it simply adds no words.
    collect();
    ps_free(ps);
    cmd_ln_free_r(config);
    return true;
}

// One greedy pass that expects words in time order: each word joins the last cue or opens a new
// one, and earlier cues are not touched again.
QList<TCue> GroupWordsIntoCues(const QList<TWord>& words, qint64 gapMs, int maxWords, qint64 maxMs) {
    QList<TCue> cues;
    int inCue = 0;
    for (const TWord& w : words) {
        if (w.text.isEmpty())
            continue;
        // The isEmpty test comes first because the later ones read cues.last(). With the defaults,
        // a pause of 599 ms joins and 600 splits; a cue may reach exactly 5000 ms. A single longer
        // word still gets a cue of its own.
        const bool fresh = cues.isEmpty() || inCue >= maxWords || w.startMs - cues.last().endMs >= gapMs ||
                           w.endMs - cues.last().startMs > maxMs;
        if (fresh) {
            cues.append({w.startMs, w.endMs, w.text});
            inCue = 1;
        } else {
            cues.last().text += QLatin1Char(' ') + w.text;
            cues.last().endMs = std::max(cues.last().endMs, w.endMs);
            ++inCue;
        }
    }
    return cues;
}

QString SubRipText(const QList<TCue>& cues) {
    // 3723004 ms gives 01:02:03,004.
    auto time = [](qint64 ms) {
        return QStringLiteral("%1:%2:%3,%4")
            .arg(ms / 3600000, 2, 10, QLatin1Char('0'))
            .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
            .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    QString out;
    // Times and words go in through one arg call, so a "%1" among the words is not taken for a
    // placeholder.
    for (int i = 0; i < cues.size(); ++i)
        out += QStringLiteral("%1\n%2 --> %3\n%4\n\n")
                   .arg(i + 1)
                   .arg(time(cues[i].startMs), time(cues[i].endMs), cues[i].text);
    return out;
}

} // namespace v2t
