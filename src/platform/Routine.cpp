// The scheduler keeps three lists: the live routine frames (ownership), the waits in the order they began
// (timed waits, one-frame waits and delayed calls share one list so that their order is stable), and the
// end-of-frame waits. Each phase works on the entries that existed when it began: whatever a resumed
// routine schedules anew waits at least for the next frame (or the next end of frame), so a phase always
// terminates.
#include "platform/Routine.h"

#include <stdexcept>

#include "platform/Log.h"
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
    scheduler->Add_Live(Handle::from_promise(*this));
}

void Routine::promise_type::unhandled_exception() noexcept {
    if (!scheduler->m_Error) scheduler->m_Error = std::current_exception();
}

coro::coroutine_handle<> Routine::Final_Awaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    p.state->done = true;
    coro::coroutine_handle<> next = p.state->continuation;
    p.state->continuation = nullptr;
    p.scheduler->Retire(h);
    if (next) return next;
    return coro::noop_coroutine();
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

void Scheduler::Run_Due() {
    const std::size_t count = m_Timed.size();
    bool any = false;
    for (std::size_t i = 0; i < count; ++i) {
        Timed& t = m_Timed[i];
        if (t.min_frame > m_Frame || t.due > m_Time + Time_Epsilon) continue;
        any = true;
        // Take the entry out before running it: running may append to m_Timed and move its storage.
        coro::coroutine_handle<> h = t.routine;
        std::shared_ptr<Component*> target = std::move(t.target);
        std::string method = std::move(t.method);
        t.routine = nullptr;
        t.used = true;
        if (h) {
            h.resume();
        } else if (target && *target) {
            if (!(*target)->Call(method, {}))
                Log::Warning("delayed call of unknown operation '" + method + "' was dropped");
        }
    }
    if (any) {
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
        h.resume();
    Reap();
}

} // namespace host
