#pragma once
// Every screen is a panel that slides between three anchors; a panel that has left the screen is
// hidden a moment later. The game controller runs both as its own operations.
#include "platform/core/routine.hpp"
#include "platform/core/world.hpp"

namespace glassfall {

// How long a panel that has left stays visible before it is hidden.
inline constexpr double kPanelHideDelay = 0.3;

// Moves the panel to the anchor's world position as it is now, over `seconds` of game time,
// easing out exponentially and ending exactly on the anchor.
void slidePanel(gf::Obj panel, gf::Obj anchor, float seconds);

// The body of the controller's `penalioff`: waits 0.3 s of game time, then hides the panel
// where it stands.
gf::Routine hidePanelLater(gf::Obj panel);

}  // namespace glassfall
