#pragma once
// The board's schema, as numbered migrations applied in order at start. A database already at a
// migration keeps it; one from a newer server (a higher number than we know) is refused.
#include "server/sql_connection.hpp"

namespace gfs {

// Applies what is missing, under a lock, so that servers started together apply each once.
// Answers the schema version reached. Throws SqlError.
int applyMigrations(SqlConnection& db);
int latestMigration();

}  // namespace gfs
