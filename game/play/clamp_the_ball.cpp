#include "game/play/clamp_the_ball.hpp"

#include "game/flow/behaviour_refs.hpp"

namespace glassfall {

void clampTheBall::awake() {
    instance = ref<clampTheBall>();
    if (!currentglasssprite) currentglasssprite = refOn<gf::SpriteRenderer>(object());
}

void clampTheBall::StopBlinkEffect() {
    cancelInvoke("blinkeffect");
}

void clampTheBall::resetglasscolor() {
    currentscore = tempscore = maxcolor = changecolorno = 0;
    if (auto* s = live(currentglasssprite, world(), "glass colour")) s->color = kGlassRestColour;
}

void clampTheBall::destroystar() {
    starperent.destroy();
}

void clampTheBall::resetstarcount() {
    starcount = 10;
}

void clampTheBall::starperentgenerate() {
    starperent = world().create("starperent");
    starcountt = 1;
}

const gf::MethodTable& clampTheBall::methods() const {
    static const gf::MethodTable table{{"StopBlinkEffect", &clampTheBall::StopBlinkEffect},
                                       {"resetglasscolor", &clampTheBall::resetglasscolor},
                                       {"destroystar", &clampTheBall::destroystar},
                                       {"resetstarcount", &clampTheBall::resetstarcount},
                                       {"starperentgenerate", &clampTheBall::starperentgenerate}};
    return table;
}

void clampTheBall::visitFields(gf::FieldVisitor& v) {
    v.field("tempscore", tempscore);
    v.field("changecolorno", changecolorno);
    v.field("currentscore", currentscore);
    v.field("maxcolor", maxcolor);
    v.field("starcount", starcount);
    v.field("starpoint", starpoint);
    v.field("starcountt", starcountt);
    v.field("starperent", starperent);
    v.field("currentballclr", currentballclr);
    visitRef(v, "currentglasssprite", currentglasssprite);
}

void clampTheBall::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void clampTheBall::resetStatics() {
    instance = {};
}

}  // namespace glassfall
