/*
 * Queues writes and removals of match files and carries them out one at a time. Write and Remove
 * each make a Job for Push; Run, on the worker thread, takes jobs from the front and hands them to
 * Do. One mutex guards the queue, both flags and the last error, and is let go during disk work so
 * that callers need not wait for it. Without a thread, Push calls Do directly.
 */
#include "persist/Match_Writer.h"

#include "persist/Match_File.h"
#include "platform/Log.h"

namespace {
#ifdef __EMSCRIPTEN__
constexpr bool Threaded = false;
#else
constexpr bool Threaded = true;
#endif
} // namespace

Match_Writer::Match_Writer() {
    if (Threaded) m_Thread = std::thread([this] { Run(); });
}

Match_Writer::~Match_Writer() {
    {
        std::lock_guard lock(m_Mutex);
        // Set under the mutex, or the worker could test its condition just before and sleep
        // through the wake-up.
        m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) m_Thread.join();
}

void Match_Writer::Write(const std::filesystem::path& path, std::string bytes, const Match_Expect& expect) {
    Push({false, path, std::move(bytes), expect});
}

void Match_Writer::Remove(const std::filesystem::path& path) {
    Push({true, path, {}, {}});
}

void Match_Writer::Push(Job job) {
    if (!Threaded) return Do(job);
    {
        std::lock_guard lock(m_Mutex);
        // Writes of this file not yet begun are worth nothing now; the queue never holds two of them.
        for (auto it = m_Jobs.begin(); it != m_Jobs.end();)
            it = !it->remove && it->path == job.path ? m_Jobs.erase(it) : it + 1;
        m_Jobs.push_back(std::move(job));
    }
    m_Wake.notify_all();
}

void Match_Writer::Flush() {
    std::unique_lock lock(m_Mutex);
    // The queue is already empty while its last job is being done, so m_Busy has to be tested too.
    m_Idle.wait(lock, [this] { return m_Jobs.empty() && !m_Busy; });
}

std::optional<std::string> Match_Writer::Take_Error() {
    std::lock_guard lock(m_Mutex);
    std::optional<std::string> e = std::move(m_Error);
    // A moved-from optional still holds a value, so without the reset the next call would return
    // an emptied message.
    m_Error.reset();
    return e;
}

void Match_Writer::Do(const Job& job) {
    std::optional<std::string> error;
    if (job.remove) {
        if (!Remove_Match_File(job.path)) error = "the match in progress was not removed (see above)";
    } else if (host::File_Result r = Write_Kept_File(job.path, job.bytes, Match_File_Kind(job.expect));
               !r.ok) {
        error = r.error;
        host::Log::Warning("the match in progress was not kept: " + r.error);
    }
    if (error) {
        std::lock_guard lock(m_Mutex);
        m_Error = std::move(error);
    }
}

void Match_Writer::Run() {
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Jobs.empty(); });
        // m_Stop alone does not end the loop: jobs still queued are done first.
        if (m_Jobs.empty()) break; // stopping, with everything done
        Job job = std::move(m_Jobs.front());
        m_Jobs.pop_front();
        m_Busy = true;
        lock.unlock();
        Do(job);
        lock.lock();
        m_Busy = false;
        if (m_Jobs.empty()) m_Idle.notify_all();
    }
    m_Idle.notify_all();
}
