// Encoding calls: the output settings of a virtual video, the blocking encode, its progress and
// its stop. Settings and the running export's control live beside the model (keyed by the virtual
// video's id), so that progress and stop never wait for the model lock.
#include "videoengine/OutputFiles.h"
#include "videoengine/api/ApiSupport.h"
#include "videoengine/audio/AudioMixer.h"
#include "videoengine/encode/EncoderSettings.h"
#include "videoengine/encode/ExportJob.h"
#include "videoengine/encode/OutputTemp.h"
#include "videoengine/model/Handles.h"
#include "videoengine/model/Model.h"
#include "videoengine/render/Renderer.h"

#include <atomic>
#include <map>
#include <mutex>

using namespace ve;

namespace {

// Keeps the output settings of each virtual video and runs at most one export at a time for each
// state. The setters go through setValue, which finds or creates the state, refuses while an
// export runs and otherwise edits under the state's mutex. rdVEEditMedia needs an output path set
// beforehand; it claims the state, copies the settings and encodes from that copy on the calling
// thread. Meanwhile other threads can read progress, stop or pause through the shared control
// without taking the state's mutex.
struct EncodeState {
    std::mutex mutex; // guards settings, pathSet and running
    // Kept between exports, so a second export reuses whatever was not set again.
    EncoderSettings settings;
    bool pathSet = false;
    bool running = false;
    std::atomic<int> fileError{0}; // errno of the last export's failed file operation
    // Handed to runExport by reference, while the progress, stop and pause calls reach it from
    // other threads without the mutex.
    ExportControl control;
};

// Guards only the map, not the states in it. The map hands out shared pointers, so a state dropped
// from it lives on while an export still uses it.
std::mutex g_statesMutex;
std::map<uint64_t, std::shared_ptr<EncodeState>> g_states;

// The state of a virtual video (created on first use); null for an invalid handle.
std::shared_ptr<EncodeState> stateOf(HVIRTUALVIDEO vv, bool create) {
    // Tested before the map is touched, so an invalid handle never creates an entry.
    if (!findUnlocked(vv, Kind::VirtualVideo))
        return nullptr;
    std::lock_guard<std::mutex> guard(g_statesMutex);
    auto it = g_states.find(fromHandle(vv));
    if (it != g_states.end())
        return it->second;
    // The read-only calls stop here, so polling adds no entries. The sweep below runs only when a
    // state is about to be created, which keeps ordinary lookups short.
    if (!create)
        return nullptr;
    // Drop the states of virtual videos destroyed meanwhile.
    for (auto i = g_states.begin(); i != g_states.end();)
        i = findUnlocked(toHandle(i->first), Kind::VirtualVideo) ? std::next(i) : g_states.erase(i);
    auto state = std::make_shared<EncodeState>();
    g_states[fromHandle(vv)] = state;
    return state;
}

// Copies the pointer out under the model lock, which is released on return. An invalid handle
// gives null, and notify then stays silent.
VEErrorNotifyCallback callbackOf(HVIRTUALVIDEO vv) {
    Locked lk(vv, Kind::VirtualVideo);
    return lk ? lk.as<VirtualVideo>().errorCallback : nullptr;
}

// Tells the program's callback (outside every engine lock) and returns the call's result.
int32_t notify(HVIRTUALVIDEO vv, uint8_t code, const std::string& detail) {
    if (VEErrorNotifyCallback callback = callbackOf(vv))
        callback(code, detail.c_str());
    return code;
}

// The running test and the change happen under one hold of the mutex, so an export cannot start
// between them. apply must not call another setter of the same video, because it would lock this
// non-recursive mutex again.
template <class Apply> int32_t setValue(const char* call, HVIRTUALVIDEO vv, Apply apply) {
    const std::shared_ptr<EncodeState> state = stateOf(vv, true);
    if (!state)
        return invalidHandle(call);
    std::lock_guard<std::mutex> guard(state->mutex);
    if (state->running)
        return refuse(call, "an export of this virtual video is running");
    apply(state->settings, *state);
    return VE_RESULT_OK;
}

int32_t setCodec(const char* call, HVIRTUALVIDEO vv, const char* name, bool video) {
    if (!findUnlocked(vv, Kind::VirtualVideo))
        return invalidHandle(call);
    if (!name || !*name)
        return refuse(call, "empty codec name");
    if (!(video ? findVideoEncoder(name) : findAudioEncoder(name))) {
        // Called before setValue takes the state's mutex, so the callback may itself use the calls
        // of this API.
        notify(vv, video ? VE_ERROR_OPEN_VIDEO_ENCODER : VE_ERROR_OPEN_AUDIO_ENCODER, name);
        return refuse(call, "no encoder of that name");
    }
    const std::string codec = name;
    // Both branches of the conditional are references to strings, so its result can be assigned to
    // and the flag picks the field that is written.
    return setValue(call, vv,
                    [&](EncoderSettings& s, EncodeState&) { (video ? s.videoCodec : s.audioCodec) = codec; });
}

} // namespace

