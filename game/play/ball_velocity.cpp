/*
 * Moves a ball through play: it is thrown, bounces off the paddle or rides on it, and takes the
 * power-ups it touches. The spawner sets gameStart when a wave begins, and a throw uses it up. The
 * static speed is shared by all balls and is read here only at a paddle bounce or a fixpoint, so a
 * change made elsewhere shows in this code's velocities from the next of those. The velocity of
 * the latest throw or bounce is kept in tempvelosity, from which update() launches a second ball.
 */
#include "game/play/ball_velocity.hpp"

#include <cmath>
#include <cstdio>

#include "game/flow/audiomanager.hpp"
#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/saved_keys.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/stick_movement.hpp"
#include "game/powerups/pickup_popup.hpp"
#include "game/powerups/pickup_tally.hpp"
#include "game/powerups/power_up.hpp"
#include "game/powerups/progressbar_manage.hpp"
#include "game/powerups/spown_manager.hpp"
#include "platform/core/saturating.hpp"
#include "platform/physics/collider2d.hpp"

namespace glassfall {
namespace {

std::string formatVelocity(gf::Vec2 v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f)", double(v.x), double(v.y));
    return buf;
}

}  // namespace

void Ball_velocity::awake() {
    // Each ball that wakes takes this over, so with two balls it refers to the later one.
    Instance = ref<Ball_velocity>();
}

void Ball_velocity::start() {
    balljump = refOn<gf::AudioSource>(object());
    // Arms the difficulty timer: the next successful throw sees this flag, starts the spawner's
    // clock and clears it.
    if (auto* gm = live(Game_manager::instance, world(), "ball start")) gm->gameplay = true;
    if (auto* pu = live(PowerUp::instance, world(), "ball start")) pu->idelspeed(object());
    if (auto* src = balljump.get()) src->setMute(world().settings().get(gf::kSoundKey) == 1);
}

// Returns null after logging when the body is missing; callers then skip their physics step.
gf::Rigidbody2D* Ball_velocity::body(const char* use) {
    gf::Rigidbody2D* rb = object().find<gf::Rigidbody2D>();
    if (!rb) world().log().error(std::string(use) + ": '" + object().name() + "' has no body");
    return rb;
}

// Gives the hit's sideways offset as a share of the paddle's width, which is what the caller
// passes as racketHeight. A ball 0.5 right of the centre of a paddle 2 wide gives 0.25, and one to
// the left gives a negative value. The negated test also turns away NaN, so a width that can't be
// divided by yields 0, a centre hit.
float Ball_velocity::hitFactor(gf::Vec2 ballPos, gf::Vec2 racketPos, float racketHeight) {
    if (!(racketHeight > 0) || !std::isfinite(racketHeight)) return 0;
    return (ballPos.x - racketPos.x) / racketHeight;
}

void Ball_velocity::ballthrow() {
    // One throw per gameStart: the flag is cleared below, so further calls do nothing until it is
    // set again. With no body the function returns before that, leaving the throw still available.
    if (FireGun || !gameStart) return;
    gf::Rigidbody2D* rb = body("ballthrow");
    if (!rb) return;
    auto* gm = live(Game_manager::instance, world(), "ballthrow");
    if (ballfrize) {
        // A rider leaves the paddle: a free ball of the field again, at its rest size.
        rb->setBodyType(gf::BodyType::Dynamic);
        if (gm) object().setParent(gm->Main_gameplay_obj);
        // A local scale is relative to the parent, so it is set after the ball has moved to its
        // new one.
        object().setLocalScale(kBallRestScale);
        ballfrize = false;
    } else if (auto* powerups = live(Spown_manager::instance, world(), "ballthrow")) {
        // Reached only by a ball that was not riding; a throw off the paddle after a ride does not
        // call this.
        powerups->creategb();
    }
    // For a rider this must follow the change back to Dynamic, since a static body does not move.
    rb->setVelocity({0, kThrowSpeed});
    tempvelosity = rb->velocity();
    if (auto* paddle = live(stick_movement::instance, world(), "ballthrow")) paddle->working = true;
    gameStart = false;
    if (auto* audio = live(Audiomanager::instance, world(), "throw sound")) audio->Throwsoundplay();
    if (gm && gm->gameplay) {
        if (auto* spawner = live(ball_instatiate_upper::instance, world(), "ballthrow"))
            spawner->Timercontroller();
        gm->gameplay = false;
    }
}

