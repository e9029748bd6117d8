#pragma once
// The PostgreSQL driver, on libpq: statements prepared on the server once per connection (PQprepare),
// run with their values as parameters (bytes in binary, everything else as text), results read as text.
#include <set>
#include <string>

#include "server/store/Sql.h"

struct pg_conn;

namespace Server {

class Postgres_Connection : public Sql_Connection {
public:
    explicit Postgres_Connection(const std::string& url);
    ~Postgres_Connection() override;

    void Execute(std::string_view sql) override;
    Sql_Result Run(const char* name, std::string_view sql, const std::vector<Sql_Value>& values) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    bool Healthy() override;
    std::string Dialect(std::string_view sql) const override;
    const char* Backend() const override { return "postgresql"; }

private:
    pg_conn* m_Conn = nullptr;
    std::set<std::string, std::less<>> m_Prepared;
    bool m_In_Transaction = false;
};

} // namespace Server
