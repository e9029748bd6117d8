// The queue of checks and its workers (see Check_Pool.h). A checker is started with posix_spawn, which
// is safe in a process with threads (no code of ours runs between the fork and the exec), with its ends
// of two pipes as its standard input and output; every other descriptor of the server is close-on-exec.
#include "server/check/Check_Pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "server/check/Check_Wire.h"
#include "server/check/Checker.h"

extern char** environ;

namespace Server {

namespace {

Verdict Refused(std::string why, bool retry = false) {
    Verdict v;
    v.error = std::move(why);
    v.retry = retry;
    return v;
}

std::string Seconds_Text(int ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

Verdict Check_Here(const std::string& text, const Run_State& run, const Stage_Tables& tables) {
    try {
        return Check_Stage(text, run, tables);
    } catch (const std::exception& e) {
        return Refused(std::string("this replay cannot be checked: ") + e.what());
    }
}

} // namespace

// One worker's checker process and its pipes.
class Check_Pool::Worker {
public:
    ~Worker() { Stop(); }

    bool Running() const { return m_Pid > 0; }

    bool Start(const Options& o) {
        int to[2], from[2];
        if (pipe2(to, O_CLOEXEC) != 0) return false;
        if (pipe2(from, O_CLOEXEC) != 0) {
            close(to[0]);
            close(to[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, to[0], 0);
        posix_spawn_file_actions_adddup2(&actions, from[1], 1);
        // The checker starts with no signal blocked (the worker's thread blocks SIGPIPE: Work).
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        const std::string program = o.checker.string(), assets = o.assets.string(),
                          cpu = std::to_string(o.cpu_ms);
        std::vector<char*> argv{const_cast<char*>(program.c_str()),
                                const_cast<char*>("--checker"),
                                const_cast<char*>("--assets"),
                                const_cast<char*>(assets.c_str()),
                                const_cast<char*>("--cpu-ms"),
                                const_cast<char*>(cpu.c_str()),
                                nullptr};
        pid_t pid = 0;
        const int err = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(to[0]);
        close(from[1]);
        if (err != 0) {
            close(to[1]);
            close(from[0]);
            return false;
        }
        m_Pid = pid;
        m_In = from[0];
        m_Out = to[1];
        return true;
    }

    // The verdict, or why the checker gave none (and it is then gone).
    Verdict Check(const std::string& request, double wall_seconds, int cpu_ms) {
        std::string answer;
        bool timed_out = false;
        if (Wire::Write_Frame(m_Out, request) && Wait_Readable(wall_seconds, timed_out) &&
            Wire::Read_Frame(m_In, answer)) {
            Verdict v;
            if (Wire::Read_Answer(answer, v)) return v;
        }
        return Refused(Why_Gone(timed_out, cpu_ms));
    }

    void Stop() {
        if (m_Pid <= 0) return;
        close(m_Out);
        close(m_In);
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
        m_Pid = -1;
    }

private:
    bool Wait_Readable(double seconds, bool& timed_out) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timed_out = true;
                return false;
            }
            pollfd p{m_In, POLLIN, 0};
            const int n = poll(&p, 1, static_cast<int>(left.count()));
            if (n > 0) return true;
            if (n < 0 && errno != EINTR) return false;
        }
    }

    // The checker failed to answer: end it, and say what ended it. One that closed its pipes is on its
    // way out (its descriptors close before it can be waited for): it is waited for, a moment at most.
    std::string Why_Gone(bool timed_out, int cpu_ms) {
        close(m_Out);
        close(m_In);
        int status = 0;
        pid_t done = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!timed_out && (done = waitpid(m_Pid, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (done == 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, &status, 0);
        }
        m_Pid = -1;
        if (timed_out) return "this replay took too long to check";
        if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGPROF || WTERMSIG(status) == SIGXCPU))
            return "this replay took more than " + Seconds_Text(cpu_ms) + " of CPU to check";
        if (WIFSIGNALED(status))
            return std::string("the check of this replay failed (the checker stopped: ") +
                   strsignal(WTERMSIG(status)) + ")";
        return "the check of this replay failed (the checker ended)";
    }

    pid_t m_Pid = -1;
    int m_In = -1, m_Out = -1;
};

Check_Pool::Check_Pool(Options options, const Stage_Tables& tables)
    : m_Options(std::move(options)), m_Tables(tables) {
    for (int i = 0; i < m_Options.workers; ++i)
        m_Workers.push_back(std::make_unique<Worker>());
    for (int i = 0; i < m_Options.workers; ++i)
        m_Threads.emplace_back([this, i] { Work(*m_Workers[static_cast<std::size_t>(i)]); });
}

Check_Pool::~Check_Pool() {
    Stop();
}

void Check_Pool::Stop() {
    std::deque<Job> left;
    {
        const std::lock_guard lock(m_Mutex);
        m_Stopping = true;
        left.swap(m_Queue);
    }
    m_Wake.notify_all();
    for (std::thread& t : m_Threads)
        if (t.joinable()) t.join();
    for (Job& j : left)
        j.done(Refused("the server is stopping; send the stage again", true));
}

bool Check_Pool::Submit(std::string text, Run_State run, Done done) {
    {
        const std::lock_guard lock(m_Mutex);
        if (m_Stopping || m_Queue.size() >= m_Options.queue) return false;
        m_Queue.push_back({std::move(text), std::move(run), std::move(done)});
    }
    m_Wake.notify_one();
    return true;
}

int Check_Pool::Checkers_Started() const {
    const std::lock_guard lock(m_Mutex);
    return m_Started;
}

void Check_Pool::Work(Worker& w) {
    // A checker may die at any moment, before it has read the request written to it: the write then
    // raises SIGPIPE in this thread, which ends any program that has not set the signal aside. Blocked
    // here, the write fails with EPIPE instead, and the worker says why the checker went.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Stopping || !m_Queue.empty(); });
            if (m_Stopping) return;
            job = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        Verdict v;
        if (m_Options.checker.empty()) {
            v = Check_Here(job.text, job.run, m_Tables);
        } else {
            if (!w.Running()) {
                const bool started = w.Start(m_Options);
                {
                    const std::lock_guard lock(m_Mutex);
                    m_Started += started;
                }
                if (!started) {
                    job.done(Refused("the server could not start a checker; try again later", true));
                    continue;
                }
            }
            v = w.Check(Wire::Request(job.text, job.run), m_Options.wall_seconds, m_Options.cpu_ms);
        }
        job.done(std::move(v));
    }
}

} // namespace Server
