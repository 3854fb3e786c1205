/*
 * Applies the power-ups and takes them back, by writing to the paddle, the balls, the glass, the
 * score flag and the gun through their shared instances. Most effects also show the progress bar.
 * The Idel functions, idelscore, idelspeed and StopBullatefunc restore the normal state; nothing
 * here schedules them, so whoever starts an effect has to see that its counterpart is called. The
 * gun takes two steps: ballfrize marks the ball, and BullateFire runs when a ball with FireGun set
 * lands on the paddle.
 */
#include "game/powerups/power_up.hpp"

#include <utility>

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/ball_velocity.hpp"
#include "game/play/clamp_the_ball.hpp"
#include "game/play/score_count.hpp"
#include "game/play/stick_movement.hpp"
#include "game/powerups/spown_manager.hpp"
#include "platform/core/saturating.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/tween/tween.hpp"

namespace glassfall {
namespace {

// Rest shape of the glass: the two side pieces' angles and the middle piece's scale and height.
constexpr float kGlassSideRestAngle = 12;
constexpr gf::Vec3 kGlassMiddleRestScale{0.6477f, 0.5527f, 0.5746f};
constexpr float kGlassMiddleRestY = 3.2187f;
// The narrower and the wider glass: degrees the left piece turns (the right one turns the other
// way) over a second, and the middle piece's scale and height.
constexpr float kGlassSmallTurn = -2;
constexpr gf::Vec3 kGlassSmallMiddleScale{0.5358f, 0.5498f, 0.5746f};
constexpr float kGlassSmallMiddleY = 3.2452f;
constexpr float kGlassBigTurn = 3;
constexpr gf::Vec3 kGlassBigMiddleScale{0.8183f, 0.5527f, 0.5746f};
constexpr float kGlassBigMiddleY = 3.166f;
constexpr float kGlassTurnSeconds = 1;

void showBar(gf::World& w, const char* use) {
    if (auto* gm = live(Game_manager::instance, w, use)) gm->progressbarshow();
}

// A ball's trail: on its second child where the ball has one there, else on the ball itself
// (our balls carry it themselves, and their children follow them without turning).
gf::TrailRenderer* trailOf(gf::Obj ball) {
    // The count is checked first because a ball may have fewer than two children; a second child
    // without a trail falls through to the ball itself.
    if (ball.alive() && ball.childCount() > 1)
        if (auto* t = ball.child(1).find<gf::TrailRenderer>()) return t;
    return ball.find<gf::TrailRenderer>();
}

// The wave spawner is hard once its difficulty timer has run long without a line falling.
bool gameHard(gf::World& w) {
    auto* spawner = live(ball_instatiate_upper::instance, w, "speed power-up");
    // Without a live spawner the game counts as not hard, and the normal speeds apply.
    return spawner && spawner->GameHard;
}

}  // namespace

void PowerUp::awake() {
    instance = ref<PowerUp>();
}

// ---------------------------------------------------------------- paddle length

void PowerUp::BricksLenthBig() {
    gf::World& w = world();
    auto* paddle = live(stick_movement::instance, w, "BricksLenthBig");
    auto* spawner = live(Spown_manager::instance, w, "BricksLenthBig");
    if (paddle && spawner) {
        // The target is worked out from the rest scale, not the present one, so a second pickup in
        // a row aims at the same size instead of growing the paddle further.
        gf::Vec3 rest = paddle->scalecurrent;
        gf::tweens(w).scaleTo(spawner->bricks,
                              {rest.x + kPaddleScaleStep, rest.y + kPaddleScaleStep, 1},
                              kRestScaleSeconds);
    }
    if (auto* gm = live(Game_manager::instance, w, "BricksLenthBig"))
        if (auto* limits = gm->stick.get<stick_movement>()) {
            // Unlike the scale, the limits build up. A longer paddle must stop sooner, so both
            // move inwards at each pickup: from -2 and 2, with a step of 0.1 for example, two
            // pickups leave -1.8 and 1.8. Idelbricks undoes the whole sum at once.
            limits->stick_xmax -= kLongPaddleLimitStep;
            limits->stick_xmin += kLongPaddleLimitStep;
        }
    showBar(w, "BricksLenthBig");
}

void PowerUp::BricksLenrthsmall() {
    gf::World& w = world();
    auto* paddle = live(stick_movement::instance, w, "BricksLenrthsmall");
    auto* spawner = live(Spown_manager::instance, w, "BricksLenrthsmall");
    if (paddle && spawner) {
        gf::Vec3 rest = paddle->scalecurrent;
        // The shorter paddle also starts from the rest scale, so it replaces a longer one instead
        // of merely cancelling it.
        gf::tweens(w).scaleTo(spawner->bricks,
                              {rest.x - kPaddleScaleStep, rest.y - kPaddleScaleStep, 1},
                              kRestScaleSeconds);
    }
    if (auto* gm = live(Game_manager::instance, w, "BricksLenrthsmall"))
        if (auto* limits = gm->stick.get<stick_movement>()) {
            // A shorter paddle can travel further before its end reaches the side, so the limits
            // move outwards. These steps add up with earlier ones, those of the longer paddle
            // included.
            limits->stick_xmin -= kShortPaddleLimitStep;
            limits->stick_xmax += kShortPaddleLimitStep;
        }
    showBar(w, "BricksLenrthsmall");
}

void PowerUp::Idelbricks() {
    gf::World& w = world();
    auto* paddle = live(stick_movement::instance, w, "Idelbricks");
    // The rest scale and the anchors both belong to the paddle, so without it there is nothing to
    // restore from.
    if (!paddle) return;
    gf::Vec3 rest = paddle->scalecurrent;
    if (auto* spawner = live(Spown_manager::instance, w, "Idelbricks"))
        gf::tweens(w).scaleTo(spawner->bricks, {rest.x, rest.y, 1}, kRestScaleSeconds);
    // The limits are read afresh from the anchors, which drops every step the length power-ups
    // added, however many there were. This happens at once, while the scale takes
    // kRestScaleSeconds to return.
    paddle->Idelpositionset();
}

// ---------------------------------------------------------------- ball size

void PowerUp::Ballsmall(gf::Obj currentball) {
    // The target is a fixed scale, so repeated pickups do not shrink the ball further, and a big
    // ball goes straight to small.
    gf::tweens(world()).scaleTo(currentball, kSmallBall, kRestScaleSeconds);
    showBar(world(), "Ballsmall");
}

void PowerUp::BallBig(gf::Obj currentball) {
    gf::tweens(world()).scaleTo(currentball, kBigBall, kRestScaleSeconds);
    showBar(world(), "BallBig");
}

void PowerUp::IdelBoll(gf::Obj currentball) {
    // This handles just the ball it is given; with two balls in play, the other keeps its size
    // until it gets a call of its own.
    gf::tweens(world()).scaleTo(currentball, kBallRestScale, kRestScaleSeconds);
}

// ---------------------------------------------------------------- score

void PowerUp::ScrollDouble() {
    // While this is set, scoreCount::BallTriggred adds two points instead of one. Points already
    // scored are not changed, and a second pickup does not double the gain again.
    scoreCount::doublescorr = true;
    showBar(world(), "ScrollDouble");
}

void PowerUp::idelscore() {
    scoreCount::doublescorr = false;
}

// ---------------------------------------------------------------- speed

void PowerUp::BallSpeedIncrese(gf::Obj) {
    // The speed is a static of Ball_velocity, shared by all balls, which is why the ball argument
    // goes unused. Hardness is judged at the moment of the pickup; if the game turns hard later,
    // the value chosen here stays until the next write.
    Ball_velocity::speed = gameHard(world()) ? kFastSpeedHard : kFastSpeed;
    showBar(world(), "BallSpeedIncrese");
}

void PowerUp::BallSpeedDecrese(gf::Obj) {
    Ball_velocity::speed = gameHard(world()) ? kSlowSpeedHard : kSlowSpeed;
    showBar(world(), "BallSpeedDecrese");
}

void PowerUp::idelspeed(gf::Obj) {
    // The rest speed is the same in a hard game and a normal one. It also replaces a speed set by
    // DifficaltyIncrese.
    Ball_velocity::speed = kRestSpeed;
}

void PowerUp::DifficaltyIncrese() {
    Ball_velocity::speed = kDifficultySpeed;
}

// ---------------------------------------------------------------- second ball

void PowerUp::DoubleBall() {
    gf::World& w = world();
    auto* gm = live(Game_manager::instance, w, "DoubleBall");
    // The template, the ball to imitate and the parent all come from the game manager, so without
    // it no second ball is made.
    if (!gm) return;
    gf::Obj last;
    if (auto* spawner = live(Spown_manager::instance, w, "DoubleBall"))
        last = spawner->currentspownerobj;
    // The power-up spawned last may be gone (taken, or touched by a star, before this older one
    // was taken): the second ball then starts from the one being taken.
    gf::Obj from = last.alive() ? last : takenNow;
    // The starting point is the last spawned power-up if it is alive, else the one being taken,
    // and failing both the current ball.
    gf::Vec3 p = from.alive() ? from.position() : gm->ball.position();
    dbball = w.instantiate(gm->NewBall, p + kSecondBallOffset);
    // Named apart from its template, so that a look at the field finds it and its parts.
    for (auto [part, name] :
         {std::pair{dbball, "second_ball"}, std::pair{dbball.child(0), "second_ball_burst"}})
        if (gf::GameObject* g = part.get()) g->name = name;

    // The copy looks like the current ball: sprite, burst colour (child 0), trail colour.
    auto* look = gm->ball.find<gf::SpriteRenderer>();
    auto* sprite = dbball.find<gf::SpriteRenderer>();
    // Sprite, burst and trail are copied independently; a part missing on either ball is skipped
    // and the copy keeps its template's look there.
    if (look && sprite) sprite->sprite = look->sprite;
    auto* burstFrom = gm->ball.child(0).find<gf::ParticleSystem>();
    auto* burst = dbball.child(0).find<gf::ParticleSystem>();
    if (burstFrom && burst) burst->startColor = burstFrom->startColor;
    auto* trailFrom = trailOf(gm->ball);
    // trailOf searches each ball separately, so the two trails may sit at different places in
    // their hierarchies.
    auto* trail = trailOf(dbball);
    if (trailFrom && trail) trail->startColor = trailFrom->startColor;

    dbball.setParent(gm->Main_gameplay_obj);
    if (auto* b = dbball.find<Ball_velocity>()) {
        // The copy gets the paddle the game is using now, in place of whatever its template refers
        // to.
        b->stickk = gm->stick;
        b->gameStart = false;
    }
    // Waking the copy made it the ball behaviour woken last.
    if (auto* registered = live(Ball_velocity::Instance, w, "DoubleBall")) {
        // These flags go to whichever ball is registered, so this step has to come after the
        // instantiate call that registers the copy.
        registered->secondball = true;
        registered->DoubleB = true;
    }
    // The second ball is counted last, after the early return above, so a failed attempt does not
    // raise the number.
    gm->ballNumber = gf::saturatingAdd(gm->ballNumber, 1);
}

// ---------------------------------------------------------------- glass

void PowerUp::glassTurn(float leftDegrees, gf::Vec3 middleScale, float middleY) {
    // Shared by the narrower and the wider glass. The side pieces turn by equal and opposite
    // angles over a second, while the middle piece takes its new scale and height at once.
    auto* gm = live(Game_manager::instance, world(), "glass power-up");
    if (!gm) return;
    if (auto* glass = live(clampTheBall::instance, world(), "glass power-up"))
        glass->StartBlinkEffect();
    gf::TweenSystem& tw = gf::tweens(world());
    // The turn is relative to the present angle. From rest at 12 and -12 degrees, the small glass
    // ends at 10 and -10 and the big one at 15 and -15; a further turn without IdelGlass in
    // between starts from those angles.
    tw.rotateBy(gm->LeftCircle, {0, 0, leftDegrees}, kGlassTurnSeconds);
    tw.rotateBy(gm->Rightcircle, {0, 0, -leftDegrees}, kGlassTurnSeconds);
    gm->Middelpartcircle.setLocalScale(middleScale);
    gf::Vec3 p = gm->Middelpartcircle.localPosition();
    // Only the height changes with the shape; x is carried over and z is set to 0.
    gm->Middelpartcircle.setLocalPosition({p.x, middleY, 0});
}

void PowerUp::GlassSmall() {
    glassTurn(kGlassSmallTurn, kGlassSmallMiddleScale, kGlassSmallMiddleY);
    showBar(world(), "GlassSmall");
}

void PowerUp::GlassBig() {
    glassTurn(kGlassBigTurn, kGlassBigMiddleScale, kGlassBigMiddleY);
    showBar(world(), "GlassBig");
}

void PowerUp::IdelGlass() {
    auto* gm = live(Game_manager::instance, world(), "IdelGlass");
    if (!gm) return;
    // The angles are set outright instead of turned back, so the result does not depend on how
    // many turns came before. The middle piece likewise returns to its fixed rest shape, and none
    // of this is animated.
    gm->LeftCircle.setLocalEuler({0, 0, kGlassSideRestAngle});
    gm->Rightcircle.setLocalEuler({0, 0, -kGlassSideRestAngle});
    gm->Middelpartcircle.setLocalScale(kGlassMiddleRestScale);
    gf::Vec3 p = gm->Middelpartcircle.localPosition();
    gm->Middelpartcircle.setLocalPosition({p.x, kGlassMiddleRestY, 0});
}

// ---------------------------------------------------------------- gun

void PowerUp::ballfrize(gf::Obj currentball) {
    // The two flags may go to different balls: ballfrize to the one passed in, gameStart to the
    // game manager's current ball.
    if (auto* b = currentball.get<Ball_velocity>()) b->ballfrize = true;
    if (auto* gm = live(Game_manager::instance, world(), "ballfrize"))
        if (auto* b = gm->ball.get<Ball_velocity>()) b->gameStart = true;
}

void PowerUp::BullateFire() {
    // Called by the paddle when a ball with FireGun set lands on it, so the bar appears when the
    // shooting starts and not at the pickup.
    if (auto* stick = live(stick_movement::instance, world(), "BullateFire"))
        stick->Gunfirecontinuas();
    showBar(world(), "BullateFire");
}

void PowerUp::StopBullatefunc() {
    // Stopping takes both steps: cancelling the repeat ends the present fire, and clearing FireGun
    // keeps the current ball's next landing on the paddle from starting it again.
    if (auto* stick = live(stick_movement::instance, world(), "StopBullatefunc")) stick->StopFire();
    if (auto* gm = live(Game_manager::instance, world(), "StopBullatefunc"))
        if (auto* b = gm->ball.get<Ball_velocity>()) b->FireGun = false;
}

const gf::MethodTable& PowerUp::methods() const {
    using P = PowerUp;
    // The methods that can be called by name, none of which takes an argument. Those that need a
    // ball, such as BallBig or ballfrize, are left out and have to be called directly.
    static const gf::MethodTable table{{"BricksLenthBig", &P::BricksLenthBig},
                                       {"BricksLenrthsmall", &P::BricksLenrthsmall},
                                       {"Idelbricks", &P::Idelbricks},
                                       {"ScrollDouble", &P::ScrollDouble},
                                       {"idelscore", &P::idelscore},
                                       {"DifficaltyIncrese", &P::DifficaltyIncrese},
                                       {"DoubleBall", &P::DoubleBall},
                                       {"GlassSmall", &P::GlassSmall},
                                       {"GlassBig", &P::GlassBig},
                                       {"IdelGlass", &P::IdelGlass},
                                       {"BullateFire", &P::BullateFire},
                                       {"StopBullatefunc", &P::StopBullatefunc}};
    return table;
}

void PowerUp::visitFields(gf::FieldVisitor& v) {
    v.field("dbball", dbball);
}

void PowerUp::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void PowerUp::resetStatics() {
    instance = {};
}

}  // namespace glassfall
