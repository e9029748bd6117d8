// The checker process (see Checker.h). Between checks it holds no state: the tables, read once, and
// nothing else, so that one check cannot leave anything behind for the next.
#include "server/check/Checker.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <new>

#include "server/check/Check_Wire.h"

namespace Server {

namespace {

void Arm_Cpu_Timer(int ms) {
    itimerval t{};
    t.it_value.tv_sec = ms / 1000;
    t.it_value.tv_usec = (ms % 1000) * 1000;
    setitimer(ITIMER_PROF, &t, nullptr);
}

} // namespace

void Bound_Checker_Process() {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // AddressSanitizer reserves terabytes of address space for its shadow: a build with it has no bound of
    // the address space (the CPU timer still holds).
#if !defined(__SANITIZE_ADDRESS__)
    rlimit memory{static_cast<rlim_t>(Check_Memory_Bytes), static_cast<rlim_t>(Check_Memory_Bytes)};
    setrlimit(RLIMIT_AS, &memory);
#endif
    // The timer's signal ends the process: its default action, made sure of.
    signal(SIGPROF, SIG_DFL);
    // A server that stops reading gives a broken pipe: the write fails, the loop ends.
    signal(SIGPIPE, SIG_IGN);
}

int Run_Checker(int in, int out, const Stage_Tables& tables, int cpu_ms) {
    std::string frame;
    while (Wire::Read_Frame(in, frame)) {
        std::string text;
        Run_State run;
        Verdict v;
        if (!Wire::Read_Request(frame, text, run)) return 2;
        Arm_Cpu_Timer(cpu_ms);
        try {
            v = Check_Stage(text, run, tables);
        } catch (const std::bad_alloc&) {
            v = {};
            v.error = "this replay needs too much memory to check";
        } catch (const std::exception& e) {
            v = {};
            v.error = std::string("this replay cannot be checked: ") + e.what();
        }
        Arm_Cpu_Timer(0);
        if (!Wire::Write_Frame(out, Wire::Answer(v))) return 0;
    }
    return 0;
}

} // namespace Server
