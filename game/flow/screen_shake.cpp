/*
 * Shakes its own object about a resting place: Shake records that place and restarts the clock,
 * update offsets the object from it with two fading sines, and the end of the duration puts it
 * back exactly.
 */
#include "game/flow/screen_shake.hpp"

#include <cmath>

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/saved_keys.hpp"

namespace glassfall {

void ScreenShake::awake() {
    instance = ref<ScreenShake>();
}

void ScreenShake::Shake() {
    if (world().settings().get(gf::kReducedMotionKey) == 1) return;
    // Taken only when at rest: a second Shake during a tremor would otherwise record a displaced
    // position, and the object would settle there.
    if (!shaking) rest_ = object().localPosition();
    shaking = true;
    age = 0;
}

void ScreenShake::update() {
    if (!shaking) return;
    age += world().deltaTime();
    if (age >= duration) {
        shaking = false;
        object().setLocalPosition(rest_);
        return;
    }
    // Two tremors of unrelated rates, fading as the square of the time left.
    const float left = 1 - age / duration;
    // With the default values, halfway through left is 0.5, so a is 0.09 * 0.25 = 0.0225 world
    // units.
    const float a = amplitude * left * left;
    constexpr float kTwoPi = 6.2831853f;
    object().setLocalPosition(rest_ + gf::Vec3{a * std::sin(kTwoPi * 23 * age),
                                               a * 0.7f * std::sin(kTwoPi * 17 * age + 1.3f), 0});
}

const gf::MethodTable& ScreenShake::methods() const {
    static const gf::MethodTable table{{"Shake", &ScreenShake::Shake}};
    return table;
}

void ScreenShake::visitFields(gf::FieldVisitor& v) {
    v.field("shaking", shaking);
    v.field("age", age);
    v.field("amplitude", amplitude);
    v.field("duration", duration);
}

void ScreenShake::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void ScreenShake::resetStatics() {
    instance = {};
}

}  // namespace glassfall
