#pragma once
// Stepped routines: C++20 coroutines that run across frames.
//
// A routine runs its first step at once, inside the call that starts it. It pauses at
//   co_await Wait_Seconds(s)   resumes on the first frame, after this one, whose game time has reached
//                              the start time + s;
//   co_await Next_Frame()      resumes in the routine phase of the next frame;
//   co_await End_Of_Frame()    resumes after this frame has been drawn;
//   co_await other_routine     resumes, in the same frame, when the other routine ends.
//
// The Scheduler owns every routine frame from its creation. The handle must be used: kept (to await the
// routine or to ask whether it is done) or awaited; a routine that nobody awaits is started through its
// owner instead (Routine_Owner::Run), so that who ends it is said where it starts. A routine belongs to a
// Routine_Owner when it is started by Run or inside a Routine_Scope of the owner, or by a routine that
// belongs to it, and Cancel ends all of the owner's routines at once (a stage that is left ends what it
// started). Routines that are still suspended when
// the scheduler goes are destroyed with it, so nothing leaks. Parameters of a routine are taken by value;
// nothing may be held by reference across a suspension.
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/Coroutine.h"

namespace host {

class Scheduler;
class Component;
class Routine_Owner;
template <class T>
class Weak;

// Shared between a routine's frame and its handles, so that a handle outlives the frame safely.
struct Routine_State {
    bool done = false;
    coro::coroutine_handle<> continuation; // the routine awaiting this one, if any
};

class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    // Marks the routine done and resumes the one awaiting it, by a plain call from inside the suspension
    // (the frame is suspended by then and is destroyed only at the scheduler's next reap). A handle
    // returned for a symmetric transfer would need wasm's tail calls, which older phone browsers lack;
    // the price is one stack frame per level of routines awaiting routines.
    struct Final_Awaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        std::shared_ptr<Routine_State> state = std::make_shared<Routine_State>();
        Scheduler* scheduler;
        std::size_t slot = 0;                 // position in the scheduler's list of live frames
        const Routine_Owner* owner = nullptr; // the owner it belongs to, if any

        promise_type();
        Routine get_return_object() { return Routine(state); }
        coro::suspend_never initial_suspend() const noexcept { return {}; }
        Final_Awaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept;
    };

    struct Awaiter {
        std::shared_ptr<Routine_State> state;
        bool await_ready() const noexcept { return !state || state->done; }
        void await_suspend(coro::coroutine_handle<> h) const noexcept { state->continuation = h; }
        void await_resume() const noexcept {}
    };

    Routine() = default;
    // A routine that has never been started counts as done.
    bool Done() const { return !m_State || m_State->done; }
    Awaiter operator co_await() const { return Awaiter{m_State}; }

private:
    explicit Routine(std::shared_ptr<Routine_State> s) : m_State(std::move(s)) {}
    std::shared_ptr<Routine_State> m_State;
};

struct Wait_Seconds {
    double seconds;
    explicit Wait_Seconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct Next_Frame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct End_Of_Frame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// An owner of routines (a component, a stage). It must outlive none of its routines: its destructor
// cancels them.
class Routine_Owner {
public:
    Routine_Owner() = default;
    ~Routine_Owner();
    Routine_Owner(const Routine_Owner&) = delete;
    Routine_Owner& operator=(const Routine_Owner&) = delete;

