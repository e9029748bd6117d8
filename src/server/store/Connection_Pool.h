#pragma once
// The connections of one server process to its database, lent to one request at a time. A connection
// that an error has broken is dropped when it comes back, and a new one is made when one is needed; a
// request that finds every connection lent waits up to Wait_Seconds, then fails as busy.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store/Sql.h"

namespace Server {

class Connection_Pool {
public:
    Connection_Pool(std::string url, int size);

    class Lease {
    public:
        Lease(Connection_Pool& pool, std::unique_ptr<Sql_Connection> c)
            : m_Pool(&pool), m_Conn(std::move(c)) {}
        ~Lease();
        Lease(Lease&& o) noexcept : m_Pool(o.m_Pool), m_Conn(std::move(o.m_Conn)) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Sql_Connection& operator*() const { return *m_Conn; }
        Sql_Connection* operator->() const { return m_Conn.get(); }

    private:
        Connection_Pool* m_Pool;
        std::unique_ptr<Sql_Connection> m_Conn;
    };

    // A connection; throws Sql_Error (busy) when none comes free in time or the database cannot be reached.
    Lease Take();
    const std::string& Backend() const { return m_Backend; }

    static constexpr double Wait_Seconds = 5;

private:
    void Give_Back(std::unique_ptr<Sql_Connection> c);

    std::string m_Url;
    std::string m_Backend;
    int m_Size;
    int m_Lent = 0;
    std::mutex m_Mutex;
    std::condition_variable m_Free;
    std::vector<std::unique_ptr<Sql_Connection>> m_Idle;
};

} // namespace Server
