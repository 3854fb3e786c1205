#include "game/powerups/power_up.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/play/ball_velocity.hpp"
#include "game/play/stick_movement.hpp"
#include "platform/tween/tween.hpp"

namespace glassfall {
namespace {

// Rest shape of the glass: the two side pieces' angles and the middle piece's scale and height.
constexpr float kGlassSideRestAngle = 12;
constexpr gf::Vec3 kGlassMiddleRestScale{0.6477f, 0.5527f, 0.5746f};
constexpr float kGlassMiddleRestY = 3.2187f;

}  // namespace

void PowerUp::awake() {
    instance = ref<PowerUp>();
}

void PowerUp::IdelBoll(gf::Obj currentball) {
    gf::tweens(world()).scaleTo(currentball, kBallRestScale, kRestScaleSeconds);
}

void PowerUp::Idelbricks() {
    auto* stick = live(stick_movement::instance, world(), "Idelbricks");
    if (!stick) return;
    gf::Vec3 rest = stick->scalecurrent;
    gf::tweens(world()).scaleTo(stick->object(), {rest.x, rest.y, 1}, kRestScaleSeconds);
    stick->Idelpositionset();
}

void PowerUp::idelspeed(gf::Obj) {
    Ball_velocity::speed = kRestSpeed;
}

void PowerUp::IdelGlass() {
    auto* gm = live(Game_manager::instance, world(), "IdelGlass");
    if (!gm) return;
    gm->LeftCircle.setLocalEuler({0, 0, kGlassSideRestAngle});
    gm->Rightcircle.setLocalEuler({0, 0, -kGlassSideRestAngle});
    gm->Middelpartcircle.setLocalScale(kGlassMiddleRestScale);
    gf::Vec3 p = gm->Middelpartcircle.localPosition();
    gm->Middelpartcircle.setLocalPosition({p.x, kGlassMiddleRestY, 0});
}

void PowerUp::BullateFire() {
    if (auto* stick = live(stick_movement::instance, world(), "BullateFire"))
        stick->Gunfirecontinuas();
}

const gf::MethodTable& PowerUp::methods() const {
    static const gf::MethodTable table{{"Idelbricks", &PowerUp::Idelbricks},
                                       {"IdelGlass", &PowerUp::IdelGlass},
                                       {"BullateFire", &PowerUp::BullateFire}};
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
