#include "game/play/stick_movement.hpp"

#include "game/flow/behaviour_refs.hpp"

namespace glassfall {

void stick_movement::awake() {
    instance = ref<stick_movement>();
}

void stick_movement::start() {
    Idelpositionset();
    scalecurrent = object().localScale();
}

void stick_movement::Idelpositionset() {
    stick_xmin = leftpoint.localPosition().x;
    stick_xmax = Rightpoint.localPosition().x;
}

void stick_movement::StopFire() {
    cancelInvoke("Gunfire");
}

const gf::MethodTable& stick_movement::methods() const {
    static const gf::MethodTable table{{"Idelpositionset", &stick_movement::Idelpositionset},
                                       {"StopFire", &stick_movement::StopFire}};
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
