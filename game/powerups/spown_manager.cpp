#include "game/powerups/spown_manager.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/stick_movement.hpp"

namespace glassfall {

void Spown_manager::awake() {
    instance = ref<Spown_manager>();
}

void Spown_manager::creategb() {}

void Spown_manager::destroyperent() {
    cancelInvoke("spown");
    // After a loss the holder is gone already; the restart's call has nothing left to remove.
    if (perentgb.alive()) perentgb.destroy();
    if (auto* stick = live(stick_movement::instance, world(), "destroyperent")) stick->StopFire();
}

void Spown_manager::retrygame() {
    perentgb = world().create("perentgb");
    if (auto* spawner = live(ball_instatiate_upper::instance, world(), "retrygame")) {
        spawner->perentofball = world().create("perentofball");
        spawner->MovebalBall = world().create("MovebalBall");
    }
}

void Spown_manager::replay() {
    perentgb = world().create("perentgb");
}

const gf::MethodTable& Spown_manager::methods() const {
    static const gf::MethodTable table{{"creategb", &Spown_manager::creategb},
                                       {"destroyperent", &Spown_manager::destroyperent},
                                       {"retrygame", &Spown_manager::retrygame},
                                       {"replay", &Spown_manager::replay}};
    return table;
}

void Spown_manager::visitFields(gf::FieldVisitor& v) {
    v.field("SpwnTime", SpwnTime);
    v.field("perentgb", perentgb);
}

void Spown_manager::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void Spown_manager::resetStatics() {
    instance = {};
}

}  // namespace glassfall
