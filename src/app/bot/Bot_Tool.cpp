// The bot's command line (see Bot_Tool.h). The report's runs are independent games (each seeded from
// the seed, its stage and its run), so they can be shared out: worker processes take the next stage not
// yet taken from a counter they share (so that one that drew quick stages does not wait idle for one
// that drew slow ones), play its runs and send one line per finished run up a pipe; the parent counts them
// into the report and keeps the progress line. The wall clock is read here only, for the progress line and
// the summary; the game itself runs on its own clock.
#include "app/bot/Bot_Tool.h"

#include <poll.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>

#include "app/bot/Balance_Report.h"
#include "app/bot/Bot_Client.h"
#include "app/bot/Bot_Player.h"
#include "app/bot/Soak.h"
#include "base/Files.h"
#include "platform/net/Http.h"
#include "services/Server_Api.h"

namespace {

// Handed to Play_Stage for every run, in this process or in a worker, so reports made with
// different --jobs values are played under the same limit.
constexpr int Turn_Limit = 300;
// Printed to the output for --help and after the message when Parse refuses a command line. The
// defaults it names (expert, Bot, 3) repeat those set in Options, so change both together.
constexpr const char* Usage =
    "usage: shapefall bot --stages A-B --runs N --seed S --report DIR [--jobs J] [--skill K] [--beside "
    "FILE]\n"
    "       shapefall bot --soak N --seed S [--skill K]\n"
    "       shapefall bot --server URL [--name NAME] --stages A-B [--seed S] [--tries T] [--data-dir DIR]\n"
    "  --skill novice|casual|expert  how well the bot plays (default expert): a novice sees no preview,\n"
    "                                sometimes takes a worse move and takes a human's time to decide\n"
    "  --beside FILE                 draws the curve of another run's balance.json beside this one\n"
    "  --replays DIR                 keeps every stage's replay in DIR (shapefall replay plays them)\n"
    "  --continue                    after a loss the bot takes the continue once and plays it out\n"
    "                                (its replay is kept too; the report counts the first play)\n"
    "  --stars FILE                  writes the star table of the stages played (assets/data/\n"
    "                                Stage_Stars.tsv from the casual bot: all 201 stages, 100 runs)\n"
    "  --server URL                  plays one run against the games server at URL, each stage sent\n"
    "                                and answered in turn (a line each on stdout); --name NAME is the\n"
    "                                player's (default Bot), --tries T the plays of a stage before the\n"
    "                                run ends (default 3), --data-dir DIR keeps the account\n";

// The parsed command line. Parse fills it and then rejects mixtures of the three modes: the
// report, the soak when `soak` is above 0, and the server run when `server` is not empty.
struct Options {
    // The command line counts stages from 1 and this pair from 0: "--stages 3-5" becomes 2 and 4,
    // three stages by last - first + 1. The defaults give an empty range.
    int first = 0, last = -1; // stages from 0, both included
    int runs = 0;
    std::uint64_t seed = 1;
    std::string report;
    std::int64_t soak = 0;
    int jobs = 2;
    Bot::Skill skill = Bot::Skill::Expert;
    std::string beside;
    std::string replays; // every stage's replay kept here
    std::string stars;   // the star table written here
    bool take_continue = false;
    std::string server; // one run as the server's client
    std::string name = "Bot";
    int tries = 3;
    std::string data_dir;
};

// Takes plain decimal digits, so a sign, a space or an empty string is refused. `out` is written
// on success alone, which lets the caller keep its old value after a failure.
bool Parse_Int(const std::string& s, long long lo, long long hi, long long& out) {
    // Eighteen digits stay below 10^18, which a long long holds, so the multiplication below
    // cannot overflow and the range can be tested after the loop.
    if (s.empty() || s.size() > 18) return false;
    long long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// Returns nothing when the line is good, otherwise the message Run_Bot_Tool prints before the
// usage. Single values are checked in the loop, combinations after it, so options may come in any
// order. When an option with a value is repeated, the last one wins.
std::optional<std::string> Parse(const std::vector<std::string>& args, Options& o) {
    bool stages = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The one option without a value, so it is taken before the test for a following argument
        // and may stand last on the line.
        if (a == "--continue") {
            o.take_continue = true;
            continue;
        }
        if (i + 1 >= args.size()) return a + " needs a value";
        const std::string& v = args[++i];
        long long n = 0;
        if (a == "--stages") {
            // Without a dash, substr takes the whole text and hi copies lo, so "7" plays stage 7
            // alone. "-7" and "7-" leave an empty half, which Parse_Int refuses.
            const std::size_t dash = v.find('-');
            long long lo = 0, hi = 0;
            if (!Parse_Int(v.substr(0, dash), 1, 1 << 20, lo) ||
                (dash != std::string::npos && !Parse_Int(v.substr(dash + 1), 1, 1 << 20, hi)))
                return "--stages takes A-B or A, stages from 1: " + v;
            if (dash == std::string::npos) hi = lo;
            if (hi < lo) return "--stages " + v + " runs backwards";
            o.first = static_cast<int>(lo - 1);
            o.last = static_cast<int>(hi - 1);
            stages = true;
        } else if (a == "--runs") {
            if (!Parse_Int(v, 1, 100000, n)) return "--runs takes a number from 1: " + v;
            o.runs = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!Parse_Int(v, 0, (1LL << 62), n)) return "--seed takes a number: " + v;
            o.seed = static_cast<std::uint64_t>(n);
        } else if (a == "--server") {
            std::string problem;
            if (!host::Parse_Url(v, &problem)) return "--server needs the games server's address: " + problem;
            o.server = v;
        } else if (a == "--name") {
            if (!Server_Api::Clean_Name(v)) return "--name takes 1 to 20 printable characters: " + v;
            o.name = v;
        } else if (a == "--tries") {
            if (!Parse_Int(v, 1, 100, n)) return "--tries takes a number from 1 to 100: " + v;
            o.tries = static_cast<int>(n);
        } else if (a == "--data-dir") {
            o.data_dir = v;
        } else if (a == "--report") {
            o.report = v;
        } else if (a == "--soak") {
            if (!Parse_Int(v, 1, 1LL << 40, n)) return "--soak takes a number of turns from 1: " + v;
            o.soak = n;
        } else if (a == "--skill") {
            if (!Bot::Skill_From_Name(v, o.skill)) return "--skill takes novice, casual or expert: " + v;
        } else if (a == "--beside") {
            o.beside = v;
        } else if (a == "--replays") {
            o.replays = v;
        } else if (a == "--stars") {
            o.stars = v;
        } else if (a == "--jobs") {
            if (!Parse_Int(v, 1, 64, n)) return "--jobs takes a number from 1 to 64: " + v;
            o.jobs = static_cast<int>(n);
        } else {
            return "unknown option " + a;
        }
    }
    if (!o.server.empty()) {
        if (o.soak > 0 || o.runs > 0 || !o.report.empty() || !o.beside.empty() || !o.replays.empty() ||
            !o.stars.empty())
            return "--server goes with --name, --stages, --seed, --skill, --tries and --data-dir alone";
        if (!stages) return "--server needs --stages A-B";
        // Tested here rather than in the --seed branch because --server may come later on the line
        // than --seed.
        if (o.seed > Server_Api::Max_Seed) return "--seed with --server is at most 2^53 - 1";
        return std::nullopt;
    }
    // These options leave no mark of having been given; they are noticed by differing from their
    // defaults. The 3 and "Bot" here must therefore match the initial values in Options.
    if (!o.data_dir.empty() || o.tries != 3 || o.name != "Bot")
        return "--name, --tries and --data-dir go with --server";
    if (o.soak > 0) {
        if (stages || o.runs > 0 || !o.report.empty() || !o.beside.empty() || !o.stars.empty())
            return "--soak goes with --seed and --skill alone";
        return std::nullopt;
    }
    if (!stages || o.runs == 0 || o.report.empty()) return "--stages, --runs and --report are all needed";
    return std::nullopt;
}

