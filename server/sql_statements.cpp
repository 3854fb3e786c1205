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
    {"top_rows",
     "SELECT s.player_id, p.name, s.score, s.achieved_at FROM scores s JOIN players p ON p.id = "
     "s.player_id WHERE s.board = $1 ORDER BY s.neg_score, s.achieved_at, s.player_id LIMIT $2"},
    {"higher_count",
     "SELECT COALESCE(SUM(n), 0) FROM score_counts WHERE board = $1 AND score > $2"},
    {"tied_before_count",
     "SELECT COUNT(*) FROM scores WHERE board = $1 AND neg_score = $2 AND (achieved_at, "
     "player_id) < ($3, $4)"},
    {"rows_above",
     "SELECT s.player_id, p.name, s.score, s.achieved_at FROM scores s JOIN players p ON p.id = "
     "s.player_id WHERE s.board = $1 AND (s.neg_score, s.achieved_at, s.player_id) < ($2, $3, "
     "$4) ORDER BY s.neg_score DESC, s.achieved_at DESC, s.player_id DESC LIMIT $5"},
    {"rows_below",
     "SELECT s.player_id, p.name, s.score, s.achieved_at FROM scores s JOIN players p ON p.id = "
     "s.player_id WHERE s.board = $1 AND (s.neg_score, s.achieved_at, s.player_id) > ($2, $3, "
     "$4) ORDER BY s.neg_score, s.achieved_at, s.player_id LIMIT $5"},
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
