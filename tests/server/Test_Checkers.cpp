// The checker processes: they give the verdicts a check in the server's own thread gives, and a check
// that crashes its checker, runs past its CPU time or stalls is refused alone: the next one is checked
// by a new checker. The queue holds what it may and refuses the rest.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <future>

#include "Server_Test_Support.h"
#include "server/check/Check_Pool.h"

namespace {

using namespace Server_Test;

Server::Run_State First_Stage_Run() {
    Server::Run_State run;
    run.seed = Bot_Run_Seed(7, 0, 0);
    return run;
}

Server::Verdict Check_In(Server::Check_Pool& pool, const std::string& text, const Server::Run_State& run) {
    std::promise<Server::Verdict> done;
    std::future<Server::Verdict> v = done.get_future();
    EXPECT_TRUE(pool.Submit(text, run, [&done](Server::Verdict x) { done.set_value(std::move(x)); }));
    return v.get();
}

Server::Check_Pool::Options Real_Checkers(int cpu_ms = Server::Check_Cpu_Ms) {
    Server::Check_Pool::Options o;
    o.workers = 1;
    o.checker = SHAPEFALL_SERVER_BINARY;
    o.assets = SHAPEFALL_SOURCE_DIR "/assets";
    o.cpu_ms = cpu_ms;
    return o;
}

// A checker program of the test's own: a shell script with `body`.
std::filesystem::path Script(const Temp_Folder& dir, const std::string& name, const std::string& body) {
    const std::filesystem::path p = dir.Path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    chmod(p.c_str(), 0755);
    return p;
}

TEST(Checkers, AChecksVerdictIsTheSameInACheckerProcessAsInTheServersThread) {
    Server::Check_Pool processes(Real_Checkers(), Tables());
    std::vector<std::string> forged = Lines(Regression_Replay("first-stage"));
    forged[9] = "i 120 100 Rotation command";
    for (const std::string& text :
         {Regression_Replay("first-stage"), Text(forged), std::string("not a replay")}) {
        const Server::Verdict there = Check_In(processes, text, First_Stage_Run());
        const Server::Verdict here = Server::Check_Stage(text, First_Stage_Run(), Tables());
        EXPECT_EQ(there.accepted, here.accepted);
        EXPECT_EQ(there.error, here.error);
        EXPECT_EQ(there.line, here.line);
        EXPECT_EQ(there.end, here.end);
    }
    EXPECT_EQ(processes.Checkers_Started(), 1); // one checker for every check
}

TEST(Checkers, ACheckerThatCrashesRefusesThatReplayAloneAndANewOneChecksTheNext) {
    const Temp_Folder dir;
    // The first checker started crashes at once; every later one is the real checker.
    const std::filesystem::path crashed = dir.Path() / "crashed";
    Server::Check_Pool::Options o = Real_Checkers();
    o.checker = Script(dir, "checker",
                       "if [ ! -e '" + crashed.string() + "' ]; then touch '" + crashed.string() +
                           "'; kill -SEGV $$; fi\nexec '" SHAPEFALL_SERVER_BINARY "' \"$@\"");
    Server::Check_Pool pool(o, Tables());
    const Server::Verdict first = Check_In(pool, Regression_Replay("first-stage"), First_Stage_Run());
    EXPECT_FALSE(first.accepted);
    EXPECT_NE(first.error.find("the checker stopped"), std::string::npos) << first.error;
    const Server::Verdict next = Check_In(pool, Regression_Replay("first-stage"), First_Stage_Run());
    EXPECT_TRUE(next.accepted) << next.error;
    EXPECT_EQ(pool.Checkers_Started(), 2);
}

TEST(Checkers, ACheckPastItsCpuTimeIsRefusedAndTheNextIsChecked) {
    // A replay that keeps its checker counting: the time for a piece set far off, then inputs spaced as
    // far apart as a playback lets them be, as long as the count of steps holds in a float (some 15 ms
    // of a checker's time, three times its bound here).
    std::vector<std::string> lines = Lines(Regression_Replay("first-stage"));
    lines.resize(6);
    lines.push_back("l 0 0 1000000");
    for (int k = 1; k <= 113; ++k)
        lines.push_back("i 0 " + std::to_string(k * 29000) + " Rotation command");
    Server::Check_Pool pool(Real_Checkers(5), Tables());
    const Server::Verdict slow = Check_In(pool, Text(lines), First_Stage_Run());
    EXPECT_FALSE(slow.accepted);
    EXPECT_EQ(slow.error, "this replay took more than 5 ms of CPU to check");
    EXPECT_TRUE(Check_In(pool, Regression_Replay("first-stage"), First_Stage_Run()).accepted);
}

TEST(Checkers, AStalledCheckerIsGivenUpOnAndTheQueueRefusesWhatItCannotHold) {
    const Temp_Folder dir;
    Server::Check_Pool::Options o = Real_Checkers();
    o.checker = Script(dir, "stalls", "exec sleep 600");
    o.wall_seconds = 0.5;
    o.queue = 1;
    Server::Check_Pool pool(o, Tables());
    // The first check's answer holds its worker until the test lets it go: the queue is then known to
    // be empty, with nobody to take from it.
    std::promise<Server::Verdict> a_done, b_done;
    std::promise<void> let_go;
    std::shared_future<void> let_go_seen = let_go.get_future().share();
    ASSERT_TRUE(pool.Submit("a", First_Stage_Run(), [&, let_go_seen](Server::Verdict v) {
        a_done.set_value(v);
        let_go_seen.wait();
    }));
    EXPECT_EQ(a_done.get_future().get().error, "this replay took too long to check");
    // The second waits; a third finds the queue full.
    const bool b_taken = pool.Submit("b", First_Stage_Run(), [&](Server::Verdict v) { b_done.set_value(v); });
    EXPECT_TRUE(b_taken);
    EXPECT_FALSE(
        pool.Submit("c", First_Stage_Run(), [](Server::Verdict) { ADD_FAILURE() << "c was taken"; }));
    let_go.set_value();
    if (b_taken) {
        EXPECT_EQ(b_done.get_future().get().error, "this replay took too long to check");
    }
}

} // namespace
