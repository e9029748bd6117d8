#pragma once
// One connection to the database, as the store uses it: statements prepared once by name and run with
// bound values, and transactions. The two drivers (SQLite, PostgreSQL) run the same SQL: parameters are
// written $1, $2, ..., and the few words where the dialects differ are written as {blob}, {serial} and
// {lock}, which each driver puts in its own words (Schema.cpp says what each stands for).
//
// A connection belongs to one thread at a time (the pool lends it out).
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Server {

struct Blob {
    std::string bytes;
};

// A bound value or a value read: nothing (NULL), a whole number, a text, bytes.
using Sql_Value = std::variant<std::monostate, std::int64_t, std::string, Blob>;

class Sql_Row {
public:
    explicit Sql_Row(std::vector<Sql_Value> v) : m_Values(std::move(v)) {}
    bool Null(std::size_t i) const { return std::holds_alternative<std::monostate>(m_Values.at(i)); }
    std::int64_t Int(std::size_t i) const;
    const std::string& Text(std::size_t i) const;
    const std::string& Bytes(std::size_t i) const;

private:
    std::vector<Sql_Value> m_Values;
};

struct Sql_Result {
    std::vector<Sql_Row> rows;
    std::int64_t changed = 0; // rows an INSERT, UPDATE or DELETE changed
};

// A failure of the database. `conflict`: a unique key taken (the caller may try another id, or read what
// is there); `busy`: the database is locked or unreachable now, the same work may succeed later.
class Sql_Error : public std::runtime_error {
public:
    enum class Kind { Other, Conflict, Busy };
    Sql_Error(Kind kind, const std::string& what) : std::runtime_error(what), m_Kind(kind) {}
    Kind kind() const { return m_Kind; }

private:
    Kind m_Kind;
};

class Sql_Connection {
public:
    virtual ~Sql_Connection() = default;
    // Statements with no values and no result, not prepared (the schema's migrations).
    virtual void Execute(std::string_view sql) = 0;
    // A statement prepared once per connection under `name`, then run with `values`.
    virtual Sql_Result Run(const char* name, std::string_view sql, const std::vector<Sql_Value>& values) = 0;
    // A transaction that writes: SQLite takes the write lock at once (BEGIN IMMEDIATE), so that two
    // writers never deadlock on the way up from a read.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Whether the connection still works (after an error that may have broken it).
    virtual bool Healthy() = 0;
    // The SQL with the dialect's words put in.
    virtual std::string Dialect(std::string_view sql) const = 0;
    virtual const char* Backend() const = 0;
};

// The connection for `url`: "sqlite:PATH" or "postgresql://..." (also "postgres://..."). Throws Sql_Error.
std::unique_ptr<Sql_Connection> Connect(const std::string& url);

} // namespace Server
