/*
 * Replaces a wave ball that lands here with a fresh copy of the template, which carries over
 * nothing of the old ball but its colour. The copy rises as a trigger, and a Pipe it enters makes
 * it solid again. The old ball is destroyed last, because its colour and its place in the
 * spawner's count are still needed until then.
 */
#include "game/play/move_up_collected_balls.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"

namespace glassfall {

void moveUP_collectedballs::onCollisionEnter2D(const gf::Contact2D& contact) {
    gf::Obj ball = contact.other;
    if (!ball.alive() || ball.tag() != "ball_spwn") return;
    gf::Obj copy = world().instantiate(orignal_ball.object(), spwn_point.localPosition());
    clone_ball = refOn<gf::Rigidbody2D>(copy);
    if (auto* spawner = live(ball_instatiate_upper::instance, world(), "catcher"))
        copy.setParent(spawner->MovebalBall);
    // Null when the copy has no body; it then still gets its colour and parent but no velocity.
    auto* rb = clone_ball.get();
    if (rb) rb->setVelocity(kRiseVelocity);
    if (auto* circle = copy.find<gf::CircleCollider2D>()) circle->setTrigger(true);
    // The field keeps the last colour read, so a ball without a sprite gives its copy the colour
    // of the ball before it.
    if (auto* s = ball.find<gf::SpriteRenderer>()) currentcollabalcolor = s->color;
    if (auto* s = copy.find<gf::SpriteRenderer>()) s->color = currentcollabalcolor;
    gf::Obj trail = copy.child(0);
    trail.setActive(true);
    if (auto* t = trail.find<gf::TrailRenderer>()) t->startColor = currentcollabalcolor;
    if (rb) rb->setBodyType(gf::BodyType::Dynamic);
    // A ball that got here without being collected is still counted on its way down.
    if (auto* spawner = ball_instatiate_upper::instance.get()) spawner->countOut(ball);
    ball.destroy();
}

void moveUP_collectedballs::visitFields(gf::FieldVisitor& v) {
    v.field("spwn_point", spwn_point);
    visitRef(v, "orignal_ball", orignal_ball);
    visitRef(v, "clone_ball", clone_ball);
    v.field("currentcollabalcolor", currentcollabalcolor);
}

void moveUP_collectedballs::visitStatics(gf::FieldVisitor& v) {
    v.field("spwn_point_ball", spwn_point_ball);
}

void moveUP_collectedballs::resetStatics() {
    spwn_point_ball = true;
}

}  // namespace glassfall
