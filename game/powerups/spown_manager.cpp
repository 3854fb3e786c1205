#include "game/powerups/spown_manager.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/stick_movement.hpp"
#include "platform/tween/tween.hpp"

namespace glassfall {

void Spown_manager::awake() {
    instance = ref<Spown_manager>();
}

void Spown_manager::start() {
    perentgb = world().create("perentgb");
}

void Spown_manager::creategb() {
    invokeRepeating("spown", SpwnTime, SpwnTime);
}

void Spown_manager::spown() {
    gf::World& w = world();
    auto* gm = live(Game_manager::instance, w, "spown");
    if (gm && gm->ballNumber > 1) return;

    randomnum = w.random().range(0, kTemplates);
    // The redraw of a 10 after a 10 is used as it comes: it is not compared with temp again.
    int index = templateIndex(randomnum, temp, [&] {
        randomnum = w.random().range(kRepeatOfTenLow, kRepeatOfTenHigh + 1);
        return randomnum;
    });

    // The anchors' local coordinates bound the area and are used as world coordinates.
    float x = w.random().range(LeftP.localPosition().x, RightP.localPosition().x);
    float y = w.random().range(TopP.localPosition().y, BouttomP.localPosition().y);
    if (index < 0 || size_t(index) >= PowerList.size()) {
        w.log().error("spown: PowerList has no template " + std::to_string(index) +
                      "; nothing spawned");
        temp = randomnum;
        return;
    }
    gf::Obj copy = w.instantiate(PowerList[size_t(index)], {x, y, 0});
    // Named for what it is, apart from its template, so that a look at the field reads it.
    if (gf::GameObject* g = copy.get()) g->name = g->tag;
    currentspownerobj = copy;
    copy.setParent(perentgb);
    temp = randomnum;

    copy.setLocalScale({0, 0, 0});
    float full = copy.tag() == "speedInc" ? kHalfSize : 1;
    gf::TweenSystem& tw = gf::tweens(w);
    tw.scaleTo(copy, {full, full, 0}, kGrowSeconds);
    tw.rotateBy(copy, {0, 0, kSpinDegrees}, kGrowSeconds);

    startRoutine(destroypowereffect());
    copy.destroy(kLifeSeconds);
}

gf::Routine Spown_manager::destroypowereffect() {
    co_await gf::Wait{kShrinkAfter};
    // The power-up spawned last when the wait ends, not necessarily the one of this spawn.
    if (currentspownerobj.alive())
        gf::tweens(world()).scaleTo(currentspownerobj, {0, 0, 0}, kShrinkSeconds);
}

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
                                       {"spown", &Spown_manager::spown},
                                       {"destroyperent", &Spown_manager::destroyperent},
                                       {"retrygame", &Spown_manager::retrygame},
                                       {"replay", &Spown_manager::replay}};
    return table;
}

void Spown_manager::visitFields(gf::FieldVisitor& v) {
    v.field("PowerList", PowerList);
    v.field("currentspownerobj", currentspownerobj);
    v.field("bricks", bricks);
    v.field("LeftP", LeftP);
    v.field("RightP", RightP);
    v.field("TopP", TopP);
    v.field("BouttomP", BouttomP);
    v.field("perentgb", perentgb);
    v.field("temp", temp);
    v.field("SpwnTime", SpwnTime);
}

void Spown_manager::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
    v.field("randomnum", randomnum);
}

void Spown_manager::resetStatics() {
    instance = {};
    randomnum = 0;
}

}  // namespace glassfall
