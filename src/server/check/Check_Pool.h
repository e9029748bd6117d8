#pragma once
// The replay checks: a bounded queue and the workers that take from it.
//
// A request's thread never checks a replay itself: it queues the check and is called back with the
// verdict, on a worker's thread. Each worker owns one checker process (Checker.h), started when the
// worker first needs it and started again after it has died; a checker that dies during a check (a
// fault, the CPU timer, the memory bound) refuses that replay alone, with the reason. A worker also
// gives up on a checker that has not answered within Wall_Seconds (it is killed): CPU time is what the
// checker bounds, and a stalled one must not hold a worker.
//
// With no checker program (tests, benchmarks that measure the check itself) the workers check in
// their own thread: same queue, no isolation.
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/check/Checker.h"
#include "server/check/Stage_Check.h"

namespace Server {

class Check_Pool {
public:
    using Done = std::function<void(Verdict)>;

    struct Options {
        int workers = 2;
        std::size_t queue = 256;       // checks waiting, beyond those being checked
        std::filesystem::path checker; // the server's own program (run with --checker); empty: in-thread
        std::filesystem::path assets;  // passed on to the checkers
        double wall_seconds = 10;
        int cpu_ms = Check_Cpu_Ms; // each check's bound of CPU time, in the checker
    };

    Check_Pool(Options options, const Stage_Tables& tables);
    ~Check_Pool();
    // Checks still queued are answered as refused (to be sent again); running ones finish first. Nothing
    // is taken after it.
    void Stop();
    Check_Pool(const Check_Pool&) = delete;
    Check_Pool& operator=(const Check_Pool&) = delete;

    // Queues a check; false (and `done` never called) when the queue is full.
    bool Submit(std::string text, Run_State run, Done done);

    // Checker processes started so far (the first of each worker included): a count that rises with
    // every checker that died.
    int Checkers_Started() const;

private:
    struct Job {
        std::string text;
        Run_State run;
        Done done;
    };
    class Worker;
    void Work(Worker& w);

    Options m_Options;
    const Stage_Tables& m_Tables;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<Job> m_Queue;
    bool m_Stopping = false;
    int m_Started = 0;
    std::vector<std::unique_ptr<Worker>> m_Workers;
    std::vector<std::thread> m_Threads;
};

} // namespace Server
