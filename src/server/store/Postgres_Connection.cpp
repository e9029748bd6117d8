// The PostgreSQL driver (see Postgres_Connection.h). Errors are told apart by their SQLSTATE: 23505 a
// unique key taken; 40001, 40P01, 55P03, 57P01 and the 08 class the database busy or gone for now.
#include "server/store/Postgres_Connection.h"

#include <libpq-fe.h>

#include <cstring>

#include "server/store/Dialect.h"

namespace Server {

namespace {

// The type number PostgreSQL gives bytea in its catalog; Run uses it to pick out the columns that
// need hex decoding.
constexpr Oid Bytea_Oid = 17;

// Owns one libpq result and clears it on every way out, exceptions included. Copying is off
// because two owners would clear the same result twice.
class Result {
public:
    explicit Result(PGresult* r) : m_R(r) {}
    ~Result() { PQclear(m_R); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* get() const { return m_R; }

private:
    PGresult* m_R;
};

// Does no checking: a character outside 0-9 and a-f is taken as an uppercase hex digit, so callers
// pass hex digits only.
int Hex_Value(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c - 'A' + 10;
}

// bytea in its text form: \x and two hex digits a byte.
std::string From_Bytea(const char* text, std::size_t size) {
    std::string out;
    // Text without the \x prefix gives an empty string. With it, \x4a6b is six characters and
    // becomes two bytes.
    if (size < 2 || text[0] != '\\' || text[1] != 'x') return out;
    out.reserve((size - 2) / 2);
    for (std::size_t i = 2; i + 1 < size; i += 2)
        out += static_cast<char>(Hex_Value(text[i]) << 4 | Hex_Value(text[i + 1]));
    return out;
}

// Does not take over `r`: the caller's Result clears it while the exception unwinds, so the
// message is copied into a string before the throw.
[[noreturn]] void Fail(pg_conn* conn, PGresult* r, const std::string& what) {
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    const std::string code = state ? state : "";
    Sql_Error::Kind kind = Sql_Error::Kind::Other;
    // A lost connection often leaves no SQLSTATE, so the connection's status is looked at as well
    // and also counts as busy.
    if (code == "23505")
        kind = Sql_Error::Kind::Conflict;
    else if (code == "40001" || code == "40P01" || code == "55P03" || code == "57P01" ||
             code.rfind("08", 0) == 0 || PQstatus(conn) != CONNECTION_OK)
        kind = Sql_Error::Kind::Busy;
    const char* message = r ? PQresultErrorMessage(r) : PQerrorMessage(conn);
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    throw Sql_Error(kind, what + ": " + text);
}

} // namespace

Postgres_Connection::Postgres_Connection(const std::string& url) {
    m_Conn = PQconnectdb(url.c_str());
    if (PQstatus(m_Conn) != CONNECTION_OK) {
        // The message is copied before PQfinish frees the connection that owns it. The destructor
        // does not run when a constructor throws, so the connection is closed here.
        std::string why = PQerrorMessage(m_Conn);
        while (!why.empty() && why.back() == '\n')
            why.pop_back();
        PQfinish(m_Conn);
        m_Conn = nullptr;
        throw Sql_Error(Sql_Error::Kind::Busy, "cannot connect to PostgreSQL: " + why);
    }
    Execute("SET client_min_messages = warning");
}

Postgres_Connection::~Postgres_Connection() {
    PQfinish(m_Conn);
}

void Postgres_Connection::Execute(std::string_view sql) {
    const std::string text = Dialect(sql);
    const Result r(PQexec(m_Conn, text.c_str()));
    const ExecStatusType s = PQresultStatus(r.get());
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) Fail(m_Conn, r.get(), "PostgreSQL");
}

Sql_Result Postgres_Connection::Run(const char* name, std::string_view sql,
                                    const std::vector<Sql_Value>& values) {
    // Statements are prepared once per connection and found again by name alone. A name must
    // therefore stand for one SQL text: a second text under the same name would be ignored and the
    // first one run.
    if (m_Prepared.find(name) == m_Prepared.end()) {
        const std::string text = Dialect(sql);
        const Result r(PQprepare(m_Conn, name, text.c_str(), 0, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK)
            Fail(m_Conn, r.get(), std::string("PostgreSQL, preparing ") + name);
        // Recorded only after success, so a failed preparation is tried again at the next call.
        m_Prepared.emplace(name);
    }
    // Sized up front and never grown, so the pointers into these strings stay valid until the
    // statement has run.
    std::vector<std::string> texts(values.size());
    // A value that matches none of the branches below keeps its null pointer, which libpq sends as
    // SQL NULL.
    std::vector<const char*> params(values.size(), nullptr);
    std::vector<int> lengths(values.size(), 0), formats(values.size(), 0);
    for (std::size_t k = 0; k < values.size(); ++k) {
        const Sql_Value& v = values[k];
        if (const auto* n = std::get_if<std::int64_t>(&v)) {
            texts[k] = std::to_string(*n);
            params[k] = texts[k].c_str();
        } else if (const auto* s = std::get_if<std::string>(&v)) {
            params[k] = s->c_str();
        } else if (const auto* b = std::get_if<Blob>(&v)) {
            // Blobs go in binary format with their length, as their bytes may include zeros; the
            // other parameters are text that ends at a zero byte.
            params[k] = b->bytes.data();
            lengths[k] = static_cast<int>(b->bytes.size());
            formats[k] = 1;
        }
    }
    const Result r(PQexecPrepared(m_Conn, name, static_cast<int>(values.size()), params.data(),
                                  lengths.data(), formats.data(), 0));
    const ExecStatusType s = PQresultStatus(r.get());
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK)
        Fail(m_Conn, r.get(), std::string("PostgreSQL, running ") + name);
    Sql_Result out;
    const int rows = PQntuples(r.get()), columns = PQnfields(r.get());
    out.rows.reserve(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        std::vector<Sql_Value> row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // Tested first, because PQgetvalue returns an empty string for a null and the two
            // would look alike.
            if (PQgetisnull(r.get(), i, c)) {
                row.emplace_back(std::monostate{});
                continue;
            }
            const char* text = PQgetvalue(r.get(), i, c);
            const auto size = static_cast<std::size_t>(PQgetlength(r.get(), i, c));
            const Oid type = PQftype(r.get(), c);
            if (type == Bytea_Oid) {
                row.emplace_back(Blob{From_Bytea(text, size)});
            } else if (type == 20 || type == 21 || type == 23 || type == 1700) { // int8, int2, int4, numeric
                // PostgreSQL's SUM over int8 yields numeric, which is why that type is read as a
                // whole number too. Parsing stops at a decimal point: 12.50 gives 12.
                row.emplace_back(static_cast<std::int64_t>(std::strtoll(text, nullptr, 10)));
            } else {
                row.emplace_back(std::string(text, size));
            }
        }
        out.rows.emplace_back(std::move(row));
    }
    // PQcmdTuples gives an empty string for commands that have no row count, which becomes 0.
    const char* changed = PQcmdTuples(r.get());
    out.changed = changed && *changed ? std::strtoll(changed, nullptr, 10) : 0;
    return out;
}

