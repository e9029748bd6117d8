#pragma once
// A checker process: `shapefall-server --checker` reads requests on its standard input and writes a
// verdict for each on its standard output (Check_Wire.h), until its input ends.
//
// It is a process of its own so that a replay that makes the check fault, loop or eat memory harms only
// this process, which the server then replaces. Each check may take Check_Cpu_Ms of CPU (--cpu-ms says
// otherwise): a timer of the process's CPU time is armed for it, and its signal ends the process. The
// address space is bounded by Check_Memory_Bytes, and a check that runs out of it is refused as too
// large.
#include "server/check/Stage_Tables.h"

namespace Server {

constexpr int Check_Cpu_Ms = 2000;
constexpr long Check_Memory_Bytes = 512l << 20;

// The checker's loop on `in` and `out`; returns the process's exit status.
int Run_Checker(int in, int out, const Stage_Tables& tables, int cpu_ms = Check_Cpu_Ms);

// The bounds above, on this process (and the end of it when its parent goes).
void Bound_Checker_Process();

} // namespace Server
