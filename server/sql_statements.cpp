#include "server/sql_statements.hpp"

#include <array>

namespace gfs {
namespace {

struct Entry {
    const char* name;
    const char* text;
};

// The rows of a board are ordered by score (high first), then by when the score was reached
// (earlier first), then by player id, so that every row has one place.
constexpr std::array<Entry, size_t(Stmt::Count)> kStatements{{
    {"schema_version", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"},
    {"record_migration", "INSERT INTO schema_migrations (version, applied_at) VALUES ($1, $2)"},
    {"insert_player",
     "INSERT INTO players (id, token_hash, name, created_at) VALUES ($1, $2, $3, $4)"},
    {"player_by_token_hash", "SELECT id, name FROM players WHERE token_hash = $1"},
    {"rename_player", "UPDATE players SET name = $2 WHERE id = $1"},
    {"lock_player", nullptr},  // per dialect
    {"insert_game",
     "INSERT INTO games (player_id, idem_key, board, claimed, seed, log, log_hash, state, "
     "attempts, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, 'queued', 0, $8) "
     "ON CONFLICT (player_id, idem_key) DO NOTHING RETURNING id"},
    {"game_by_key",
     "SELECT id, state, claimed, reached, reason, board, log_hash, seed FROM games "
     "WHERE player_id = $1 AND idem_key = $2"},
    {"game_of_player",
     "SELECT id, state, claimed, reached, reason, board FROM games WHERE id = $1 AND "
     "player_id = $2"},
    {"claim_game", nullptr},  // per dialect
    {"requeue_expired",
     "UPDATE games SET state = 'queued', claim_token = NULL WHERE state = 'working' AND "
     "lease_until < $1"},
    {"finish_game",
     "UPDATE games SET state = $3, reached = $4, reason = $5, finished_at = $6, claim_token = "
     "NULL WHERE id = $1 AND claim_token = $2 AND state = 'working' RETURNING player_id, board"},
    {"best_of",
     "SELECT s.score, s.achieved_at, p.name FROM scores s JOIN players p ON p.id = s.player_id "
     "WHERE s.board = $1 AND s.player_id = $2"},
    {"upsert_best",
     "INSERT INTO scores (board, player_id, score, neg_score, game_id, achieved_at) VALUES ($1, "
     "$2, $3, $4, $5, $6) ON CONFLICT (board, player_id) DO UPDATE SET score = excluded.score, "
     "neg_score = excluded.neg_score, game_id = excluded.game_id, achieved_at = "
     "excluded.achieved_at"},
    {"add_to_score_count",
     "INSERT INTO score_counts (board, score, n) VALUES ($1, $2, $3) ON CONFLICT (board, score) "
     "DO UPDATE SET n = score_counts.n + excluded.n"},
    {"add_to_score_bucket",
     "INSERT INTO score_buckets (board, bucket, n) VALUES ($1, $2, $3) ON CONFLICT (board, "
     "bucket) DO UPDATE SET n = score_buckets.n + excluded.n"},
    {"top_rows",
     "SELECT s.player_id, p.name, s.score, s.achieved_at FROM scores s JOIN players p ON p.id = "
     "s.player_id WHERE s.board = $1 ORDER BY s.neg_score, s.achieved_at, s.player_id LIMIT $2"},
    // A player's row, rank and the rows either side, in one statement (one snapshot, one
    // round trip). Each row: part (-1 above, 0 the player's, 1 below), player id, name, score,
    // when it was reached, and on the player's row the rank: the players in the buckets above,
    // those above in the player's bucket, and those on the same score who reached it earlier.
    // The rows either side compare with the player's place as single values, so that both
    // databases take them as a range of the board's index.
    {"standing",
     "WITH me AS (SELECT s.player_id, p.name, s.score, s.neg_score, s.achieved_at FROM scores s "
     "JOIN players p ON p.id = s.player_id WHERE s.board = $1 AND s.player_id = $2) "
     "SELECT 0, me.player_id, me.name, me.score, me.achieved_at, CAST(1 + "
     "(SELECT COALESCE(SUM(b.n), 0) FROM score_buckets b WHERE b.board = $1 AND b.bucket > "
     "me.score / 256) + "
     "(SELECT COALESCE(SUM(c.n), 0) FROM score_counts c WHERE c.board = $1 AND c.score > "
     "me.score AND c.score < (me.score / 256 + 1) * 256) + "
     "(SELECT COUNT(*) FROM scores t WHERE t.board = $1 AND t.neg_score = me.neg_score AND "
     "(t.achieved_at, t.player_id) < (me.achieved_at, me.player_id)) AS BIGINT) FROM me "
     "UNION ALL SELECT * FROM (SELECT -1, s.player_id, p.name, s.score, s.achieved_at, 0 FROM "
     "scores s JOIN players p ON p.id = s.player_id WHERE s.board = $1 AND (s.neg_score, "
     "s.achieved_at, s.player_id) < ((SELECT neg_score FROM me), (SELECT achieved_at FROM me), "
     "(SELECT player_id FROM me)) ORDER BY s.neg_score DESC, s.achieved_at DESC, s.player_id "
     "DESC LIMIT $3) AS above "
     "UNION ALL SELECT * FROM (SELECT 1, s.player_id, p.name, s.score, s.achieved_at, 0 FROM "
     "scores s JOIN players p ON p.id = s.player_id WHERE s.board = $1 AND (s.neg_score, "
     "s.achieved_at, s.player_id) > ((SELECT neg_score FROM me), (SELECT achieved_at FROM me), "
     "(SELECT player_id FROM me)) ORDER BY s.neg_score, s.achieved_at, s.player_id LIMIT $3) "
     "AS below"},
    {"games_by_state", "SELECT state, COUNT(*) FROM games GROUP BY state"},
    {"recent_event_count", "SELECT COUNT(*) FROM events WHERE player_id = $1 AND received_at > $2"},
    {"insert_event",
     "INSERT INTO events (player_id, event_key, name, params, value_to_sum, client_time, "
     "received_at) VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (player_id, event_key) DO "
     "NOTHING RETURNING id"},
    {"event_count", "SELECT COUNT(*) FROM events"},
    {"ping", "SELECT 1"},
}};

}  // namespace

std::string_view statementName(Stmt s) {
    return kStatements[size_t(s)].name;
}

std::string_view statementText(Stmt s, Dialect d) {
    const bool pg = d == Dialect::Postgres;
    switch (s) {
        case Stmt::LockPlayer:
            // Two workers finishing two games of one player take turns on that player's best.
            return pg ? "SELECT id FROM players WHERE id = $1 FOR UPDATE"
                      : "SELECT id FROM players WHERE id = $1";
        case Stmt::ClaimGame:
            // The oldest queued game, taken by one worker only; the lease lets another worker take
            // it again if this one dies (requeue_expired).
            return pg ? "UPDATE games SET state = 'working', claim_token = $1, lease_until = $2, "
                        "attempts = attempts + 1 WHERE id = (SELECT id FROM games WHERE state = "
                        "'queued' ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, "
                        "claimed, seed, log, attempts"
                      : "UPDATE games SET state = 'working', claim_token = $1, lease_until = $2, "
                        "attempts = attempts + 1 WHERE id = (SELECT id FROM games WHERE state = "
                        "'queued' ORDER BY id LIMIT 1) RETURNING id, claimed, seed, log, attempts";
        default:
            return kStatements[size_t(s)].text;
    }
}

}  // namespace gfs
