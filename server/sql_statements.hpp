#pragma once
// Every statement the server runs, by name. The text is the same on SQLite and PostgreSQL
// (parameters are $1, $2, ...), but for the claim of a queued game: PostgreSQL takes it with
// FOR UPDATE SKIP LOCKED, SQLite inside a transaction that already holds the write lock.
#include <string_view>

namespace gfs {

enum class Dialect { Sqlite, Postgres };

enum class Stmt {
    SchemaVersion,
    RecordMigration,
    InsertPlayer,
    PlayerByTokenHash,
    RenamePlayer,
    LockPlayer,
    InsertGame,
    GameByKey,
    GameOfPlayer,
    ClaimGame,
    RequeueExpired,
    FinishGame,
    BestOf,
    UpsertBest,
    AddToScoreCount,
    AddToScoreBucket,
    TopRows,
    Standing,
    GamesByState,
    RecentEventCount,
    InsertEvent,
    EventCount,
    Ping,
    Count  // not a statement
};

std::string_view statementName(Stmt s);
std::string_view statementText(Stmt s, Dialect d);

}  // namespace gfs
