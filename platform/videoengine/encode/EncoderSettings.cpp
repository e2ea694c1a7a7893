/*
 * Turns the path and the codec names of an export into FFmpeg encoders and a container. Codec
 * lookups share one search that lower-cases the name, tries the alias table, then FFmpeg's own
 * encoder names, then its codec names. Path questions all rest on the lower-cased extension, so
 * "A.GIF" and "a.gif" get the same answers. Nothing here keeps state between calls; the tables are
 * constant.
 */
#include "videoengine/encode/EncoderSettings.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace ve {

namespace {

std::string lower(std::string s) {
    // The parameter is unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Names the format files may use for a codec, mapped to the encoder that writes it best. Native
// encoders that FFmpeg marks experimental (vorbis) are avoided.
struct Alias {
    // Must be written in lower case: it is compared with a name already lowered.
    const char* name;
    const char* encoder;
};
constexpr Alias kAliases[] = {
    {"h264", "libx264"},     {"x264", "libx264"},  {"avc", "libx264"},    {"h.264", "libx264"},
    {"hevc", "libx265"},     {"h265", "libx265"},  {"x265", "libx265"},   {"h.265", "libx265"},
    {"xvid", "mpeg4"},       {"divx", "mpeg4"},    {"vp9", "libvpx-vp9"}, {"vp8", "libvpx"},
    {"wmv", "wmv2"},         {"flv1", "flv"},      {"mp3", "libmp3lame"}, {"opus", "libopus"},
    {"vorbis", "libvorbis"}, {"ogg", "libvorbis"}, {"pcm", "pcm_s16le"},  {"wav", "pcm_s16le"},
    {"wma", "wmav2"},        {"m4a", "aac"},
};

// Extensions whose usual codecs (the codec table) differ from FFmpeg's default for the container:
// FFmpeg's ASF muxer picks MS-MPEG-4 v3 and MP3, a Windows Media file holds WMV 8 and WMA 2.
struct DefaultCodecs {
    const char* extension;
    // An empty string gives the same result as an extension missing from the table.
    const char* video;
    const char* audio;
};
constexpr DefaultCodecs kDefaultCodecs[] = {
    {"wmv", "wmv2", "wmav2"},
    {"asf", "wmv2", "wmav2"},
    {"wma", "", "wmav2"},
};

// The result points into the constant table, so it stays valid and must not be freed.
const DefaultCodecs* defaultCodecsFor(const std::string& path) {
    const std::string ext = extensionOf(path);
    for (const DefaultCodecs& d : kDefaultCodecs)
        if (ext == d.extension)
            return &d;
    return nullptr;
}

const AVCodec* findEncoder(const std::string& given, AVMediaType type) {
    const std::string name = lower(given);
    if (name.empty())
        return nullptr;
    const AVCodec* codec = nullptr;
    for (const Alias& alias : kAliases) {
        if (name == alias.name) {
            codec = avcodec_find_encoder_by_name(alias.encoder);
            break;
        }
    }
    // Also reached when an alias matched but FFmpeg lacks its encoder: without libx264, "h264" is
    // tried as an encoder name and then as a codec name.
    if (!codec)
        codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) {
        // A codec name rather than an encoder name ("mpeg4", "flac"): FFmpeg's preferred encoder.
        if (const AVCodecDescriptor* descriptor = avcodec_descriptor_get_by_name(name.c_str()))
            codec = avcodec_find_encoder(descriptor->id);
    }
    // Checked last, whichever lookup succeeded: "mp3" asked for as video yields null.
    if (!codec || codec->type != type)
        return nullptr;
    return codec;
}

} // namespace

double clampFps(double fps) {
    // NaN and infinity must be caught here, since NaN would pass both comparisons and be returned.
    if (!std::isfinite(fps) || fps < 1.0)
        return 25.0;
    // 60 itself is kept, while 60.5 drops to 30 rather than to 60.
    if (fps > 60.0)
        return 30.0;
    return fps;
}

const AVCodec* findVideoEncoder(const std::string& name) {
    return findEncoder(name, AVMEDIA_TYPE_VIDEO);
}

const AVCodec* findAudioEncoder(const std::string& name) {
    return findEncoder(name, AVMEDIA_TYPE_AUDIO);
}

std::string defaultVideoCodecFor(const std::string& path) {
    const DefaultCodecs* d = defaultCodecsFor(path);
    return d ? d->video : "";
}

std::string defaultAudioCodecFor(const std::string& path) {
    const DefaultCodecs* d = defaultCodecsFor(path);
    return d ? d->audio : "";
}

std::string extensionOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "/a.b/clip" has no extension. "clip."
    // gives an empty one too, through the substr below.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return lower(path.substr(dot + 1));
}

const AVOutputFormat* outputFormatFor(const std::string& path) {
    const std::string ext = extensionOf(path);
    if (ext.empty())
        return nullptr;
    // A made-up file name lets only the extension steer FFmpeg's guess, not the rest of the path.
    const std::string probe = "x." + ext;
    return av_guess_format(nullptr, probe.c_str(), nullptr);
}

bool isAudioOnlyPath(const std::string& path) {
    static const char* const kAudio[] = {"mp3", "m4a", "aac", "wav", "flac", "ogg", "oga", "opus", "wma"};
    const std::string ext = extensionOf(path);
    return std::any_of(std::begin(kAudio), std::end(kAudio), [&](const char* e) { return ext == e; });
}

bool isGifPath(const std::string& path) {
    return extensionOf(path) == "gif";
}

} // namespace ve
