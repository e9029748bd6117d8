#include "persist/File_Writer.h"

#include <exception>
#include <utility>

File_Writer::Mode File_Writer::Default_Mode() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return Mode::Inline;
#else
    return Mode::Threaded;
#endif
}

File_Writer::File_Writer(Mode mode) : m_Mode(mode) {}

File_Writer::~File_Writer() {
    if (m_Mode == Mode::Inline) {
        // Nothing handed over is lost: the waiting jobs run now (their results go nowhere).
        while (!m_Waiting.empty()) {
            Run(m_Waiting.front());
            for (const host::Log::Capture::Line& l : m_Waiting.front().log)
                host::Log::Write(l.level, l.text);
            m_Waiting.pop_front();
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stop = true;
    }
    m_Wake.notify_all();
    if (m_Thread.joinable()) m_Thread.join();
    for (const Entry& e : m_Finished)
        for (const host::Log::Capture::Line& l : e.log)
            host::Log::Write(l.level, l.text);
}

bool File_Writer::Set_Mode(Mode mode) {
    std::lock_guard<std::mutex> lock(m_Lock);
    if (m_Submitted != 0 || m_Thread.joinable()) return mode == m_Mode;
    m_Mode = mode;
    return true;
}

void File_Writer::Run(Entry& e) {
    host::Log::Capture capture; // this thread's lines, for Deliver to log on the game's thread
    try {
        e.result = e.job();
    } catch (const std::exception& ex) {
        e.result = {false, std::string("the write failed: ") + ex.what()};
    } catch (...) {
        e.result = {false, "the write failed"};
    }
    e.log = capture.Lines();
    e.job = nullptr; // what it captured (the bytes, a copy of the record) goes now
}

void File_Writer::Submit(std::string key, Job job, Done done) {
    std::unique_lock<std::mutex> lock(m_Lock);
    if (!m_Waiting.empty() && m_Waiting.back().key == key) {
        Entry& last = m_Waiting.back();
        last.job = std::move(job);
        if (done) last.done.push_back(std::move(done));
        return;
    }
    Entry e;
    e.key = std::move(key);
    e.job = std::move(job);
    if (done) e.done.push_back(std::move(done));
    m_Waiting.push_back(std::move(e));
    ++m_Submitted;
    if (m_Mode == Mode::Inline) return;
    if (!m_Thread.joinable()) m_Thread = std::thread([this] { Run_Thread(); });
    lock.unlock();
    m_Wake.notify_one();
}

void File_Writer::Write_File(const std::filesystem::path& path, std::string bytes, Done done) {
    Submit(
        path.string(), [path, bytes = std::move(bytes)] { return host::Write_File_Atomic(path, bytes); },
        std::move(done));
}

void File_Writer::Run_Thread() {
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stop || !m_Waiting.empty(); });
        if (m_Waiting.empty()) return; // stopping, and every job handed over has run
        Entry e = std::move(m_Waiting.front());
        m_Waiting.pop_front();
        m_Running_Job = true;
        lock.unlock();
        Run(e);
        lock.lock();
        m_Running_Job = false;
        m_Finished.push_back(std::move(e));
        ++m_Completed;
        m_Idle.notify_all();
    }
}

void File_Writer::Deliver() {
    // Called every frame, and almost always with nothing to deliver: that is found before a deque is
    // made (even an empty one allocates), so a frame without a write allocates nothing here.
    if (m_Mode == Mode::Inline) {
        if (m_Waiting.empty()) return;
    } else {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Finished.empty()) return;
    }
    std::deque<Entry> finished;
    if (m_Mode == Mode::Inline) {
        // Taken out first: a `done` may hand over a new job, which waits for the next Deliver.
        finished.swap(m_Waiting);
        for (Entry& e : finished)
            Run(e);
        m_Completed += finished.size();
    } else {
        std::lock_guard<std::mutex> lock(m_Lock);
        finished.swap(m_Finished);
    }
    for (Entry& e : finished) {
        for (const host::Log::Capture::Line& l : e.log)
            host::Log::Write(l.level, l.text);
        for (Done& d : e.done)
            d(e.result);
    }
}

void File_Writer::Flush() {
    if (m_Mode == Mode::Threaded) {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Idle.wait(lock, [this] { return m_Completed == m_Submitted; });
    }
    Deliver();
}

bool File_Writer::Busy() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return !m_Waiting.empty() || m_Running_Job || !m_Finished.empty();
}
