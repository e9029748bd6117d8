// The SQLite driver (see Sqlite_Connection.h). Parameters are named $1, $2, ... in the SQL and bound by
// those names, so that one parameter may appear twice, as in PostgreSQL.
#include "server/store/Sqlite_Connection.h"

#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "server/store/Dialect.h"

namespace Server {

Sqlite_Connection::Sqlite_Connection(const std::string& path) {
    const int rc = sqlite3_open_v2(path.c_str(), &m_Db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string why = m_Db ? sqlite3_errmsg(m_Db) : sqlite3_errstr(rc);
        sqlite3_close(m_Db);
        m_Db = nullptr;
        throw Sql_Error(Sql_Error::Kind::Other, "cannot open the database " + path + ": " + why);
    }
    sqlite3_busy_timeout(m_Db, Busy_Ms);
    Execute("PRAGMA journal_mode = WAL");
    Execute("PRAGMA synchronous = FULL");
    Execute("PRAGMA foreign_keys = ON");
}

Sqlite_Connection::~Sqlite_Connection() {
    for (auto& [name, stmt] : m_Statements)
        sqlite3_finalize(stmt);
    sqlite3_close(m_Db);
}

void Sqlite_Connection::Fail(int code, const std::string& what) {
    const int primary = code & 0xff;
    const Sql_Error::Kind kind =
        code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY ? Sql_Error::Kind::Conflict
        : primary == SQLITE_BUSY || primary == SQLITE_LOCKED                     ? Sql_Error::Kind::Busy
                                                                                 : Sql_Error::Kind::Other;
    throw Sql_Error(kind, what + ": " + sqlite3_errmsg(m_Db));
}

void Sqlite_Connection::Execute(std::string_view sql) {
    const std::string text = Dialect(sql);
    // The busy handler does not cover every lock (turning on write-ahead logging while another process
    // opens the file does not wait for it): such a statement is tried again, for as long as the handler
    // would have waited.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Busy_Ms);
    for (;;) {
        char* error = nullptr;
        const int rc = sqlite3_exec(m_Db, text.c_str(), nullptr, nullptr, &error);
        if (error) sqlite3_free(error);
        if (rc == SQLITE_OK) return;
        if ((rc & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > until)
            Fail(sqlite3_extended_errcode(m_Db), "SQLite");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

Sql_Result Sqlite_Connection::Run(const char* name, std::string_view sql,
                                  const std::vector<Sql_Value>& values) {
    auto it = m_Statements.find(name);
    if (it == m_Statements.end()) {
        const std::string text = Dialect(sql);
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(m_Db, text.c_str(), static_cast<int>(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) Fail(sqlite3_extended_errcode(m_Db), std::string("SQLite, preparing ") + name);
        it = m_Statements.emplace(name, stmt).first;
    }
    sqlite3_stmt* stmt = it->second;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (std::size_t k = 0; k < values.size(); ++k) {
        std::string param = "$";
        param += std::to_string(k + 1);
        const int at = sqlite3_bind_parameter_index(stmt, param.c_str());
        if (at == 0) continue; // a value the statement does not use
        const Sql_Value& v = values[k];
        int rc = SQLITE_OK;
        if (const auto* n = std::get_if<std::int64_t>(&v))
            rc = sqlite3_bind_int64(stmt, at, *n);
        else if (const auto* s = std::get_if<std::string>(&v))
            rc = sqlite3_bind_text(stmt, at, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else if (const auto* b = std::get_if<Blob>(&v))
            rc = sqlite3_bind_blob(stmt, at, b->bytes.data(), static_cast<int>(b->bytes.size()),
                                   SQLITE_TRANSIENT);
        else
            rc = sqlite3_bind_null(stmt, at);
        if (rc != SQLITE_OK) Fail(rc, std::string("SQLite, binding ") + name);
    }
    Sql_Result out;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            const int code = sqlite3_extended_errcode(m_Db);
            sqlite3_reset(stmt);
            Fail(code, std::string("SQLite, running ") + name);
        }
        const int columns = sqlite3_column_count(stmt);
        std::vector<Sql_Value> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_TEXT:
                row.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                             static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                break;
            case SQLITE_BLOB: {
                const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, c));
                row.emplace_back(
                    Blob{std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)))});
                break;
            }
            case SQLITE_FLOAT:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_double(stmt, c)));
                break;
            default:
                row.emplace_back(std::monostate{});
            }
        }
        out.rows.emplace_back(std::move(row));
    }
    out.changed = sqlite3_changes64(m_Db);
    sqlite3_reset(stmt);
    return out;
}

void Sqlite_Connection::Begin() {
    Execute("BEGIN IMMEDIATE");
}

void Sqlite_Connection::Commit() {
    Execute("COMMIT");
}

void Sqlite_Connection::Rollback() {
    if (sqlite3_get_autocommit(m_Db) == 0) Execute("ROLLBACK");
}

std::string Sqlite_Connection::Dialect(std::string_view sql) const {
    return Put_Dialect(sql, {{"{blob}", "BLOB"}, {"{serial}", "INTEGER PRIMARY KEY"}, {"{lock}", ""}});
}

} // namespace Server