void Postgres_Connection::Begin() {
    Execute("BEGIN");
    // Set only once BEGIN has succeeded, so a failed one leaves nothing to roll back.
    m_In_Transaction = true;
}

void Postgres_Connection::Commit() {
    // Cleared before the statement, so a COMMIT that throws is not followed by a ROLLBACK when the
    // connection returns to the pool.
    m_In_Transaction = false;
    Execute("COMMIT");
}

void Postgres_Connection::Rollback() {
    // Doing nothing outside a transaction lets the pool call this on every connection it gets
    // back.
    if (!m_In_Transaction) return;
    m_In_Transaction = false;
    if (PQstatus(m_Conn) == CONNECTION_OK) Execute("ROLLBACK");
}

bool Postgres_Connection::Healthy() {
    // This is the state libpq last saw; no query is sent, so a connection dropped while idle may
    // still look good.
    return PQstatus(m_Conn) == CONNECTION_OK;
}

std::string Postgres_Connection::Dialect(std::string_view sql) const {
    // The lock word brings its own leading space, so {lock} can stand directly after the end of a
    // query.
    return Put_Dialect(
        sql, {{"{blob}", "BYTEA"}, {"{serial}", "BIGSERIAL PRIMARY KEY"}, {"{lock}", " FOR UPDATE"}});
}

} // namespace Server
