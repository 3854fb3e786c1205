#include "game/play/ball_velocity.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/saved_keys.hpp"
#include "game/powerups/power_up.hpp"

namespace glassfall {

void Ball_velocity::awake() {
    Instance = ref<Ball_velocity>();
}

void Ball_velocity::start() {
    balljump = refOn<gf::AudioSource>(object());
    if (auto* gm = live(Game_manager::instance, world(), "ball start")) gm->gameplay = true;
    if (auto* pu = live(PowerUp::instance, world(), "ball start")) pu->idelspeed(object());
    if (auto* src = balljump.get()) src->setMute(world().settings().get(gf::kSoundKey) == 1);
}

// The throw belongs to the ball's motion: velocity, paddle and ring following the finger.
void Ball_velocity::ballthrow() {}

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
    speed = 0;
}

}  // namespace glassfall
