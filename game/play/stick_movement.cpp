/*
 * Moves the paddle with the finger, reacts to balls landing on it and fires the gun.
 * buttondownevent shifts the paddle and holds it between limits that Idelpositionset reads from
 * two anchors and that the paddle-length power-ups move. A landing stores the ball in CurrentBall;
 * if that ball has FireGun set, the landing also centres it and goes through PowerUp::BullateFire
 * to Gunfirecontinuas, which repeats Gunfire until StopFire cancels it.
 */
#include "game/play/stick_movement.hpp"

#include "game/flow/audiomanager.hpp"

#include <algorithm>

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/ball_velocity.hpp"
#include "game/powerups/power_up.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/services/device.hpp"

namespace glassfall {

void stick_movement::awake() {
    instance = ref<stick_movement>();
}

void stick_movement::start() {
    Idelpositionset();
    // PowerUp computes its longer and shorter paddle from this scale, so it has to be read before
    // a power-up changes the size.
    scalecurrent = object().localScale();
}

void stick_movement::Idelpositionset() {
    stick_xmin = leftpoint.localPosition().x;
    stick_xmax = Rightpoint.localPosition().x;
}

void stick_movement::setMiddleAlpha(float a) {
    if (auto* middle = live(middlecircle, world(), "paddle middle piece")) middle->color.a = a;
}

void stick_movement::buttondownevent() {
    // Returning here blocks the dimming as well as the movement.
    if (timescalezero) return;
    world().log().debug("hellow");
    const gf::InputState& in = world().input();
    // The piece dims at every press, even before play begins.
    if (in.mouseButton0()) setMiddleAlpha(kPressedAlpha);
    if (!working || in.touches.empty()) return;
    const gf::Touch& first = in.touches.front();
    // Only the first touch counts, and only while it moves; a press or a resting finger leaves the
    // paddle where it is.
    if (first.phase != gf::TouchPhase::Moved) return;
    if (gf::GameObject* self = object().get())
        self->translate({first.deltaPosition.x * stick_speed, 0, 0});
    // Not std::clamp: many longer-paddle pickups can cross the limits, and then the right one
    // holds.
    gf::Vec3 p = object().position();
    // If the limits have crossed, say to a minimum of 1 and a maximum of 0.5, a paddle at 0.8 is
    // first raised to 1 and then cut to 0.5. std::clamp must not be given a lower bound above the
    // upper one.
    object().setPosition({std::min(std::max(p.x, stick_xmin), stick_xmax), p.y, 0});
}

void stick_movement::Up() {
    setMiddleAlpha(1);
}

void stick_movement::onCollisionEnter2D(const gf::Contact2D& contact) {
    if (!contact.other.alive() || contact.other.tag() != "ball") return;
    // Setposition reads this after its wait, so it is set before the routine starts.
    CurrentBall = contact.other;
    auto* gm = live(Game_manager::instance, world(), "paddle contact");
    // A door hit by a ball sets this flag to true; the landing takes it back.
    if (gm) gm->positive = false;
    if (working)
        if (auto* buzz = world().service<gf::Vibrator>()) buzz->vibrate(kLandingVibrationMs);
    if (auto* audio = live(Audiomanager::instance, world(), "paddle sound"))
        audio->Sticksoundplay();
    auto* ball = CurrentBall.find<Ball_velocity>();
    // From here on it is a gun landing; an ordinary ball has had its buzz and its sound and needs
    // no more.
    if (!ball || !ball->FireGun) return;
    startRoutine(Setposition());
    if (auto* effects = live(PowerUp::instance, world(), "paddle contact")) effects->BullateFire();
    if (gm)
        for (int side : {0, 1})
            if (auto* s = gm->stick.child(side).get<gf::SpriteRenderer>()) s->setEnabled(true);
}

gf::Routine stick_movement::Setposition() {
    co_await gf::Wait{kCentreRiderAfter};
    // The rider may have been lost in the meantime (one of two balls).
    if (!CurrentBall.alive()) co_return;
    gf::Vec3 p = CurrentBall.localPosition();
    // Only the local x is zeroed, which puts the ball on its parent's centre line at the height it
    // already has.
    CurrentBall.setLocalPosition({0, p.y, 0});
}

void stick_movement::Gunfirecontinuas() {
    // Gunfire is repeated by name, with the first pair after 0.7 s and the next at 1.4 s.
    invokeRepeating("Gunfire", kGunInterval, kGunInterval);
}

void stick_movement::Gunfire() {
    if (!Bullate.alive()) {
        world().log().error("Gunfire: the bullet template (Bullate) is missing; no shot");
        return;
    }
    for (int side : {0, 1}) {
        gf::Obj muzzle = object().child(side);
        // A missing side piece costs only its own bullet; the other side still fires.
        if (!muzzle.alive()) continue;
        gf::Obj bullet = world().instantiate(Bullate, muzzle.position());
        // Named for its side, so that a look at the field tells the two apart.
        if (gf::GameObject* g = bullet.get()) g->name = side == 0 ? "bullet_left" : "bullet_right";
        if (auto* rb = bullet.find<gf::Rigidbody2D>()) rb->setVelocity({0, kBulletSpeed});
        // At 5 units per second for 1 s a bullet climbs about 5 units, unless a door destroys it
        // sooner.
        bullet.destroy(kBulletLife);
    }
}

void stick_movement::StopFire() {
    // This cancels the coming shots alone; bullets in flight carry their own timed destruction.
    cancelInvoke("Gunfire");
}

const gf::MethodTable& stick_movement::methods() const {
    using S = stick_movement;
    static const gf::MethodTable table{{"buttondownevent", &S::buttondownevent},
                                       {"Up", &S::Up},
                                       {"Idelpositionset", &S::Idelpositionset},
                                       {"Gunfirecontinuas", &S::Gunfirecontinuas},
                                       {"Gunfire", &S::Gunfire},
                                       {"StopFire", &S::StopFire}};
    return table;
}

void stick_movement::visitFields(gf::FieldVisitor& v) {
    v.field("stick_speed", stick_speed);
    v.field("stick_xmin", stick_xmin);
    v.field("stick_xmax", stick_xmax);
    v.field("CurrentBall", CurrentBall);
    v.field("Bullate", Bullate);
    v.field("working", working);
    visitRef(v, "middlecircle", middlecircle);
    v.field("leftpoint", leftpoint);
    v.field("Rightpoint", Rightpoint);
    v.field("scalecurrent", scalecurrent);
    v.field("timescalezero", timescalezero);
}

void stick_movement::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void stick_movement::resetStatics() {
    instance = {};
}

}  // namespace glassfall
