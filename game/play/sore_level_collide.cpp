/*
 * Opens a door when an object tagged "ball" collides with it or one tagged "Bullate" enters its
 * trigger, and closes it again kGoneSeconds later. Both paths meet in vanish, which hides the door
 * and schedules setActive_door. The object itself stays active; just its sprite and the edge
 * colliders are switched.
 */
#include "game/play/sore_level_collide.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "platform/physics/collider2d.hpp"

namespace glassfall {

void sore_level_collide::onCollisionEnter2D(const gf::Contact2D& contact) {
    if (!contact.other.alive() || contact.other.tag() != "ball") return;
    // The paddle clears this same flag when a ball lands on it.
    if (auto* gm = live(Game_manager::instance, world(), "door")) gm->positive = true;
    vanish();
}

void sore_level_collide::onTriggerEnter2D(const gf::Contact2D& contact) {
    if (!contact.other.alive() || contact.other.tag() != "Bullate") return;
    world().log().debug("bullate");
    // The bullet is spent on the door, whereas a ball that hits it lives on.
    contact.other.destroy();
    vanish();
}

void sore_level_collide::vanish() {
    show(false);
    // The call goes by name, so the string has to match the entry in methods().
    invoke("setActive_door", kGoneSeconds);
}

void sore_level_collide::setActive_door() {
    show(true);
}

// A component that is not found is skipped, so a door without a partner collider still hides and
// returns.
void sore_level_collide::show(bool on) {
    if (auto* s = object().find<gf::SpriteRenderer>()) s->setEnabled(on);
    if (auto* e = object().find<gf::EdgeCollider2D>()) e->setEnabled(on);
    if (auto* e = parent_collider.find<gf::EdgeCollider2D>()) e->setEnabled(on);
}

const gf::MethodTable& sore_level_collide::methods() const {
    static const gf::MethodTable table{{"setActive_door", &sore_level_collide::setActive_door}};
    return table;
}

void sore_level_collide::visitFields(gf::FieldVisitor& v) {
    v.field("parent_collider", parent_collider);
    v.field("yellow", yellow);
    v.field("blue", blue);
}

void sore_level_collide::visitStatics(gf::FieldVisitor& v) {
    v.field("level", level);
    v.field("score", score);
    v.field("lastRandomNumber", lastRandomNumber);
}

void sore_level_collide::resetStatics() {
    level = 0;
    score = 1;
    lastRandomNumber = 0;
}

}  // namespace glassfall