// The contact sound plays for whatever was hit; only the paddle, tagged "stick", also changes how
// the ball moves.
void Ball_velocity::onCollisionEnter2D(const gf::Contact2D& contact) {
    if (contact.other.alive() && contact.other.tag() == "stick") {
        if (ballfrize)
            rideOn();
        else
            bounceOffPaddle(contact);
    }
    if (auto* src = live(balljump, world(), "ball contact")) src->play();
}

void Ball_velocity::rideOn() {
    if (!stickk.alive()) {
        world().log().error("ball contact: '" + object().name() +
                            "' has no paddle to ride on (stickk); it stays a free ball");
        return;
    }
    // As a child with a static body the ball is carried along by the paddle. It stays so until
    // ballthrow() makes it Dynamic again, gives it back to the field and clears ballfrize.
    object().setParent(stickk);
    if (gf::Rigidbody2D* rb = body("ride on paddle")) {
        rb->setBodyType(gf::BodyType::Static);
        rb->setConstraints(gf::Constraints::None);
    }
}

// The place of the hit sets the angle, not the speed. An offset of 0.25 gives the direction (0.25,
// 1), normalized to about (0.24, 0.97); at speed 200 that is about (48.5, 194) before
// kBounceScale. Because y starts as 1, the ball's way is upward for a positive speed, however far
// out it hits.
void Ball_velocity::bounceOffPaddle(const gf::Contact2D& contact) {
    gf::Rigidbody2D* rb = body("paddle bounce");
    if (!rb) return;
    float width = 0;
    // The contact names the collider by serial number, so the width comes from the very collider
    // that was hit. If the lookup or the cast fails, the width stays 0.
    if (gf::GameObject* paddle = contact.other.get())
        if (auto* c =
                dynamic_cast<gf::Collider2D*>(paddle->componentBySerial(contact.otherCollider)))
            width = c->bounds().size().x;
    if (!(width > 0))
        world().log().error(
            "paddle bounce: the paddle's collider has no width; the ball leaves "
            "straight up");
    float h = hitFactor(object().position().xy(), contact.other.position().xy(), width);
    gf::Vec2 d = gf::Vec2{h, 1}.normalized();
    gf::Vec2 v = d * speed;
    v = v * kBounceScale;
    rb->setVelocity(v);
    tempvelosity = rb->velocity();
    world().log().debug("Velocity" + formatVelocity(tempvelosity));
}

void Ball_velocity::onTriggerEnter2D(const gf::Contact2D& contact) {
    currentpowerupball = object();
    if (auto* paddle = live(stick_movement::instance, world(), "ball trigger"))
        paddle->CurrentBall = object();
    if (!contact.other.alive()) return;
    const std::string tag = contact.other.tag();
    if (tag == "fixpoint") {
        // Sends the ball straight down at the speed of a paddle bounce, dropping its sideways
        // motion. The tag matches no power-up, so pickUp() then applies no effect.
        if (gf::Rigidbody2D* rb = body("fixpoint")) rb->setVelocity({0, -kBounceScale * speed});
    }
    pickUp(contact.other, tag);
}

