#pragma once
// The steps of start-up and shutdown, timed: with SHAPEFALL_TRACE_START set, each Start_Trace("step")
// prints a line to standard error with the time since the program was entered (CLOCK_MONOTONIC), since
// the step before, and the clock's own reading in seconds (to set beside a profile's samples). When the
// variable holds a number, it is taken as the moment the program was launched, in CLOCK_MONOTONIC
// nanoseconds (a launcher that timed its exec), and the times count from there instead. Unset, a trace
// costs one test of a flag.
//
// Presented_Frame(n) for n = 1, 2: where SHAPEFALL_PRESENT_FD names an open file descriptor, the moment
// of the first and of the second presented frame are written to it, 8 bytes each (CLOCK_MONOTONIC
// nanoseconds, native order), and the descriptor is closed after the second, so that a benchmark times
// exec to the first frames from outside without counting the exit. Other calls do nothing.
#include <cstdint>

namespace host {

void Start_Trace(const char* step);
bool Start_Tracing();
void Presented_Frame(int n);
std::int64_t Monotonic_Ns();

} // namespace host
