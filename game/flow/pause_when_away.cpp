#include "game/flow/pause_when_away.hpp"

#include "game/flow/game_manager.hpp"
#include "platform/core/world.hpp"

namespace glassfall {

void PauseWhenAway::onApplicationPause(bool paused) {
    if (!paused) return;
    Game_manager* gm = Game_manager::instance.get();
    if (!gm || world().timeScale() == 0) return;
    // The controller's own state, not what its panels show: after a loss the game-over panel
    // stays active off screen through a continue.
    if (gm->gameState() != GameState::Playing) return;
    world().log().debug("paused: the game lost the focus");
    gm->pausegame();
}

}  // namespace glassfall
