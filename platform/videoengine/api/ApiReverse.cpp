// Reverse conversion: a job object per copy. Encoding runs on the caller's thread without the job's
// lock, so progress, stop and close from other threads never wait for it; a close while encoding
// stops it, and the job lives on (shared) until the encoding call has returned.
#include "videoengine/api/ApiSupport.h"
#include "videoengine/encode/EncoderSettings.h"
#include "videoengine/encode/ReverseEncoder.h"
#include "videoengine/model/Handles.h"

#include <memory>

using namespace ve;

namespace {

class ReverseJob : public Object {
public:
    ReverseJob() : Object(Kind::Reverse) {}
    // Guarded by the job's lock.
    std::string input, output;
    int threads = 0;
    // Read and written from any thread.
    std::atomic<bool> running{false};
    // The channel to a running encoding: reverseMedia gets it by reference, the progress call
    // reads percent from it, and stop and close set its stop flag.
    ReverseControl control;
};

// Finds the job without taking its lock; null for an invalid handle. The cast relies on
// Kind::Reverse being used only for ReverseJob.
std::shared_ptr<ReverseJob> unlockedJob(HMEDIAREVERSE job) {
    return std::static_pointer_cast<ReverseJob>(findUnlocked(job, Kind::Reverse));
}

} // namespace

HMEDIAREVERSE rdVEMediaReverseCreate() {
    VE_GUARD_BEGIN
    auto job = std::make_shared<ReverseJob>();
    return toHandle(registerObject(job, std::make_shared<OwnerLock>()));
    VE_GUARD_END(nullptr)
}

int32_t rdVEMediaReverseSetInputFile(HMEDIAREVERSE handle, const char* path) {
    VE_GUARD_BEGIN
    Locked lk(handle, Kind::Reverse);
    if (!lk)
        return invalidHandle(__func__);
    if (!path || !*path)
        return refuse(__func__, "empty path");
    // Reliable because the encode call sets running under this same lock, so an encoding cannot
    // start between the check and the store.
    if (lk.as<ReverseJob>().running)
        return refuse(__func__, "the job is encoding");
    // A missing file is reported here, before any encoding, and the input set earlier stays in
    // place.
    if (!fileExists(path))
        return VE_ERROR_OPEN_FILE;
    lk.as<ReverseJob>().input = path;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEMediaReverseSetOutputPath(HMEDIAREVERSE handle, const char* path) {
    VE_GUARD_BEGIN
    Locked lk(handle, Kind::Reverse);
    if (!lk)
        return invalidHandle(__func__);
    if (!path || !*path)
        return refuse(__func__, "empty path");
    // The extension decides the output format, so a path without a writable one is turned away now
    // and the previous output is kept.
    if (!outputFormatFor(path))
        return refuse(__func__, "no file type of that extension can be written");
    if (lk.as<ReverseJob>().running)
        return refuse(__func__, "the job is encoding");
    lk.as<ReverseJob>().output = path;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEMediaReverseSetEnocdeThreads(HMEDIAREVERSE handle, int32_t threads) {
    VE_GUARD_BEGIN
    Locked lk(handle, Kind::Reverse);
    if (!lk)
        return invalidHandle(__func__);
    if (threads < 0 || threads > 256)
        return refuse(__func__, "threads must be 0 … 256");
    // Accepted during an encoding too: that one works from its own copy, so the new count applies
    // from the next encode call.
    lk.as<ReverseJob>().threads = threads;
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}

int32_t rdVEMediaReverseEncode(HMEDIAREVERSE handle) {
    VE_GUARD_BEGIN
    std::shared_ptr<ReverseJob> job;
    std::string input, output;
    int threads = 0;
    {
        Locked lk(handle, Kind::Reverse);
        if (!lk)
            return invalidHandle(__func__);
        ReverseJob& j = lk.as<ReverseJob>();
        if (j.input.empty() || j.output.empty())
            return refuse(__func__, "input and output must be set first");
        if (j.running)
            return refuse(__func__, "the job is encoding already");
        // Tested and set under one lock, so of two encode calls arriving together just one goes on
        // and the other is refused.
        j.running = true;
        // Copied so that the encoding below reads no field guarded by the lock it has given up.
        input = j.input;
        output = j.output;
        threads = j.threads;
        job = std::static_pointer_cast<ReverseJob>(lk.shared());
    }
    const ReverseResult result = reverseMedia(input, output, threads, job->control);
    // From here on the paths can be changed and the job encoded again, unless it was closed
    // meanwhile.
    job->running = false;
    return result.result;
    VE_GUARD_END(VE_RESULT_FAILED)
}

double rdVEMediaReverseGetProgress(HMEDIAREVERSE handle) {
    const std::shared_ptr<ReverseJob> job = unlockedJob(handle);
    // An invalid handle gives 0.0 without a log entry, so the value alone does not show that the
    // job is gone.
    return job ? job->control.percent.load() : 0.0;
}

int32_t rdVEMediaReverseStop(HMEDIAREVERSE handle) {
    const std::shared_ptr<ReverseJob> job = unlockedJob(handle);
    if (!job)
        return invalidHandle(__func__);
    // Only raises the flag and returns at once; the end of the encoding shows when the encode call
    // returns on its own thread.
    job->control.stop = true;
    return VE_RESULT_OK;
}

int32_t rdVEMediaReverseClose(HMEDIAREVERSE handle) {
    VE_GUARD_BEGIN
    Locked lk(handle, Kind::Reverse);
    if (!lk)
        return invalidHandle(__func__);
    // An encoding still running stops; it keeps its own reference to the job until it returns.
    lk.as<ReverseJob>().control.stop = true;
    lk.get()->markDead();
    // The handle stops resolving here, so later progress, stop and set calls treat it as invalid,
    // even if the encoding has not returned yet.
    unregisterObject(lk.get()->id());
    return VE_RESULT_OK;
    VE_GUARD_END(VE_RESULT_FAILED)
}
