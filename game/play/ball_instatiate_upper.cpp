#include "game/play/ball_instatiate_upper.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/ball_velocity.hpp"

namespace glassfall {

void ball_instatiate_upper::awake() {
    instance = ref<ball_instatiate_upper>();
}

void ball_instatiate_upper::onEnable() {
    // The lines of the wave itself are built by the waves' own rules; the last step of a wave's
    // start lets the player throw.
    auto* gm = live(Game_manager::instance, world(), "wave start");
    if (!gm) return;
    if (auto* ball = gm->ball.find<Ball_velocity>()) ball->gameStart = true;
}

void ball_instatiate_upper::cancelinvoke() {
    cancelInvoke("Active_ball");
}

void ball_instatiate_upper::Timercontroller() {
    invokeRepeating("Timer", kTimerInterval, kTimerInterval);
}

void ball_instatiate_upper::Timer() {}

void ball_instatiate_upper::timerstop() {
    cancelInvoke("Timer");
}

const gf::MethodTable& ball_instatiate_upper::methods() const {
    static const gf::MethodTable table{{"cancelinvoke", &ball_instatiate_upper::cancelinvoke},
                                       {"Timercontroller", &ball_instatiate_upper::Timercontroller},
                                       {"Timer", &ball_instatiate_upper::Timer},
                                       {"timerstop", &ball_instatiate_upper::timerstop}};
    return table;
}

void ball_instatiate_upper::visitFields(gf::FieldVisitor& v) {
    v.field("clone_list", clone_list);
    v.field("perentofball", perentofball);
    v.field("MovebalBall", MovebalBall);
}

void ball_instatiate_upper::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
    v.field("cloneball", cloneball);
    v.field("ballSpwncount", ballSpwncount);
    v.field("freeBall_count", freeBall_count);
    v.field("i", i);
    v.field("temp", temp);
    v.field("ballNoset", ballNoset);
}

void ball_instatiate_upper::resetStatics() {
    instance = {};
    cloneball = {};
    ballSpwncount = freeBall_count = i = temp = ballNoset = 0;
}

}  // namespace glassfall