// One finished run, as Play_Share emits it. Workers send it as text: Format writes the fields and
// Scan reads them back in the same order, so a new field has to go into both.
struct Run_Line {
    int stage = 0;
    Bot::Stage_Outcome outcome;
    double game_time = 0;
};

std::string Format(const Run_Line& r) {
    std::ostringstream s;
    // A won run of stage 4 with cause 0, 12 turns, 340 damage and 15.5 s becomes "run 4 1 0 12 340
    // 15.5". The newline matters: the parent cuts the pipe's bytes into lines by it.
    s << "run " << r.stage << " " << (r.outcome.Win ? 1 : 0) << " " << static_cast<int>(r.outcome.Cause)
      << " " << r.outcome.Turns << " " << r.outcome.Damage << " " << r.game_time << "\n";
    return s.str();
}

// Returns false for a line that does not begin with "run", lacks a field or has a cause out of
// range. `r` may then be partly filled, so the caller must drop it.
bool Scan(const std::string& line, Run_Line& r) {
    std::istringstream s(line);
    std::string word;
    int win = 0, cause = 0;
    if (!(s >> word >> r.stage >> win >> cause >> r.outcome.Turns >> r.outcome.Damage >> r.game_time) ||
        word != "run" || cause < 0 || cause >= Bot::Loss_Cause_Count)
        return false;
    r.outcome.Win = win != 0;
    // The cast comes after the range test above, so an unknown number never becomes a Loss_Cause.
    r.outcome.Cause = static_cast<Bot::Loss_Cause>(cause);
    return true;
}

