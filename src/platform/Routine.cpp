// The scheduler keeps three lists: the live routine frames (ownership), the waits in the order they began
// (timed waits, one-frame waits and delayed calls share one list so that their order is stable), and the
// end-of-frame waits. Each phase works on the entries that existed when it began: whatever a resumed
// routine schedules anew waits at least for the next frame (or the next end of frame), so a phase always
// terminates.
#include "platform/Routine.h"

#include <stdexcept>

#include "base/Log.h"
#include "platform/Node.h"

namespace host {

namespace {
thread_local Scheduler* g_Current = nullptr;
// Due times are sums of frame lengths; a wait of 0.6 s after 36 frames of 1/60 s must be due although
// the sum may round a hair below 0.6.
constexpr double Time_Epsilon = 1e-6;
} // namespace

Routine::promise_type::promise_type() : scheduler(Scheduler::Current()) {
    if (!scheduler) throw std::logic_error("a routine was started with no engine running");
    owner = scheduler->m_Owner_Now;
    scheduler->Add_Live(Handle::from_promise(*this));
}

Routine_Owner::~Routine_Owner() {
    if (Scheduler* s = Scheduler::Current()) s->Cancel(*this);
}

void Routine_Owner::Cancel() {
    if (Scheduler* s = Scheduler::Current()) s->Cancel(*this);
}

std::size_t Routine_Owner::Live() const {
    Scheduler* s = Scheduler::Current();
    return s ? s->Live_Routines(*this) : 0;
}

Routine_Scope::Routine_Scope(const Routine_Owner& owner) {
    Scheduler* s = Scheduler::Current();
    if (!s) throw std::logic_error("a routine scope was opened with no engine running");
    m_Previous = s->m_Owner_Now;
    s->m_Owner_Now = &owner;
}

Routine_Scope::~Routine_Scope() {
    if (Scheduler* s = Scheduler::Current()) s->m_Owner_Now = m_Previous;
}

void Routine::promise_type::unhandled_exception() noexcept {
    if (!scheduler->m_Error) scheduler->m_Error = std::current_exception();
}

void Routine::Final_Awaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    p.state->done = true;
    coro::coroutine_handle<> next = p.state->continuation;
    p.state->continuation = nullptr;
    p.scheduler->Retire(h);
    if (next) next.resume();
}

void Wait_Seconds::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Add_Wait(h, seconds);
}
void Next_Frame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Add_Next_Frame(h);
}
void End_Of_Frame::await_suspend(Routine::Handle h) const {
    h.promise().scheduler->Add_End_Of_Frame(h);
}

Scheduler::Scheduler() : m_Previous(g_Current) {
    g_Current = this;
}

Scheduler::~Scheduler() {
    m_Timed.clear();
    m_End_Of_Frame.clear();
    // Destroying a frame runs the destructors of its locals; none of them may resume anything.
    std::vector<Routine::Handle> live;
    live.swap(m_Live);
    for (Routine::Handle h : live)
        h.destroy();
    Reap();
    g_Current = m_Previous;
}

Scheduler* Scheduler::Current() {
    return g_Current;
}

void Scheduler::Add_Live(Routine::Handle h) {
    h.promise().slot = m_Live.size();
    m_Live.push_back(h);
}

void Scheduler::Retire(Routine::Handle h) {
    std::size_t slot = h.promise().slot;
    if (slot < m_Live.size() && m_Live[slot] == h) {
        m_Live[slot] = m_Live.back();
        m_Live[slot].promise().slot = slot;
        m_Live.pop_back();
    }
    m_Finished.push_back(h);
}

void Scheduler::Reap() {
    while (!m_Finished.empty()) {
        std::vector<coro::coroutine_handle<>> done;
        done.swap(m_Finished);
        for (auto h : done)
            h.destroy();
    }
}

void Scheduler::Add_Wait(coro::coroutine_handle<> h, double seconds) {
    m_Timed.push_back(Timed{m_Time + seconds, m_Frame + 1, h, nullptr, {}, false});
}

