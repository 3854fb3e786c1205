/*
 * Registers the game with a World in two stages: the static fields of its classes go into one
 * gf::StaticFields service, then the tween system and the scene builder are attached. The statics
 * belong to the process rather than to a World, so they are reset on each install and the
 * identifiers from GameSetup are written over the reset values. The scene is only registered here;
 * its objects appear when it is loaded.
 */
#include "game/scene/install_game.hpp"

#include <memory>

#include "game/flow/audiomanager.hpp"
#include "game/flow/dontdest.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/loss_flash.hpp"
#include "game/flow/screen_shake.hpp"
#include "game/flow/toggle_controller.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/ball_velocity.hpp"
#include "game/play/clamp_the_ball.hpp"
#include "game/play/collect_tick.hpp"
#include "game/play/destory_balls.hpp"
#include "game/play/move_up_collected_balls.hpp"
#include "game/play/rotation_circle.hpp"
#include "game/play/score_count.hpp"
#include "game/play/sore_level_collide.hpp"
#include "game/play/stick_movement.hpp"
#include "game/powerups/pickup_popup.hpp"
#include "game/powerups/power_up.hpp"
#include "game/powerups/progressbar_manage.hpp"
#include "game/powerups/spown_manager.hpp"
#include "game/scene/main_scene.hpp"
#include "game/services/ad_manager.hpp"
#include "game/services/custom_script_of_game_analytics.hpp"
#include "game/services/facebook_handler.hpp"
#include "game/services/leaderboard_handler.hpp"
#include "platform/core/static_fields.hpp"
#include "platform/tween/tween.hpp"

namespace glassfall {
namespace {

// T must offer kTypeName, visitStatics and resetStatics, or the call does not compile. A class
// whose statics are not listed keeps its values from the previous run, because resetAll reaches
// only what was added.
template <class T>
void list(gf::StaticFields& s) {
    s.add(T::kTypeName, &T::visitStatics, &T::resetStatics);
}

}  // namespace

void installGame(gf::World& w, const GameSetup& setup) {
    auto statics = std::make_shared<gf::StaticFields>();
    list<Game_manager>(*statics);
    list<dontdest>(*statics);
    list<Audiomanager>(*statics);
    list<ToggleController>(*statics);
    list<Ball_velocity>(*statics);
    list<stick_movement>(*statics);
    list<Rotation_circle>(*statics);
    list<ball_instatiate_upper>(*statics);
    list<clampTheBall>(*statics);
    list<scoreCount>(*statics);
    list<Destory_balls>(*statics);
    list<moveUP_collectedballs>(*statics);
    list<sore_level_collide>(*statics);
    list<Spown_manager>(*statics);
    list<PowerUp>(*statics);
    list<ProgressbarManage>(*statics);
    list<LeaderboardHandler>(*statics);
    list<FacebookHandler>(*statics);
    list<CustomScriptOfGameAnalytics>(*statics);
    list<ADmanager>(*statics);
    list<ScreenShake>(*statics);
    list<LossFlash>(*statics);
    list<CollectTick>(*statics);
    list<PickupPopup>(*statics);
    // A new World is a new run of the game: statics start afresh.
    statics->resetAll();
    // Both identifiers are set after resetAll, so a reset cannot overwrite them.
    ADmanager::gameId = setup.adGameId;
    LeaderboardHandler::leaderboardID = setup.leaderboardId;
    w.provide<gf::StaticFields>(statics);

    // Called for its effect on the World; the result is not needed.
    gf::tweens(w);
    w.registerScene("main", buildMainScene);
}

}  // namespace glassfall