// Plays every run of the stages that `next` hands out (until it gives one past the last); `emit` gets
// each run.
template <typename Next, typename Emit>
void Play_Share(Bot::Player& player, const Options& o, Next next, Emit emit) {
    if (!o.replays.empty()) player.Keep_Replays(o.replays);
    player.Take_Continue = o.take_continue;
    // `next` is asked once per stage, and all runs of that stage are then played by the same
    // player. A stage is therefore never split between workers.
    for (int stage = next(); stage <= o.last; stage = next())
        for (int run = 0; run < o.runs; ++run) {
            // One player serves many runs, so a run's own game time is the difference between two
            // readings of its clock.
            const double start = player.Game_Time();
            Run_Line r;
            r.stage = stage;
            r.outcome = player.Play_Stage(stage, run, Turn_Limit);
            r.game_time = player.Game_Time() - start;
            emit(r);
        }
}

// The progress line on the error stream. The carriage return redraws it in place, and the spaces
// at its end cover what a longer earlier line left behind. Its clock starts at construction and
// also supplies the report's playing time.
class Progress {
public:
    Progress(std::ostream& err, int stages, int runs) : m_Err(err), m_Stages(stages), m_Runs(runs) {}

    void Update(int stages_done, int runs_done, bool final = false) {
        const double t = Seconds();
        // Redraws at most twice a second however often runs finish; the final call gets past this
        // so that the last counts are shown.
        if (!final && t - m_Last < 0.5) return;
        m_Last = t;
        const int total = m_Stages * m_Runs;
        // Assumes the remaining runs take the average time so far: 20 of 100 runs in 10 s gives 10
        // / 20 * 80 = 40 s left. With no run finished there is no average, and 0 avoids dividing
        // by zero.
        const double left = runs_done > 0 ? t / runs_done * (total - runs_done) : 0;
        char buf[160];
        std::snprintf(buf, sizeof buf, "\rbot: %d/%d stages, %d/%d runs, %.0f s, about %.0f s left   ",
                      stages_done, m_Stages, runs_done, total, t, left);
        m_Err << buf << (final ? "\n" : "") << std::flush;
    }
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_Start).count();
    }

private:
    std::ostream& m_Err;
    int m_Stages, m_Runs;
    std::chrono::steady_clock::time_point m_Start = std::chrono::steady_clock::now();
    // Below zero by more than the half second, so the first Update draws at once.
    double m_Last = -1;
};

