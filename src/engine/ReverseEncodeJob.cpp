/*
 * Wraps one engine reversal handle. The factory makes it, the setters and Encode hand their values
 * straight to the engine, turning result codes into true or false, and the destructor closes it.
 * Nothing here checks the order of calls or remembers what was set; that is left to the caller.
 */
#include "engine/ReverseEncodeJob.h"

#include "core/Log.h"
#include "videoengine/VideoEngine.h"

namespace eb {

namespace {

bool ok(int32_t result, const char* call) {
    if (result == VE_RESULT_OK)
        return true;
    WriteLog(QString::fromLatin1(call) + QStringLiteral(" 失败，返回值:%1").arg(result));
    return false;
}

} // namespace

std::unique_ptr<ReverseEncodeJob> ReverseEncodeJob::Create() {
    HMEDIAREVERSE job = rdVEMediaReverseCreate();
    if (!job) {
        WriteLog(QStringLiteral("rdVEMediaReverseCreate failed"));
        return nullptr;
    }
    // The constructor is private and out of std::make_unique's reach, hence the plain new. A null
    // handle has returned above, so the methods need no null check.
    return std::unique_ptr<ReverseEncodeJob>(new ReverseEncodeJob(job));
}

ReverseEncodeJob::~ReverseEncodeJob() {
    rdVEMediaReverseClose(m_job);
}

bool ReverseEncodeJob::SetInput(const QString& file) {
    // The UTF-8 bytes are a temporary that lives until this statement ends, so the pointer holds
    // during the call.
    return ok(rdVEMediaReverseSetInputFile(m_job, file.toUtf8().constData()), "rdVEMediaReverseSetInputFile");
}

bool ReverseEncodeJob::SetOutput(const QString& file) {
    return ok(rdVEMediaReverseSetOutputPath(m_job, file.toUtf8().constData()),
              "rdVEMediaReverseSetOutputPath");
}

bool ReverseEncodeJob::SetThreads(int threads) {
    return ok(rdVEMediaReverseSetEnocdeThreads(m_job, threads), "rdVEMediaReverseSetEnocdeThreads");
}

bool ReverseEncodeJob::Encode() {
    return ok(rdVEMediaReverseEncode(m_job), "rdVEMediaReverseEncode");
}

void ReverseEncodeJob::Stop() {
    rdVEMediaReverseStop(m_job);
}

double ReverseEncodeJob::Progress() const {
    return rdVEMediaReverseGetProgress(m_job);
}

} // namespace eb
