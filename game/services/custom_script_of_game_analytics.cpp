/*
 * Collects the numbers for the game's events and hands them to FacebookHandler, which does the
 * sending. The score comes from scoreCount and the power-up count from Game_manager, both looked
 * up at the moment of the call, so nothing is cached here. The only shared state is the static
 * handle set in awake.
 */
#include "game/services/custom_script_of_game_analytics.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/score_count.hpp"
#include "game/services/facebook_handler.hpp"

namespace glassfall {
namespace {

// Waits one frame and ends without touching a service.
gf::Routine initGameAnalytics() {
    co_await gf::NextFrame{};
}

}  // namespace

void CustomScriptOfGameAnalytics::awake() {
    // A later component does not replace the first while the handle is still set.
    if (!instance) instance = ref<CustomScriptOfGameAnalytics>();
}

void CustomScriptOfGameAnalytics::start() {
    startRoutine(initGameAnalytics());
}

void CustomScriptOfGameAnalytics::gameEndsEvent() {
    auto* score = live(scoreCount::instance, world(), "gameEndsEvent");
    // Without a score counter the event still goes out, with the value 0.
    int value = score ? score->score_count() : 0;
    world().log().debug("gameover" + std::to_string(value));
    if (auto* fb = live(FacebookHandler::instance, world(), "gameEndsEvent"))
        fb->LogScoreEvent(value);
}

void CustomScriptOfGameAnalytics::CollectedPowerUpEvent() {
    auto* gm = live(Game_manager::instance, world(), "CollectedPowerUpEvent");
    auto* fb = live(FacebookHandler::instance, world(), "CollectedPowerUpEvent");
    // There is no fallback count here: if either object is missing, no event is sent.
    if (gm && fb) fb->LogPowerupEvent(gm->Powerupcount);
}

const gf::MethodTable& CustomScriptOfGameAnalytics::methods() const {
    static const gf::MethodTable table{
        {"gameStartEvent", &CustomScriptOfGameAnalytics::gameStartEvent},
        {"gameEndsEvent", &CustomScriptOfGameAnalytics::gameEndsEvent},
        {"CollectedPowerUpEvent", &CustomScriptOfGameAnalytics::CollectedPowerUpEvent}};
    return table;
}

void CustomScriptOfGameAnalytics::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void CustomScriptOfGameAnalytics::resetStatics() {
    instance = {};
}

}  // namespace glassfall
