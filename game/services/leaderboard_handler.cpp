/*
 * Connects the game to the leaderboard service: start activates it, sets the default board and
 * signs in. Later calls post a score or open the board's screen. Each method fetches the service
 * anew through board and gives up when there is none. Results of signing in and posting are only
 * logged.
 */
#include "game/services/leaderboard_handler.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "platform/services/leaderboard.hpp"

namespace glassfall {
namespace {

// Logs the failed use by name and returns null, so callers must check the result before using it.
gf::LeaderboardService* board(gf::World& w, const char* use) {
    auto* s = w.service<gf::LeaderboardService>();
    if (!s) w.log().error(std::string(use) + ": no leaderboard service");
    return s;
}

}  // namespace

void LeaderboardHandler::awake() {
    instance = ref<LeaderboardHandler>();
}

void LeaderboardHandler::start() {
    if (auto* s = board(world(), "leaderboard start")) {
        s->activate(true);
        s->setDefaultLeaderboard(leaderboardID);
    }
    world().log().debug("Leader : " + leaderboardID);
    SignIn();
}

void LeaderboardHandler::SignIn() {
    auto* s = board(world(), "SignIn");
    if (!s) return;
    // The callback captures the log, not this component, so a late answer does not need the
    // handler; the log itself must outlive the request.
    gf::Log* log = &world().log();
    s->authenticate([log](bool ok) {
        log->debug(ok ? "Gamecenter Login Successful" : "Gamecenter Login Failed");
    });
}

void LeaderboardHandler::AddScoreToLeaderboard(int level) {
    auto* s = board(world(), "AddScoreToLeaderboard");
    if (!s) return;
    gf::Log* log = &world().log();
    s->reportScore(int64_t(level), leaderboardID,
                   [log](bool ok) { log->debug(ok ? "Score Updated" : "Score Update Failed"); });
}

void LeaderboardHandler::ShowLeaderBoard() {
    auto* s = board(world(), "ShowLeaderBoard");
    if (!s) return;
    // When the player is not signed in, the call only starts signing in. The screen does not
    // follow by itself; it takes another call after a successful login.
    if (s->isAuthenticated())
        s->showLeaderboardUI();
    else
        SignIn();
}

const gf::MethodTable& LeaderboardHandler::methods() const {
    static const gf::MethodTable table{
        {"SignIn", &LeaderboardHandler::SignIn},
        {"AddScoreToLeaderboard", &LeaderboardHandler::AddScoreToLeaderboard},
        {"ShowLeaderBoard", &LeaderboardHandler::ShowLeaderBoard}};
    return table;
}

void LeaderboardHandler::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
    v.field("leaderboardID", leaderboardID);
}

// The board's identifier survives the reset; only the handle is dropped.
void LeaderboardHandler::resetStatics() {
    instance = {};
}

}  // namespace glassfall
