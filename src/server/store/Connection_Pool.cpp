/*
 * Lends database connections and takes them back, with the idle list and the lent count guarded by
 * one mutex. Take reuses an idle connection or makes a new one, and the Lease's destructor returns
 * it through Give_Back, which wakes one waiter. A connection still being made already counts as
 * lent, so the limit holds while the mutex is free.
 */
#include "server/store/Connection_Pool.h"

#include <chrono>

namespace Server {

Connection_Pool::Connection_Pool(std::string url, int size) : m_Url(std::move(url)), m_Size(size) {
    std::unique_ptr<Sql_Connection> first = Connect(m_Url);
    m_Backend = first->Backend();
    m_Idle.push_back(std::move(first));
}

Connection_Pool::Lease::~Lease() {
    // A lease that was moved from holds no connection and gives nothing back.
    if (m_Conn) m_Pool->Give_Back(std::move(m_Conn));
}

Connection_Pool::Lease Connection_Pool::Take() {
    {
        std::unique_lock lock(m_Mutex);
        if (!m_Free.wait_for(lock, std::chrono::duration<double>(Wait_Seconds),
                             [this] { return !m_Idle.empty() || m_Lent < m_Size; }))
            throw Sql_Error(Sql_Error::Kind::Busy, "every connection to the database is in use");
        ++m_Lent;
        if (!m_Idle.empty()) {
            std::unique_ptr<Sql_Connection> c = std::move(m_Idle.back());
            m_Idle.pop_back();
            return Lease(*this, std::move(c));
        }
    }
    try {
        return Lease(*this, Connect(m_Url)); // made outside the lock: connecting takes time
    } catch (...) {
        const std::lock_guard lock(m_Mutex);
        // The place reserved for the failed connection is freed, or the pool would shrink for
        // good.
        --m_Lent;
        m_Free.notify_one();
        throw;
    }
}

void Connection_Pool::Give_Back(std::unique_ptr<Sql_Connection> c) {
    try {
        c->Rollback(); // a transaction an exception left open ends here
    } catch (const Sql_Error&) {
    }
    // Asked after the rollback, which may itself reveal a broken connection.
    const bool healthy = c->Healthy();
    {
        const std::lock_guard lock(m_Mutex);
        --m_Lent;
        if (healthy) m_Idle.push_back(std::move(c));
    }
    m_Free.notify_one();
}

} // namespace Server
