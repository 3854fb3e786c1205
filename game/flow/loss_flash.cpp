/*
 * Plays a one-shot fade on a sprite: Flash moves the object to the given x and restarts the clock,
 * then update turns the age into an alpha until duration is reached and disables the renderer.
 */
#include "game/flow/loss_flash.hpp"

#include <algorithm>

#include "game/flow/behaviour_refs.hpp"

namespace glassfall {

void LossFlash::awake() {
    instance = ref<LossFlash>();
}

void LossFlash::Flash(float x) {
    flashing = true;
    age = 0;
    gf::Vec3 p = object().position();
    object().setPosition({x, p.y, p.z});
    // Applied at once, so the glow is lit without waiting for the next update; this already adds
    // one deltaTime to age.
    update();
}

void LossFlash::update() {
    auto* g = glow.get();
    if (!g) return;
    if (flashing) {
        age = std::min(age + world().deltaTime(), duration);
        // Cleared before the division below, so a duration of 0 is never divided by.
        if (age >= duration) flashing = false;
    }
    // Up at once, then down as the square of the time left.
    const float left = flashing ? 1 - age / duration : 0;
    g->color = {colour.r, colour.g, colour.b, colour.a * left * left};
    g->setEnabled(flashing);
}

void LossFlash::visitFields(gf::FieldVisitor& v) {
    v.field("flashing", flashing);
    v.field("age", age);
    v.field("duration", duration);
}

void LossFlash::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void LossFlash::resetStatics() {
    instance = {};
}

}  // namespace glassfall
