#pragma once
// One reversal job of the engine: writes a file's frames and sound backwards into a new file. The
// reverse-conversion window runs it on a thread of its own; this keeps the engine's C interface in
// the engine room.
//
// Threads: Encode blocks its caller until the file is written, stopped or failed; Stop and
// Progress may be called from another thread meanwhile, never after the job was destroyed (the
// caller serialises those against the destructor).
#include <QString>
#include <memory>

struct VEHandle_;

namespace eb {

class ReverseEncodeJob {
public:
    // Null when the engine could not make a job.
    static std::unique_ptr<ReverseEncodeJob> Create();
    ~ReverseEncodeJob(); // closes the job

    ReverseEncodeJob(const ReverseEncodeJob&) = delete;
    ReverseEncodeJob& operator=(const ReverseEncodeJob&) = delete;

    // Each is true when the engine took it; a refusal is logged with the engine's result.
    bool SetInput(const QString& file);
    bool SetOutput(const QString& file);
    bool SetThreads(int threads);
    bool Encode();

    void Stop();
    double Progress() const; // percent

private:
    explicit ReverseEncodeJob(VEHandle_* job) : m_job(job) {}
    VEHandle_* m_job;
};

} // namespace eb
