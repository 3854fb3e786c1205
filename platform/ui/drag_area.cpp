/*
 * Follows the first touch: the hit test is made once, at Began, and its result, kept in tracking_,
 * decides whether later phases run their bindings, so a drag carries on outside the area.
 */
#include "platform/ui/drag_area.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/event_system.hpp"

namespace gf {
namespace {

bool isInside(Obj o, Obj area) {
    for (GameObject* g = o.get(); g; g = g->parent().get())
        if (g->handle() == area) return true;
    return false;
}

}  // namespace

void DragArea::update() {
    const InputState& in = world().input();
    // An empty touch list ends the tracking without running onUp.
    if (in.touches.empty()) {
        tracking_ = false;
        return;
    }
    const Touch& t = in.touches.front();
    switch (t.phase) {
        case TouchPhase::Began:
            tracking_ = isInside(targetAt(world(), screenToCanvas(world(), t.position)), object());
            if (tracking_) runBindings(world(), object().name(), onDown);
            break;
        case TouchPhase::Moved:
            if (tracking_) runBindings(world(), object().name(), onDrag);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (tracking_) {
                // Cleared before the bindings run, so an operation they call already reads
                // tracking() as false.
                tracking_ = false;
                runBindings(world(), object().name(), onUp);
            }
            break;
        case TouchPhase::Stationary:
            break;
    }
}

}  // namespace gf
