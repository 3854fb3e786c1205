#pragma once
// Leaving the game mid-play (the window loses the focus or is minimised, the phone goes to
// another app) pauses it as the pause button does: the pause pop-up is up when the player comes
// back, and its control resumes. In the menus, on the game-over panel and while a pop-up is
// already up nothing changes. It sits beside the game's controller.
#include "platform/core/component.hpp"

namespace glassfall {

class PauseWhenAway : public gf::Behaviour {
    GF_COMPONENT(PauseWhenAway)
  public:
    void onApplicationPause(bool paused) override;
    bool wantsUpdate() const override { return false; }
};

}  // namespace glassfall