// The worker processes: each plays its share and writes its runs to its pipe; "error ..." ends a share
// that failed.
bool Play_In_Workers(const std::filesystem::path& asset_root, const Options& o, Bot::Report& report,
                     Progress& progress, std::ostream& err) {
    // The parent's side of one worker: its process, the read end of its pipe, and the bytes
    // received after the last complete line.
    struct Worker {
        pid_t pid = -1;
        int fd = -1;
        std::string pending;
    };
    std::vector<Worker> workers;
    // A worker beyond the number of stages would find nothing to take: 8 jobs for 5 stages start 5
    // workers.
    const int jobs = std::min(o.jobs, o.last - o.first + 1);
    // The next stage to take, shared by the workers.
    void* shared =
        mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        err << "shapefall bot: cannot share the stage counter\n";
        return false;
    }
    // An atomic that needs a lock may keep that lock outside the object, in memory each process
    // has for itself, and would then not protect the counter.
    static_assert(std::atomic<int>::is_always_lock_free, "the counter is shared between processes");
    // Built in the shared mapping before the first fork, so the workers inherit the same counter,
    // already set to the first stage.
    auto* next_stage = new (shared) std::atomic<int>(o.first);
    // Releases the mapping on each way out of the function in the parent. Workers leave by _exit,
    // which runs no destructors; their mapping goes with the process.
    struct Unmap {
        void* p;
        ~Unmap() { munmap(p, sizeof(std::atomic<int>)); }
    } unmap{shared};
    for (int k = 0; k < jobs; ++k) {
        int fds[2];
        if (pipe(fds) != 0) {
            err << "shapefall bot: cannot make a pipe\n";
            return false;
        }
        // Fork copies unwritten stdio buffers into the child, where the same text could come out a
        // second time.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0) {
            err << "shapefall bot: cannot start a worker\n";
            return false;
        }
        if (pid == 0) {
            // The worker only writes. It drops this read end and those inherited from earlier
            // workers; held open, they would keep a sibling's pipe alive after the parent has
            // gone, and its writes could block instead of failing.
            close(fds[0]);
            for (const Worker& w : workers)
                close(w.fd);
            auto send = [&](const std::string& s) {
                // A write may accept part of the text, so the loop goes on from what was taken.
                // When nothing can be sent the worker gives up, and its nonzero exit code tells
                // the parent.
                for (std::size_t done = 0; done < s.size();) {
                    const ssize_t n = write(fds[1], s.data() + done, s.size() - done);
                    if (n <= 0) _exit(3);
                    done += static_cast<std::size_t>(n);
                }
            };
            int code = 0;
            try {
                // Made after the fork, so each worker has a game of its own and shares just the
                // counter.
                Bot::Player player(asset_root, o.seed, Bot::Weights{}, o.skill);
                // fetch_add returns the old value and raises the counter in one step, so no stage
                // is handed out twice. With stages 0 to 4 and two workers, the workers finally
                // draw 5 and 6, both past the last, and stop.
                Play_Share(
                    player, o, [next_stage] { return next_stage->fetch_add(1); },
                    [&](const Run_Line& r) { send(Format(r)); });
            } catch (const std::exception& e) {
                // Ends this worker's share; the others go on taking stages. The parent prints the
                // text after "error " and marks the whole report as failed.
                send(std::string("error ") + e.what() + "\n");
                code = 1;
            }
            close(fds[1]);
            // The child must not return into the caller, where it would carry on with the report
            // as a second parent.
            _exit(code);
        }
        // The parent has to close its copy of the write end, or the read below would never see the
        // end of the pipe. Doing so before the next fork also keeps later workers from inheriting
        // it.
        close(fds[1]);
        workers.push_back({pid, fds[0], {}});
    }

    // Runs received so far by stage. Lines of different stages arrive mixed, so a stage counts as
    // done when its own tally reaches o.runs.
    std::map<int, int> runs_of_stage;
    int stages_done = 0, runs_done = 0;
    bool ok = true;
    std::vector<pollfd> polls;
    for (const Worker& w : workers)
        polls.push_back({w.fd, POLLIN, 0});
    int open_pipes = static_cast<int>(workers.size());
    while (open_pipes > 0) {
        // The timeout wakes the loop twice a second, so the elapsed time moves on even while no
        // run finishes.
        if (poll(polls.data(), polls.size(), 500) < 0) break;
        for (std::size_t k = 0; k < workers.size(); ++k) {
            // A closed pipe keeps its place with fd -1, which poll skips, so polls[k] and
            // workers[k] stay paired. POLLHUP is accepted too, because a finished worker with
            // nothing left to read may raise that alone.
            if (polls[k].fd < 0 || !(polls[k].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(polls[k].fd, buf, sizeof buf);
            if (n <= 0) {
                close(polls[k].fd);
                polls[k].fd = -1;
                --open_pipes;
                continue;
            }
            std::string& p = workers[k].pending;
            p.append(buf, static_cast<std::size_t>(n));
            // A read can end in the middle of a line. From "run 3 1 0 9 80 4.5\nrun 3 0" the first
            // run is counted, and "run 3 0" waits in `pending` for the next read.
            for (std::size_t nl; (nl = p.find('\n')) != std::string::npos; p.erase(0, nl + 1)) {
                const std::string line = p.substr(0, nl);
                Run_Line r;
                // The stage is held to the range asked for because it becomes an index into
                // report.Stages below.
                if (line.rfind("error ", 0) == 0 || !Scan(line, r) || r.stage < o.first || r.stage > o.last) {
                    err << "\nshapefall bot: "
                        << (line.rfind("error ", 0) == 0 ? line.substr(6) : "bad line " + line) << "\n";
                    // The failure is remembered but reading goes on, so the other workers can
                    // finish and are not left blocked on a full pipe.
                    ok = false;
                    continue;
                }
                // Rows start at the first stage asked for: with "--stages 10-12", o.first is 9 and
                // stage 10 from the pipe lands in row 1.
                report.Stages[static_cast<std::size_t>(r.stage - o.first)].Add(r.outcome);
                report.Game_Time += r.game_time;
                ++runs_done;
                if (++runs_of_stage[r.stage] == o.runs) ++stages_done;
            }
        }
        progress.Update(stages_done, runs_done);
    }
    for (const Worker& w : workers) {
        int status = 0;
        waitpid(w.pid, &status, 0);
        // A worker killed by a signal counts as failed, just like one with a nonzero exit code.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    }
    progress.Update(stages_done, runs_done, true);
    // The count is checked as well as the exit codes: 5 stages of 20 runs must have brought
    // exactly 100 lines.
    return ok && runs_done == (o.last - o.first + 1) * o.runs;
}

// Plays the stages, then writes the report and the optional star table and prints the summary.
// Returns 2 when the stages go past the game's table and 1 when the workers fail; exceptions are
// left to Run_Bot_Tool.
int Run_Report(const std::filesystem::path& asset_root, const Options& o, std::ostream& out,
               std::ostream& err) {
    Bot::Report report;
    report.Seed = o.seed;
    report.Runs = o.runs;
    report.Skill = Bot::Level(o.skill).Name;
    if (!o.beside.empty()) report.Beside.push_back(Bot::Read_Curve(o.beside));
    {
        // The table's size, from the game itself.
        Bot::Player probe(asset_root, o.seed, Bot::Weights{}, o.skill);
        // o.last counts from 0, so a table of 201 stages accepts up to 200, which is "--stages
        // 201".
        if (o.last >= probe.Stage_Count()) {
            err << "shapefall bot: the table has " << probe.Stage_Count() << " stages\n";
            return 2;
        }
        // Makes one row per stage, in order, before play starts. Both ways of playing find a row
        // by stage - o.first, whatever order the runs finish in.
        for (int s = o.first; s <= o.last; ++s) {
            Bot::Stage_Stats st;
            st.Stage = s;
            report.Stages.push_back(st);
        }
        Progress progress(err, o.last - o.first + 1, o.runs);
        // A single job plays here with the player already made for the table's size: no fork, and
        // a plain int serves as the counter.
        if (o.jobs == 1) {
            int stages_done = 0, runs_done = 0;
            int next = o.first;
            Play_Share(
                probe, o, [&next] { return next++; },
                [&](const Run_Line& r) {
                    Bot::Stage_Stats& st = report.Stages[static_cast<std::size_t>(r.stage - o.first)];
                    st.Add(r.outcome);
                    report.Game_Time += r.game_time;
                    ++runs_done;
                    if (st.Runs == o.runs) ++stages_done;
                    progress.Update(stages_done, runs_done);
                });
            progress.Update(stages_done, runs_done, true);
        } else if (!Play_In_Workers(asset_root, o, report, progress, err)) {
            // Leaves before anything is written, so an incomplete set of runs never replaces an
            // existing report.
            return 1;
        }
        // Read before the files are written, so the speed in the summary covers the playing alone.
        report.Seconds = progress.Seconds();
    }
    Bot::Write_Report(report, o.report);
    if (!o.stars.empty()) {
        const host::File_Result w = host::Write_File_Atomic(o.stars, Bot::Stars_Table(report));
        // The write reports failure in its result; throwing hands it to Run_Bot_Tool, which prints
        // it and returns 1. The report itself has been written by then.
        if (!w.ok) throw std::runtime_error(w.error);
        out << "star table: " << o.stars << "\n";
    }
    const nlohmann::json j = Bot::To_Json(report);
    out << "stages played: " << j["stages_played"].get<std::int64_t>() << " in " << report.Seconds << " s ("
        << j["stages_per_second"].get<double>() << " stages per second, " << report.Game_Time
        << " s of game time)\n";
    // Breaks in the curve are information for the reader and do not change the exit code.
    const std::vector<Bot::Curve_Break> breaks = Bot::Curve_Breaks(report);
    out << "curve breaks: " << breaks.size() << "\n";
    for (const Bot::Curve_Break& b : breaks)
        out << "  " << b.Text << "\n";
    out << "report: " << (std::filesystem::path(o.report) / "balance.json").string() << ", "
        << (std::filesystem::path(o.report) / "balance.svg").string() << "\n";
    return 0;
}

int Run_Soak(const std::filesystem::path& asset_root, const Options& o, std::ostream& out,
             std::ostream& err) {
    Bot::Player player(asset_root, o.seed, Bot::Weights{}, o.skill);
    // Taken after the player is built, so start-up is not counted in the seconds printed.
    const auto start = std::chrono::steady_clock::now();
    const Bot::Soak_Result r = Bot::Soak(player, o.soak, &err);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << "soak: " << r.Turns << " turns, " << r.Stages_Won << " stages won, " << r.Stages_Lost
        << " lost, furthest stage " << r.Furthest + 1 << ", " << player.Frames() << " frames, " << seconds
        << " s\n";
    for (const std::string& f : r.Faults)
        err << "soak fault: " << f << "\n";
    // A fault makes the command fail, so a script can rely on the exit code without reading the
    // text.
    return r.Faults.empty() ? 0 : 1;
}

} // namespace

// Parses first and then runs one of three modes: the server run, the soak or the report. Returns 2
// for a refused command line and 1 for an exception; otherwise the chosen mode's own code is
// passed on.
int Run_Bot_Tool(const std::vector<std::string>& args, const std::filesystem::path& asset_root,
                 std::ostream& out, std::ostream& err) {
    // Recognised when it is the sole argument; in a longer line Parse treats it like any other
    // unknown option.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        out << Usage;
        return 0;
    }
    Options o;
    if (std::optional<std::string> bad = Parse(args, o)) {
        err << "shapefall bot: " << *bad << "\n" << Usage;
        return 2;
    }
    try {
        if (!o.server.empty()) {
            Bot::Client_Run run;
            run.server = o.server;
            run.name = o.name;
            run.first = o.first;
            run.last = o.last;
            run.seed = o.seed;
            run.skill = o.skill;
            run.tries = o.tries;
            run.data_dir = o.data_dir;
            return Bot::Play_Client_Run(asset_root, run, out, err);
        }
        // Parse has already refused a line that mixes the soak with the report's options, so this
        // one test is enough to choose.
        return o.soak > 0 ? Run_Soak(asset_root, o, out, err) : Run_Report(asset_root, o, out, err);
    } catch (const std::exception& e) {
        err << "shapefall bot: " << e.what() << "\n";
        return 1;
    }
}