    // Ends every routine of this owner that has not finished: its frame is destroyed where it waits, it
    // is never resumed again, and its handles report it done. Refused (and logged) for a routine that is
    // running at the moment: the owner's own routine cannot end itself this way.
    void Cancel();
    // Routines of this owner that have not finished.
    std::size_t Live() const;
    // Starts, as this owner's, the routine that `start` makes (and what that one starts in turn), for no
    // one to await: it runs until it ends or the owner cancels it.
    template <class Start>
    void Run(Start&& start) const;
};

// While a scope lives, routines started on this thread outside any routine belong to `owner`.
class Routine_Scope {
public:
    explicit Routine_Scope(const Routine_Owner& owner);
    ~Routine_Scope();
    Routine_Scope(const Routine_Scope&) = delete;
    Routine_Scope& operator=(const Routine_Scope&) = delete;

private:
    const Routine_Owner* m_Previous;
};

// Lets a routine just started run on with no handle kept, where no owner of its own is wanted: it
// belongs to the owner of the code that started it (the routine running now, a Routine_Scope's owner)
// or, outside both, to the scheduler alone, and runs until it ends.
inline void Let_Run(const Routine&) {}

template <class Start>
void Routine_Owner::Run(Start&& start) const {
    const Routine_Scope scope(*this);
    const Routine owned = start(); // the owner keeps it; this handle is not needed
    static_cast<void>(owned);
}

// Keeps the waiting routines and the delayed calls, and resumes them when their time has come.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The scheduler of the engine that runs on this thread; new routines belong to it.
    static Scheduler* Current();

    // Clock, set by the engine at the start of each frame.
    void Begin_Frame(std::uint64_t frame, double time) {
        m_Frame = frame;
        m_Time = time;
    }
    double Time() const { return m_Time; }

    // Calls target.Call(method) once `seconds` of game time have passed (on a later frame), unless the
    // target is gone by then.
    void Invoke(Component& target, std::string method, double seconds);

    // The routine phase: resumes the routines and runs the delayed calls whose time has come, in the
    // order in which they started waiting.
    void Run_Due();
    // The end-of-frame phase.
    void Run_End_Of_Frame();

    std::size_t Live_Routines() const { return m_Live.size(); }
    std::size_t Live_Routines(const Routine_Owner& owner) const;
    // Ends the routines of `owner` (see Routine_Owner::Cancel).
    void Cancel(const Routine_Owner& owner);
    std::size_t Waiting() const { return m_Timed.size() + m_End_Of_Frame.size(); }

    // An exception that escaped a routine (a defect); the engine rethrows it at the end of the frame.
    std::exception_ptr Take_Error() {
        std::exception_ptr e = m_Error;
        m_Error = nullptr;
        return e;
    }

private:
    friend struct Routine::promise_type;
    friend struct Routine::Final_Awaiter;
    friend struct Wait_Seconds;
    friend struct Next_Frame;
    friend struct End_Of_Frame;
    friend class Routine_Scope;

    struct Timed {
        double due;
        std::uint64_t min_frame;
        coro::coroutine_handle<> routine;   // either a routine to resume ...
        std::shared_ptr<Component*> target; // ... or a component to call
        std::string method;
        bool used; // run in this phase; removed when the phase ends
    };

    void Add_Live(Routine::Handle h);
    void Retire(Routine::Handle h);
    void Reap();
    void Add_Wait(coro::coroutine_handle<> h, double seconds);
    void Add_Next_Frame(coro::coroutine_handle<> h);
    void Add_End_Of_Frame(coro::coroutine_handle<> h) { m_End_Of_Frame.push_back(h); }
    // Resumes `h` with the owner of the routine it belongs to as the owner of what it starts.
    void Resume(coro::coroutine_handle<> h);

    std::uint64_t m_Frame = 0;
    double m_Time = 0;
    std::vector<Routine::Handle> m_Live;              // every frame not yet finished
    std::vector<coro::coroutine_handle<>> m_Finished; // finished frames, destroyed at the next reap
    std::vector<Timed> m_Timed;                       // in the order they started waiting
    std::vector<coro::coroutine_handle<>> m_End_Of_Frame;
    std::exception_ptr m_Error;
    Scheduler* m_Previous;
    const Routine_Owner* m_Owner_Now = nullptr; // the owner of routines started now
    bool m_Compact = false; // cancelled waits are left in m_Timed for the next routine phase
    std::vector<coro::coroutine_handle<>> m_Running; // the routines resumed and not yet suspended again
};

} // namespace host
