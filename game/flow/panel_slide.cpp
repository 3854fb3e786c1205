/*
 * Slides a panel to an anchor through the world's tweens, and hides a panel after a delay.
 */
#include "game/flow/panel_slide.hpp"

#include "platform/tween/tween.hpp"

namespace glassfall {

void slidePanel(gf::Obj panel, gf::Obj anchor, float seconds) {
    gf::World* w = panel.world();
    if (!w || !anchor.alive()) {
        if (w) w->log().error("slide: panel or anchor is missing");
        return;
    }
    gf::tweens(*w).moveTo(panel, anchor.position(), seconds);
}

gf::Routine hidePanelLater(gf::Obj panel) {
    co_await gf::Wait{kPanelHideDelay};
    // The panel may have been destroyed during the wait, so it is checked again here.
    if (panel.alive()) panel.setActive(false);
}

}  // namespace glassfall
