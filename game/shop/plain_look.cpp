/*
 * Puts the starting look back on the ball or the paddle. Each choice stores 0 under its selection
 * key, changes the object in the scene at once and then refreshes the marks. ShowPlainMarks reads
 * the stored settings and not the objects, so the key must be written before it is called.
 */
#include "game/shop/plain_look.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/saved_keys.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall {

void PlainLook::ChoosePlainBall() {
    world().settings().set(gf::kSelectedBallColourKey, 0);
    // A missing sprite is logged but does not stop the rest: trail, burst and marks are still
    // updated.
    if (auto* s = ball.get<gf::SpriteRenderer>())
        s->sprite = plainBallSprite;
    else
        world().log().error("ChoosePlainBall: the ball has no sprite");
    if (auto* t = ball.get<gf::TrailRenderer>()) t->startColor = plainTrail;
    // The burst is found by position, so it must stay the ball's first child.
    if (auto* p = ball.child(0).get<gf::ParticleSystem>()) p->startColor = plainBurst;
    ShowPlainMarks();
}

void PlainLook::ChoosePlainPaddle() {
    world().settings().set(gf::kSelectedPaddleSkinKey, 0);
    if (auto* s = stick.get<gf::SpriteRenderer>())
        s->sprite = plainPaddleSprite;
    else
        world().log().error("ChoosePlainPaddle: the paddle has no sprite");
    ShowPlainMarks();
}

void PlainLook::ShowPlainMarks() {
    const gf::Settings& s = world().settings();
    const int ballChoice = s.get(gf::kSelectedBallColourKey);
    const int paddleChoice = s.get(gf::kSelectedPaddleSkinKey);
    // Any value outside 1 to kBallColourCount counts as plain: 0, a negative number or
    // kBallColourCount + 1 shows the mark, while 1 hides it. The paddle follows the same rule with
    // its own count.
    ballMark.setActive(ballChoice < 1 || ballChoice > gf::kBallColourCount);
    paddleMark.setActive(paddleChoice < 1 || paddleChoice > gf::kPaddleSkinCount);
}

const gf::MethodTable& PlainLook::methods() const {
    using P = PlainLook;
    static const gf::MethodTable table{{"ChoosePlainBall", &P::ChoosePlainBall},
                                       {"ChoosePlainPaddle", &P::ChoosePlainPaddle},
                                       {"ShowPlainMarks", &P::ShowPlainMarks}};
    return table;
}

void PlainLook::visitFields(gf::FieldVisitor& v) {
    v.field("ball", ball);
    v.field("stick", stick);
    v.field("ballMark", ballMark);
    v.field("paddleMark", paddleMark);
    v.field("plainBallSprite", plainBallSprite);
    v.field("plainPaddleSprite", plainPaddleSprite);
    v.field("plainTrail", plainTrail);
    v.field("plainBurst", plainBurst);
}

}  // namespace glassfall
