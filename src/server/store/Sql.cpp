// The values of a row read, and the choice of driver by the address's form.
#include "server/store/Sql.h"

#include "server/store/Postgres_Connection.h"
#include "server/store/Sqlite_Connection.h"

namespace Server {

std::int64_t Sql_Row::Int(std::size_t i) const {
    const Sql_Value& v = m_Values.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    throw Sql_Error(Sql_Error::Kind::Other, "column " + std::to_string(i) + " is not a whole number");
}

const std::string& Sql_Row::Text(std::size_t i) const {
    const Sql_Value& v = m_Values.at(i);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<Blob>(&v)) return b->bytes;
    throw Sql_Error(Sql_Error::Kind::Other, "column " + std::to_string(i) + " is not a text");
}

const std::string& Sql_Row::Bytes(std::size_t i) const {
    return Text(i);
}

std::unique_ptr<Sql_Connection> Connect(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) return std::make_unique<Sqlite_Connection>(url.substr(7));
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
        return std::make_unique<Postgres_Connection>(url);
    // The address may hold a password: it is not repeated.
    throw Sql_Error(Sql_Error::Kind::Other, "the database is written sqlite:PATH or postgresql://...");
}

} // namespace Server
