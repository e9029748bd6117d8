#pragma once
// The game's writes of whole files, off the frame: the player record after a result, the games service's
// state, the match in play at each turn boundary. A sync takes milliseconds (tens on a busy disk), and a
// frame that waits for one stutters; so the frame hands the write over and goes on, and a thread of the
// writer's own performs it.
//
// What a write is stays as it was: each job is one crash-safe write (a temporary file, flushed, synced,
// renamed over the old one, the directory synced: host::Write_File_Atomic, or Write_Player_File with its
// backup). The writer only moves where it runs:
//   - jobs run one at a time, in the order they were handed over, so the files on disk always are what a
//     prefix of the submitted writes made them;
//   - a job handed over while the last one waiting (not yet started) has the same key replaces it: the
//     newer content would overwrite it at once anyway, and nothing else came between them;
//   - each job's result reaches its `done` on the game's thread, in Deliver(), in order; a job replaced
//     by a newer one reports the newer one's result (its content, or newer, is on disk, or it is not);
//     a write that failed is never reported as good;
//   - what a job logs is kept and logged by Deliver() on the game's thread, where the game's log (and a
//     test's capture of it) sees it.
// The job runs on the writer's thread: it must work only on what it was given (a copy of the record, the
// bytes), never on the game's state.
//
// Without threads (the browser build has none) the writer keeps the same interface and order: the jobs
// wait until the next Deliver(), which runs them first. The game calls Deliver() at the start of each
// frame, so a write handed over in a frame runs after that frame was drawn and shown.
//
// Flush() waits until every job handed over has run and delivers their results: for a quit, a tool, a
// test. The destructor finishes every job handed over (nothing is lost on the way out) but delivers
// nothing.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.h"
#include "base/Log.h"

class File_Writer {
public:
    using Job = std::function<host::File_Result()>;
    using Done = std::function<void(const host::File_Result&)>;

    // Threaded: jobs run on the writer's own thread (started with the first job). Inline: they run in the
    // next Deliver() or Flush() on the caller's thread. Default: threaded where the build has threads.
    enum class Mode { Threaded, Inline };
    static Mode Default_Mode();

    explicit File_Writer(Mode mode = Default_Mode());
    ~File_Writer();
    File_Writer(const File_Writer&) = delete;
    File_Writer& operator=(const File_Writer&) = delete;

    // Hands a job over; `key` names what it writes (the file's path), for the replacement above.
    void Submit(std::string key, Job job, Done done = {});
    // The common job: `bytes` written to `path` by host::Write_File_Atomic.
    void Write_File(const std::filesystem::path& path, std::string bytes, Done done = {});

    // Runs the waiting jobs first when inline; then hands the results of finished jobs to their `done`
    // and logs what they logged, in order. Call it from the game's thread only.
    void Deliver();
    // Waits for every job handed over so far, then delivers as above.
    void Flush();
    // Jobs handed over whose results have not been delivered yet.
    bool Busy() const;
    Mode Current_Mode() const { return m_Mode; }
    // Chooses the mode before the first job is handed over (false, and no change, after it). The tools
    // that run frames faster than a clock (the scenario runner, the bot, the replay check) write inline,
    // so that a wait for a write lasts the same number of frames on any disk and under any load.
    bool Set_Mode(Mode mode);

private:
    struct Entry {
        std::string key;
        Job job;
        std::vector<Done> done; // more than one when newer jobs replaced older ones
        host::File_Result result;
        std::vector<host::Log::Capture::Line> log;
    };
    void Run_Thread();
    static void Run(Entry& e);

    Mode m_Mode;
    mutable std::mutex m_Lock;
    std::condition_variable m_Wake; // the thread: a job is waiting, or it is time to stop
    std::condition_variable m_Idle; // Flush: a job has finished
    std::deque<Entry> m_Waiting;    // handed over, not started; front first
    std::deque<Entry> m_Finished;   // run, results not yet delivered; front first
    std::uint64_t m_Submitted = 0;  // jobs handed over (a replaced one counts once)
    std::uint64_t m_Completed = 0;  // jobs run
    bool m_Running_Job = false;     // the thread has taken a job off m_Waiting and not finished it
    bool m_Stop = false;
    std::thread m_Thread;
};
