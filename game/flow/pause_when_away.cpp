#include "game/flow/pause_when_away.hpp"

#include "game/flow/game_manager.hpp"
#include "platform/core/object.hpp"
#include "platform/core/world.hpp"

namespace glassfall {
namespace {

bool shown(gf::Obj o) {
    gf::GameObject* g = o.get();
    return g && g->activeInHierarchy();
}

}  // namespace

void PauseWhenAway::onApplicationPause(bool paused) {
    if (!paused) return;
    Game_manager* gm = Game_manager::instance.get();
    if (!gm || world().timeScale() == 0) return;
    const bool playing = shown(gm->Main_gameplay_obj) && shown(gm->Main_gameplay_ui) &&
                         !shown(gm->pausepop) && !shown(gm->PopUp) && !shown(gm->Gameover);
    if (!playing) return;
    world().log().debug("paused: the game lost the focus");
    gm->pausegame();
}

}  // namespace glassfall