void Scheduler::Add_Next_Frame(coro::coroutine_handle<> h) {
    m_Timed.push_back(Timed{m_Time, m_Frame + 1, h, nullptr, {}, false});
}

void Scheduler::Invoke(Component& target, std::string method, double seconds) {
    m_Timed.push_back(
        Timed{m_Time + seconds, m_Frame + 1, nullptr, target.Lifeline(), std::move(method), false});
}

void Scheduler::Resume(coro::coroutine_handle<> h) {
    const Routine_Owner* previous = m_Owner_Now;
    m_Owner_Now = Routine::Handle::from_address(h.address()).promise().owner;
    m_Running.push_back(h);
    h.resume();
    m_Running.pop_back();
    m_Owner_Now = previous;
}

std::size_t Scheduler::Live_Routines(const Routine_Owner& owner) const {
    std::size_t n = 0;
    for (Routine::Handle h : m_Live)
        if (h.promise().owner == &owner) ++n;
    return n;
}

void Scheduler::Cancel(const Routine_Owner& owner) {
    for (coro::coroutine_handle<> h : m_Running)
        if (Routine::Handle::from_address(h.address()).promise().owner == &owner) {
            Log::Error("a routine tried to cancel the routines of its own owner; nothing was cancelled");
            return;
        }
    std::vector<Routine::Handle> ended;
    for (std::size_t i = 0; i < m_Live.size();) {
        Routine::Handle h = m_Live[i];
        if (h.promise().owner != &owner) {
            ++i;
            continue;
        }
        h.promise().state->done = true;
        h.promise().state->continuation = nullptr;
        m_Live[i] = m_Live.back();
        m_Live[i].promise().slot = i;
        m_Live.pop_back();
        ended.push_back(h);
    }
    if (ended.empty()) return;
    auto is_ended = [&](coro::coroutine_handle<> h) {
        for (Routine::Handle e : ended)
            if (e.address() == h.address()) return true;
        return false;
    };
    for (Timed& t : m_Timed)
        if (t.routine && is_ended(t.routine)) {
            t.routine = nullptr;
            t.used = true; // never resumed; removed when the next routine phase ends
            m_Compact = true;
        }
    // A routine of another owner that awaits one of these goes on without being resumed by it.
    for (Routine::Handle h : m_Live)
        if (h.promise().state->continuation && is_ended(h.promise().state->continuation))
            h.promise().state->continuation = nullptr;
    std::erase_if(m_End_Of_Frame, is_ended);
    // Destroying a frame runs the destructors of its locals; none of them may resume anything.
    for (Routine::Handle h : ended)
        h.destroy();
}

void Scheduler::Run_Due() {
    const std::size_t count = m_Timed.size();
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        Timed& t = m_Timed[i];
        if (t.used) continue;
        if (t.min_frame > m_Frame || t.due > m_Time + Time_Epsilon) continue;
        any = true;
        // Take the entry out before running it: running may append to m_Timed and move its storage.
        coro::coroutine_handle<> h = t.routine;
        std::shared_ptr<Component*> target = std::move(t.target);
        std::string method = std::move(t.method);
        t.routine = nullptr;
        t.used = true;
        if (h) {
            Resume(h);
        } else if (target && *target) {
            if (!(*target)->Call(method, {}))
                Log::Warning("delayed call of unknown operation '" + method + "' was dropped");
        }
    }
    if (any || m_Compact) {
        m_Compact = false;
        std::size_t out = 0;
        for (std::size_t i = 0; i < m_Timed.size(); ++i) {
            if (m_Timed[i].used) continue;
            if (out != i) m_Timed[out] = std::move(m_Timed[i]);
            ++out;
        }
        m_Timed.resize(out);
    }
    Reap();
}

void Scheduler::Run_End_Of_Frame() {
    std::vector<coro::coroutine_handle<>> now;
    now.swap(m_End_Of_Frame);
    for (auto h : now)
        Resume(h);
    Reap();
}

} // namespace host
