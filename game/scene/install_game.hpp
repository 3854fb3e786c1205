#pragma once
// Puts the game into a World: the scene "main", the static-field listing and the tween system.
// Both the window and the headless runtime start the game through this.
#include <string>

#include "platform/core/world.hpp"

namespace glassfall {

struct GameSetup {
    std::string adGameId = "4102573";                  // the video-ad service's game identifier
    std::string leaderboardId = "CgkI7t2Gx9kXEAIQAQ";  // the leaderboard's identifier
};

// Registers the scene "main" (load it with loadSceneNow("main")) and provides the StaticFields
// service. The game's statics start from their program-start values.
void installGame(gf::World& w, const GameSetup& setup);

}  // namespace glassfall