int32_t rdVESetFrameSize(HVIRTUALVIDEO vv, int32_t width, int32_t height) {
    VE_GUARD_BEGIN
    if (width < 2 || height < 2 || width > 16384 || height > 16384)
        return refuse(__func__, "the size must be 2 … 16384 pixels each way");
    return setValue(__func__, vv, [&](EncoderSettings& s, EncodeState&) {
        // The range test looks at the caller's numbers; what gets stored is the result of
        // makeEven.
        s.width = makeEven(width);
        s.height = makeEven(height);
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetFrameAppendBlackSize(HVIRTUALVIDEO vv, int32_t left, int32_t top, int32_t right,
                                    int32_t bottom) {
    VE_GUARD_BEGIN
    for (int32_t v : {left, top, right, bottom})
        if (v < 0 || v > 16384)
            return refuse(__func__, "borders must be 0 … 16384 pixels");
    // Each border is tested by itself; their sum is not compared with the frame size.
    return setValue(__func__, vv, [&](EncoderSettings& s, EncodeState&) {
        s.borders = {left, top, right, bottom};
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetOutPath(HVIRTUALVIDEO vv, const char* path) {
    VE_GUARD_BEGIN
    if (!findUnlocked(vv, Kind::VirtualVideo))
        return invalidHandle(__func__);
    if (!path || !*path)
        return refuse(__func__, "empty path");
    if (!outputFormatFor(path))
        return refuse(__func__, "no file type of that extension can be written");
    const std::string p = path;
    return setValue(__func__, vv, [&](EncoderSettings& s, EncodeState& state) {
        s.path = p;
        // Nothing sets this back to false, so after one accepted path later exports write to the
        // same path until another is given.
        state.pathSet = true;
    });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetVideoProfile(HVIRTUALVIDEO vv, const char* profile) {
    VE_GUARD_BEGIN
    if (!profile)
        return refuse(__func__, "null profile");
    const std::string p = profile;
    // Only null is refused. The text is not matched against the chosen codec, so the two may be
    // set in either order.
    return setValue(__func__, vv, [&](EncoderSettings& s, EncodeState&) { s.profile = p; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetVideoCodec(HVIRTUALVIDEO vv, const char* codec) {
    VE_GUARD_BEGIN
    return setCodec(__func__, vv, codec, true);
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetFPS(HVIRTUALVIDEO vv, double fps) {
    VE_GUARD_BEGIN
    if (!isFiniteValue(fps))
        return refuse(__func__, "the frame rate must be a number");
    // A finite rate outside the supported range is clamped and the call succeeds, unlike the bit
    // rate setters, which refuse.
    return setValue(__func__, vv, [&](EncoderSettings& s, EncodeState&) { s.fps = clampFps(fps); });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetVideoBitrate(HVIRTUALVIDEO vv, int32_t kbps) {
    VE_GUARD_BEGIN
    if (kbps < 1 || kbps > 1000000)
        return refuse(__func__, "the bit rate must be 1 … 1000000 kbit/s");
    return setValue(__func__, vv, [&](EncoderSettings& s, EncodeState&) { s.videoKbps = kbps; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioCodec(HVIRTUALVIDEO vv, const char* codec) {
    VE_GUARD_BEGIN
    return setCodec(__func__, vv, codec, false);
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioBitrate(HVIRTUALVIDEO vv, int32_t kbps) {
    VE_GUARD_BEGIN
    if (kbps < 1 || kbps > 2000)
        return refuse(__func__, "the bit rate must be 1 … 2000 kbit/s");
    return setValue(__func__, vv, [&](EncoderSettings& s, EncodeState&) { s.audioKbps = kbps; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioSamples(HVIRTUALVIDEO vv, int32_t sampleRate) {
    VE_GUARD_BEGIN
    if (sampleRate < 8000 || sampleRate > 192000)
        return refuse(__func__, "the sample rate must be 8000 … 192000 Hz");
    return setValue(__func__, vv, [&](EncoderSettings& s, EncodeState&) { s.sampleRate = sampleRate; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVESetAudioChannels(HVIRTUALVIDEO vv, int32_t channels) {
    VE_GUARD_BEGIN
    if (channels < 1 || channels > 2)
        return refuse(__func__, "channels must be 1 or 2");
    return setValue(__func__, vv, [&](EncoderSettings& s, EncodeState&) { s.channels = channels; });
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Works in three stages: take the video and its duration under the model lock, claim the state
// under its mutex, then encode with neither lock held by this function. The call returns when the
// export has ended, so progress, stop and pause must come from another thread.
int32_t rdVEEditMedia(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    std::shared_ptr<VirtualVideo> video;
    int64_t duration = 0;
    {
        Locked lk(vv, Kind::VirtualVideo);
        if (!lk)
            return invalidHandle(__func__);
        // The shared pointer keeps the video alive for the whole export even if its handle is
        // destroyed meanwhile. The cast relies on the Kind checked by Locked.
        video = std::static_pointer_cast<VirtualVideo>(lk.shared());
        duration = totalPlaybackTime(*video);
    }
    const std::shared_ptr<EncodeState> state = stateOf(vv, true);
    if (!state)
        return invalidHandle(__func__);
    EncoderSettings settings;
    {
        // Testing and setting running under one hold means that of two calls at the same moment
        // only one goes on; the other is refused.
        std::lock_guard<std::mutex> guard(state->mutex);
        if (!state->pathSet)
            return refuse(__func__, "no output path");
        if (state->running)
            return refuse(__func__, "an export of this virtual video is running");
        state->running = true;
        // Cleared at the start so that a poller does not read the last export's values.
        // control.stop is not cleared here: a stop requested earlier is still set when this export
        // begins.
        state->fileError = 0;
        state->control.percent = 0;
        settings = state->settings;
    }
    struct Done { // the state is free again however the export ends; a stop applies to one export
        EncodeState& s;
        // The renderer and mixer are declared later and so destroyed earlier; the state becomes
        // free only once they are gone.
        ~Done() {
            std::lock_guard<std::mutex> guard(s.mutex);
            s.running = false;
            s.control.stop = false;
        }
    } done{*state};

    // Tested after done exists, so this return also frees the state. An empty video is only
    // logged; the callback is not called.
    if (duration <= 0) {
        log(LogLevel::Warning, "%s: the virtual video is empty", __func__);
        return VE_RESULT_FAILED;
    }
    // Repeated because a size never set through rdVESetFrameSize comes straight from the defaults.
    // Only the local copy changes.
    settings.width = makeEven(settings.width);
    settings.height = makeEven(settings.height);
    // The file type decides the streams: a GIF path gives pictures without sound, an audio-only
    // path sound without pictures.
    const bool pictures = !isAudioOnlyPath(settings.path);
    const bool sound = !isGifPath(settings.path);
    Renderer renderer(video);
    renderer.setDecoderThreads(exportDecoderThreads(settings.threads));
    renderer.setForwardOnly(true); // picture k + 1 always follows picture k
    AudioMixer mixer(video);
    ExportSources sources;
    // These functions capture locals by reference, so they may be called only while this function
    // is still running.
    sources.render = [&](int64_t t, uint8_t* bgra, int stride) {
        return renderer.render(t, settings.width, settings.height, bgra, stride);
    };
    // The result of renderYuv is passed on untranslated, so this special value must be the same
    // number in both classes; a change to one alone stops the build.
    static_assert(ExportSources::kNeedsBgra == Renderer::kNeedsBgra);
    sources.renderYuv = [&](int64_t t, uint8_t* const planes[3], const int strides[3], ve::YuvMatrix matrix) {
        return renderer.renderYuv(t, settings.width, settings.height, planes, strides, matrix);
    };
    sources.mix = [&](int64_t t, int frames, float* out) { return mixer.mix(t, frames, out); };
    const ExportResult result = runExport(settings, duration, pictures, sound, sources, state->control);
    // Stored before the outcome is examined, so a callback can already ask rdVEEditFileError for
    // it.
    state->fileError = result.systemError;
    if (result.notifyCode) {
        const bool pathDetail = result.notifyCode == VE_ERROR_CREATE_OUTPUT_FILE;
        // The callback runs before done is destroyed, so the export still counts as running and a
        // setter called from inside it is refused. If the output file could not be created, the
        // detail is its path.
        notify(vv, uint8_t(result.notifyCode), pathDetail ? settings.path : result.detail);
        return VE_RESULT_FAILED;
    }
    // A stop returns the same failure code as an error, but without a callback.
    if (result.stopped) {
        log(LogLevel::Info, "%s: stopped", __func__);
        return VE_RESULT_FAILED;
    }
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Gives 0 both for an invalid handle and for a video without a state. The last value stays
// readable after an export ends, until the next one starts.
int32_t rdVEEditProgressEx(HVIRTUALVIDEO vv) {
    // Polled by the GUI: atomic reads only.
    const std::shared_ptr<EncodeState> state = stateOf(vv, false);
    return state ? state->control.percent.load() : 0;
}

int32_t rdVEEditStop(HVIRTUALVIDEO vv) {
    VE_GUARD_BEGIN
    const std::shared_ptr<EncodeState> state = stateOf(vv, true);
    if (!state)
        return invalidHandle(__func__);
    // Only raises the flag and returns without waiting. The export is over when rdVEEditMedia
    // returns, and its cleanup lowers the flag again.
    state->control.stop = true;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEEditPause(HVIRTUALVIDEO vv, int32_t bPause) {
    VE_GUARD_BEGIN
    const std::shared_ptr<EncodeState> state = stateOf(vv, true);
    if (!state)
        return invalidHandle(__func__);
    // Nonzero asks for a pause, zero for going on; the running flag stays set meanwhile, so
    // setters keep refusing.
    state->control.hold(bPause != 0);
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

// Read this before starting another export, which resets it to 0. An invalid handle also gives 0,
// so 0 alone does not prove success.
int32_t rdVEEditFileError(HVIRTUALVIDEO vv) {
    const std::shared_ptr<EncodeState> state = stateOf(vv, false);
    return state ? state->fileError.load() : 0;
}

int32_t rdVERemoveStaleExports(const char* folder) {
    VE_GUARD_BEGIN
    if (!folder || !*folder)
        return 0;
    // Reached only with a nonempty folder name; null and empty both return 0 before anything is
    // removed.
    return removeStaleOutputTemps(folder);
    VE_GUARD_END(0)
}