// Each power-up's steps, in its own order: the effect, the power-up destroyed (at the end of the
// frame, so its tag still reads), this ball made current, the bar's skin, the sound, the count.
void Ball_velocity::pickUp(gf::Obj powerup, const std::string& tag) {
    gf::World& w = world();
    auto* gm = Game_manager::instance.get();
    auto* effects = PowerUp::instance.get();
    auto* bar = ProgressbarManage::instance.get();
    // Without the manager or the effects the power-up is left in place, untouched; a missing
    // progress bar only skips the skin.
    if (!gm || !effects) return;
    // A power-up taken earlier in this frame (by the other ball) is on its way out.
    if (powerup.get()->pendingDestroy()) return;
    gf::Obj self = object();
    auto destroy = [&] { powerup.destroy(); };
    // The spawner and update() both find their ball through gm->ball. The size, speed and gun
    // branches set it before their effect runs, the others after, so keep each branch's order when
    // editing.
    auto current = [&] { gm->ball = self; };
    auto skin = [&](int n) {
        if (bar) bar->PowerProgress(n);
    };
    // Called after destroy() in each branch, yet it still reads the power-up's position; that
    // works because the object lives until the end of the frame.
    auto soundAndCount = [&] {
        if (auto* audio = live(Audiomanager::instance, w, "power-up sound"))
            audio->SortsoundPlay(audio->Powerupsound);
        gm->Powerupcount = gf::saturatingAdd(gm->Powerupcount, 1);
        if (auto* tally = w.service<PickupTally>()) ++tally->byTag[tag];
        if (auto* popup = PickupPopup::instance.get()) popup->Show(tag, powerup.position());
    };
    // The power-up being taken: a second ball may start from it.
    effects->takenNow = powerup;
    if (tag == "smallBricks") {
        effects->BricksLenrthsmall();
        destroy();
        current();
        skin(9);
        soundAndCount();
    } else if (tag == "BricksBig") {
        effects->BricksLenthBig();
        destroy();
        current();
        skin(10);
        soundAndCount();
    } else if (tag == "SmallBall") {
        current();
        effects->Ballsmall(self);
        ballsize = true;
        destroy();
        skin(12);
        soundAndCount();
    } else if (tag == "Bigball") {
        current();
        effects->BallBig(self);
        ballsize = true;
        destroy();
        skin(11);
        soundAndCount();
    } else if (tag == "speedInc") {
        current();
        effects->BallSpeedIncrese(self);
        // While the current ball has this set, the spawner's line release leaves the shared speed
        // alone instead of putting it back to kRestSpeed.
        spidchange = true;
        destroy();
        skin(6);
        soundAndCount();
    } else if (tag == "speeddic") {
        current();
        effects->BallSpeedDecrese(self);
        spidchange = true;
        destroy();
        skin(5);
        soundAndCount();
    } else if (tag == "double") {
        effects->ScrollDouble();
        destroy();
        current();
        skin(13);
        soundAndCount();
    } else if (tag == "Bullatepower") {
        // currentpowerupball was set to this ball on entering the trigger. FireGun then blocks
        // both ballthrow() and the launch in update() for as long as it stays set.
        if (auto* picker = currentpowerupball.get<Ball_velocity>()) picker->FireGun = true;
        current();
        effects->ballfrize(self);
        destroy();
        skin(4);
        soundAndCount();
    } else if (tag == "DoubleBall") {
        // The one power-up here that gives the bar no skin.
        effects->DoubleBall();
        destroy();
        current();
        soundAndCount();
    } else if (tag == "GlassBig") {
        effects->GlassBig();
        destroy();
        current();
        skin(14);
        soundAndCount();
    } else if (tag == "GlassSmall") {
        effects->GlassSmall();
        current();
        skin(0);
        destroy();
        soundAndCount();
    }
    // takenNow is meant for the effects called above, so it is emptied before the power-up goes.
    effects->takenNow = {};
}

// Launches the second ball once, when both flags are set. FireGun or a missing manager only
// postpones it, as the flags are kept for a later frame.
void Ball_velocity::update() {
    if (FireGun) return;
    if (!(secondball && DoubleB)) return;
    auto* gm = live(Game_manager::instance, world(), "second ball launch");
    if (!gm) return;
    gf::Vec2 v;
    if (auto* main = gm->ball.find<Ball_velocity>())
        v = main->tempvelosity;
    else
        world().log().error("second ball launch: the current ball has no Ball_velocity");
    // Negating turns both axes: (3, 4) becomes (-3, -4), so the second ball leaves opposite to the
    // current ball's last recorded velocity.
    if (gm->positive)
        v = -v;
    else
        world().log().debug("jo" + formatVelocity(v));
    if (auto* pu = live(PowerUp::instance, world(), "second ball launch")) {
        if (auto* rb = pu->dbball.get<gf::Rigidbody2D>()) rb->setVelocity(v);
    }
    // Cleared whether or not a body was found, so the launch is not repeated each frame.
    DoubleB = false;
}

const gf::MethodTable& Ball_velocity::methods() const {
    static const gf::MethodTable table{{"ballthrow", &Ball_velocity::ballthrow}};
    return table;
}

void Ball_velocity::visitFields(gf::FieldVisitor& v) {
    visitRef(v, "balljump", balljump);
    v.field("gameStart", gameStart);
    v.field("ballfrize", ballfrize);
    v.field("stickk", stickk);
    v.field("FireGun", FireGun);
    v.field("secondball", secondball);
    v.field("DoubleB", DoubleB);
    v.field("currentpowerupball", currentpowerupball);
    v.field("ballsize", ballsize);
    v.field("tempvelosity", tempvelosity);
    v.field("spidchange", spidchange);
}

void Ball_velocity::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "Instance", Instance);
    v.field("speed", speed);
}

void Ball_velocity::resetStatics() {
    Instance = {};
    // At 0 a paddle bounce gives no velocity, so speed has to be set again before the next one.
    speed = 0;
}

}  // namespace glassfall
