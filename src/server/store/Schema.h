#pragma once
// The database's schema, one list of versioned migrations for both backends, applied at start.
//
// Each migration runs once, in its own transaction, and is recorded in schema_migrations with its
// version; a server started against a database that is already newer than it knows refuses to start.
// Several servers starting at once against one PostgreSQL take turns (an advisory lock held for the
// transaction); SQLite's write lock does the same for processes on one file.
#include "server/store/Sql.h"

namespace Server {

// The newest version this server knows.
int Schema_Version();

// Brings the database up to Schema_Version(), recording `now` (ms) as the time of each migration; returns
// the version it found. Throws Sql_Error.
int Migrate(Sql_Connection& db, std::int64_t now);

} // namespace Server
