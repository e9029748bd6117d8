#pragma once
// The SQLite driver: one file, write-ahead logging (readers never wait for the writer), every commit
// synced (what was accepted survives a power cut), foreign keys on, and a writer that finds the database
// locked waits up to Busy_Ms before it gives up.
#include <map>
#include <string>

#include "server/store/Sql.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Server {

class Sqlite_Connection : public Sql_Connection {
public:
    explicit Sqlite_Connection(const std::string& path);
    ~Sqlite_Connection() override;

    void Execute(std::string_view sql) override;
    Sql_Result Run(const char* name, std::string_view sql, const std::vector<Sql_Value>& values) override;
    void Begin() override;
    void Commit() override;
    void Rollback() override;
    bool Healthy() override { return m_Db != nullptr; }
    std::string Dialect(std::string_view sql) const override;
    const char* Backend() const override { return "sqlite"; }

    static constexpr int Busy_Ms = 10000;

private:
    [[noreturn]] void Fail(int code, const std::string& what);
    sqlite3* m_Db = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> m_Statements;
};

} // namespace Server
