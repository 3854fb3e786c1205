/*
 * Shows one pickup pop-up and animates it. Show looks up the power-up's look, fixes the place and
 * the motion mode, starts the burst and draws the first frame; update then ages the pop-up and
 * redraws it through pose until the lifetime is over. An empty showing means idle, and update does
 * nothing then.
 */
#include "game/powerups/pickup_popup.hpp"

#include <algorithm>
#include <cmath>

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/saved_keys.hpp"

namespace glassfall {
namespace {

constexpr float kPopTime = 0.18f;   // s: the badge grows past its size and settles
constexpr float kFadeTime = 0.35f;  // s at the end

// 0 to 1.15 and back to 1 over the pop, then 1.
float popScale(float age) {
    if (age >= kPopTime) return 1;
    const float f = age / kPopTime;
    // At 35% of the pop the scale is 0.575, at 70% it peaks at 1.15, at 85% it is back to 1.075,
    // and it ends at 1.
    return f < 0.7f ? 1.15f * f / 0.7f : 1.15f - 0.15f * (f - 0.7f) / 0.3f;
}

}  // namespace

void PickupPopup::awake() {
    instance = ref<PickupPopup>();
}

void PickupPopup::Show(const std::string& tag, gf::Vec3 where) {
    auto look =
        std::find_if(looks.begin(), looks.end(), [&](const Look& l) { return l.tag == tag; });
    // An unknown tag is logged and leaves a pop-up already on show untouched.
    if (look == looks.end()) {
        world().log().error("pickup pop-up: no look for the power-up '" + tag + "'");
        return;
    }
    // Read once per pop-up, so a change of the setting takes effect at the next pickup.
    still_ = world().settings().get(gf::kReducedMotionKey) == 1;
    showing = look->name;
    colour_ = look->colour;
    age = 0;
    // With the default keepInside, a pickup at x 2.3 pops up at 1.5, so that the badge is not
    // centred too near the edge.
    origin_ = {std::clamp(where.x, -keepInside.x, keepInside.x),
               std::clamp(where.y, -keepInside.y, keepInside.y), 0};
    view.setActive(true);
    if (auto* b = badge.get()) b->sprite = "icon_" + tag;
    if (auto* c = caption.get()) c->text = look->name;
    if (auto* c = shadow.get()) c->text = look->name;
    // The burst stands where the power-up was, not where the pop-up rises to.
    if (auto* p = burst.get()) {
        p->object().setPosition(where);
        p->startColor = colour_;
        p->play();
    }
    // Posing at once puts the new pop-up in place in this call; otherwise the view would keep the
    // position and transparency of the last one until the next update.
    pose();
}

void PickupPopup::update() {
    if (showing.empty()) return;
    age += world().deltaTime();
    if (age >= lifetime) {
        showing.clear();
        view.setActive(false);
        return;
    }
    pose();
}

void PickupPopup::pose() {
    const float f = age / lifetime;
    // With a lifetime of 1.2 s the pop-up is opaque until 0.85 s, half transparent at 1.025 s and
    // gone at 1.2 s.
    const float alpha = std::clamp((lifetime - age) / kFadeTime, 0.0f, 1.0f);
    if (!still_) {
        // Eased out: quick at first, settling.
        view.setPosition(origin_ + gf::Vec3{0, rise * (1 - (1 - f) * (1 - f)), 0});
        view.setLocalScale(gf::Vec3{1, 1, 1} * popScale(age));
    } else {
        view.setPosition(origin_);
        // The scale is set here too, since an earlier pop-up with motion may have left another one
        // on the view.
        view.setLocalScale({1, 1, 1});
    }
    if (auto* b = badge.get()) b->color = {1, 1, 1, alpha};
    if (auto* c = caption.get()) c->color = {colour_.r, colour_.g, colour_.b, alpha};
    // The shadow keeps 0.8 of the caption's opacity, so the two fade out together.
    if (auto* c = shadow.get()) c->color = {0.04f, 0.04f, 0.12f, 0.8f * alpha};
}

void PickupPopup::visitFields(gf::FieldVisitor& v) {
    v.field("showing", showing);
    v.field("age", age);
    v.field("lifetime", lifetime);
    v.field("view", view);
    visitRef(v, "badge", badge);
    visitRef(v, "caption", caption);
    visitRef(v, "burst", burst);
}

void PickupPopup::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void PickupPopup::resetStatics() {
    instance = {};
}

}  // namespace glassfall
