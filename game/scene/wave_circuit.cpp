// The wave balls' circuit: the spawner and its stack, the counting zone, the glass with its
// catchers and score popup, the rising channels with their up-force zones and pipe exits, the
// wave balls' floor, the star template and its area, and the doors. Values in circuit_values.hpp.
#include <string>

#include "game/play/ball_instatiate_upper.hpp"
#include "game/play/clamp_the_ball.hpp"
#include "game/play/destory_balls.hpp"
#include "game/play/lineunfizemanage.hpp"
#include "game/play/move_up_collected_balls.hpp"
#include "game/play/pipe.hpp"
#include "game/play/random_point_intasiat.hpp"
#include "game/play/score_count.hpp"
#include "game/play/sore_level_collide.hpp"
#include "game/play/up_force.hpp"
#include "game/scene/circuit_values.hpp"
#include "game/scene/field_parts.hpp"
#include "game/scene/scene_parts.hpp"
#include "game/scene/scene_values.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"

namespace glassfall::scene {
namespace {

// An object of the field root placed by its world position.
gf::Obj atWorld(gf::World& w, std::string name, gf::Obj root, gf::Vec3 world) {
    return at(w, std::move(name), root, world - kPlayFieldPos);
}

// A collider of the circuit: felt by wave balls and their rising copies only.
template <class C>
C& forWaves(C& c) {
    c.category = kLayerWaveZone;
    c.mask = kLayerWave | kLayerCopy;
    return c;
}

gf::BoxCollider2D& triggerBox(gf::World& w, gf::Obj o, gf::Vec2 size, gf::Vec2 offset = {}) {
    auto& box = forWaves(w.add<gf::BoxCollider2D>(o, size));
    box.setOffset(offset);
    box.setTrigger(true);
    return box;
}

// The counting zone and the spawner's trigger count the balls of the stack on their way down:
// the rising copies pass them unfelt.
gf::BoxCollider2D& countingBox(gf::World& w, gf::Obj o, gf::Vec2 size, gf::Vec2 offset = {}) {
    auto& box = triggerBox(w, o, size, offset);
    box.mask = kLayerWave;
    return box;
}

// The wave ball template: kinematic until released, a circle, a sprite, and its trail as child 0.
// The catchers' copies are made from a twin on a layer of its own (`layer`, `mask`).
gf::Obj makeWaveBall(gf::World& w, gf::Obj templates, const char* name, uint16_t layer,
                     uint16_t mask) {
    gf::Obj ball = at(w, name, templates, {});
    ball.get()->tag = "ball_spwn";
    sprite(w, ball, "circle", {2 * kWaveRadius, 2 * kWaveRadius}, kWaveFirstColour, 3);
    auto& body = w.add<gf::Rigidbody2D>(ball, gf::BodyType::Kinematic);
    body.setGravityScale(kWaveGravityScale);
    body.setAngularDrag(0);
    auto& circle = w.add<gf::CircleCollider2D>(ball, kWaveRadius);
    circle.category = layer;
    circle.mask = mask;
    circle.setBounciness(kWaveBounciness);
    circle.setFriction(kWaveFriction);
    gf::Obj trail = at(w, "trail", ball, {});
    auto& t = w.add<gf::TrailRenderer>(trail);
    t.time = kWaveTrailSeconds;
    t.startWidth = kWaveTrailWidth;
    t.startColor = kWaveFirstColour;
    t.order = 2;
    trail.setActive(false);
    return ball;
}

gf::Obj buildSpawner(gf::World& w, gf::Obj root, gf::Obj waveBall) {
    gf::Obj frame = at(w, "ball_instatiate_upper", root, kSpawnerPos);
    countingBox(w, frame, kSpawnerTriggerSize, kSpawnerTriggerOffset);
    auto& spawner = w.add<ball_instatiate_upper>(frame);
    spawner.orignalBall = waveBall;
    spawner.spwnPoint = at(w, "spwnPoint", frame, kSpwnPointLocal);
    spawner.ballPosition = at(w, "ballPosition", frame, {});
    spawner.LeftInstatiate = at(w, "LeftInstatiate", frame, {kStackLeftX, kStackMarkerY, 0});
    spawner.RightInstatiate = at(w, "RightInstatiate", frame, {kStackRightX, kStackMarkerY, 0});
    spawner.colorsArray = {kWaveRefillA, kWaveRefillB};
    spawner.TimerLimit = kTimerLimit;
    spawner.GameHard = false;

    gf::Obj counting = at(w, "Lineunfizemanage", frame, kCountingZoneLocal);
    for (float side : {-1.0f, 1.0f})
        countingBox(w, counting, kCountingZoneSize, {side * kCountingZoneX, 0});
    w.add<Lineunfizemanage>(counting);
    return frame;
}

// A rising channel on one side: its wall, its up-force zone at the foot and its pipe exit.
void buildChannel(gf::World& w, gf::Obj root, float side) {
    const std::string s = side < 0 ? "left" : "right";
    const float len = kDividerTopY - kDividerBottomY;
    gf::Obj wall = atWorld(w, "channel_wall_" + s, root,
                           {side * kDividerX, (kDividerTopY + kDividerBottomY) / 2, 0});
    wall.setLocalEuler({0, 0, 90});
    auto& edge = forWaves(
        w.add<gf::EdgeCollider2D>(wall, std::vector<gf::Vec2>{{-len / 2, 0}, {len / 2, 0}}));
    edge.setFriction(0);
    sprite(w, wall, "bar", {len, 0.05f}, gf::Color::rgba8(150, 200, 255, 90), 1);

    gf::Obj push = atWorld(w, "UpForce_" + s, root, {side * kChannelX, kUpForceY, 0});
    triggerBox(w, push, kUpForceSize);
    w.add<UpForce>(push);
    sprite(w, push, "glow", {0.6f, 0.6f}, gf::Color::rgba8(120, 220, 255, 110), 1);

    // The exit on the left throws to the right: its name says which way.
    gf::Obj exit = atWorld(w, side < 0 ? "Left" : "Right", root, {side * kChannelX, kPipeY, 0});
    triggerBox(w, exit, kPipeSize);
    w.add<Pipe>(exit);
    gf::Obj cap = at(w, "pipe_cap_" + s, exit, {0, kPipeSize.y / 2 + 0.05f, 0});
    sprite(w, cap, "bar", {0.56f, 0.12f}, gf::Color::rgba8(150, 200, 255, 200), 2);
}

struct GlassParts {
    gf::Obj glass;
    gf::Ref<gf::SpriteRenderer> cup;
};

GlassParts buildGlass(gf::World& w, FieldParts& f, gf::Obj copyBall) {
    GlassParts g;
    g.glass = at(w, "glass", f.root, kGlassPos);
    triggerBox(w, g.glass, kGlassTriggerSize, kGlassTriggerOffset);

    // The floor piece carries the cup's picture and the two catchers; the effects scale it.
    f.middleCircle = at(w, "Middelpartcircle", g.glass, {0, kGlassMiddleY, 0});
    f.middleCircle.setLocalScale(kGlassMiddleScale);
    const gf::Vec3 k = kGlassMiddleScale;
    gf::Obj cup = at(w, "glass_cup", f.middleCircle, {0, kCupSpriteRise / k.y, 0});
    g.cup = sprite(w, cup, "glass", {kCupSpriteSize.x / k.x, kCupSpriteSize.y / k.y},
                   kGlassRestColour, 2)
                .ref<gf::SpriteRenderer>();
    for (float side : {-1.0f, 1.0f}) {
        const std::string s = side < 0 ? "left" : "right";
        gf::Obj catcher = at(w, "catcher_" + s, f.middleCircle,
                             {side * kCatcherHalf / 2 / k.x, kCatcherThick / 2 / k.y, 0});
        forWaves(
            w.add<gf::BoxCollider2D>(catcher, gf::Vec2{kCatcherHalf / k.x, kCatcherThick / k.y}));
        auto& up = w.add<moveUP_collectedballs>(catcher);
        up.orignal_ball = copyBall.find<gf::Rigidbody2D>()->ref<gf::Rigidbody2D>();
        // Its local position is taken as a world position: the foot of this side's channel.
        up.spwn_point = at(w, "spwn_point_" + s, catcher, {side * kChannelX, kRiseStartY, 0});
    }
    // The side walls stand on their feet, leaning out; the effects turn them.
    f.leftCircle = at(w, "LeftCircle", g.glass, {-kCupFootX, kGlassMiddleY, 0});
    f.leftCircle.setLocalEuler({0, 0, kGlassSideAngle});
    f.rightCircle = at(w, "Rightcircle", g.glass, {kCupFootX, kGlassMiddleY, 0});
    f.rightCircle.setLocalEuler({0, 0, -kGlassSideAngle});
    for (gf::Obj wall : {f.leftCircle, f.rightCircle}) {
        auto& box = forWaves(w.add<gf::BoxCollider2D>(wall, kCupWallSize));
        box.setOffset({0, kCupWallSize.y / 2});
        box.setFriction(0);
    }
    return g;
}

gf::Obj makeStar(gf::World& w, gf::Obj templates, gf::Obj area) {
    gf::Obj star = at(w, "Star", templates, {});
    star.get()->tag = "Star";
    sprite(w, star, "star", {kStarSize, kStarSize}, gf::Color::rgba8(255, 220, 90), 6);
    w.add<gf::CircleCollider2D>(star, kStarRadius).setTrigger(true);
    auto& pickup = w.add<Random_point_intasiat>(star);
    pickup.left = area.child(0);
    pickup.Right = area.child(1);
    pickup.Top = area.child(2);
    pickup.Buttom = area.child(3);
    return star;
}

void buildDoors(gf::World& w, gf::Obj root) {
    for (float side : {-1.0f, 1.0f}) {
        const std::string s = side < 0 ? "left" : "right";
        const gf::Vec3 pos{side * kDoorX, kDoorY, 0};
        gf::Obj partner = atWorld(w, "door_frame_" + s, root, pos);
        partner.setLocalEuler({0, 0, side * kDoorTilt});
        w.add<gf::EdgeCollider2D>(partner, std::vector<gf::Vec2>{{-kDoorHalf, kDoorThick / 2},
                                                                 {kDoorHalf, kDoorThick / 2}});
        gf::Obj door = atWorld(w, "door_" + s, root, pos);
        door.setLocalEuler({0, 0, side * kDoorTilt});
        sprite(w, door, "bar", {2 * kDoorHalf + 0.08f, kDoorThick + 0.08f}, kDoorColour, 4);
        w.add<gf::EdgeCollider2D>(door, std::vector<gf::Vec2>{{-kDoorHalf, -kDoorThick / 2},
                                                              {kDoorHalf, -kDoorThick / 2}});
        w.add<sore_level_collide>(door).parent_collider = partner;
    }
}

}  // namespace

void buildWaveCircuit(gf::World& w, FieldParts& f, gf::Obj templates) {
    gf::Obj waveBall = makeWaveBall(w, templates, "wave_ball", kLayerWave, kWaveMask);
    gf::Obj copyBall = makeWaveBall(w, templates, "wave_copy", kLayerCopy, kCopyMask);
    buildSpawner(w, f.root, waveBall);
    for (float side : {-1.0f, 1.0f}) buildChannel(w, f.root, side);

    gf::Obj floor = atWorld(w, "Destory_balls", f.root, {0, kWaveFloorY, 0});
    forWaves(w.add<gf::EdgeCollider2D>(
        floor, std::vector<gf::Vec2>{{-kFieldHalfWidth, 0}, {kFieldHalfWidth, 0}}));
    w.add<Destory_balls>(floor);
    sprite(w, floor, "bar", {2 * kFieldHalfWidth, 0.04f}, gf::Color::rgba8(255, 255, 255, 40), 1);

    GlassParts g = buildGlass(w, f, copyBall);

    // Star bounds: their local values are world positions, so they hang under the origin.
    gf::Obj area = atWorld(w, "star_area", f.root, {});
    at(w, "star_left", area, {kStarLeft, 0, 0});
    at(w, "star_right", area, {kStarRight, 0, 0});
    at(w, "star_top", area, {0, kStarTop, 0});
    at(w, "star_bottom", area, {0, kStarBottom, 0});

    gf::Obj burst = atWorld(w, "glasseffect", f.root, kGlassBurstPos);
    auto& particles = w.add<gf::ParticleSystem>(burst);
    particles.count = 16;
    particles.speed = 1.8f;
    particles.lifetime = 0.45f;
    particles.size = 0.07f;

    auto& collector = w.add<clampTheBall>(g.glass);
    collector.currentglasssprite = g.cup;
    collector.currentballclr = kGlassRestColour;
    collector.colorset = {kGlassSky, kGlassPink, kGlassGreen, kGlassGold};
    collector.glasseffect = particles.ref<gf::ParticleSystem>();
    collector.starpoint = makeStar(w, templates, area);
    collector.left = area.child(0);
    collector.Right = area.child(1);
    collector.Top = area.child(2);
    collector.Buttom = area.child(3);
    collector.Transitioncolor = kGlassRestColour;
    collector.starperent = w.create("starperent");

    // The score counter and its gain popup (world-space text, idle when inactive).
    gf::Obj counter = at(w, "scoreCount", f.root, {});
    auto& score = w.add<scoreCount>(counter);
    gf::Obj popup = atWorld(w, "scoreText", counter, kGainPopupPos);
    auto& text = w.add<gf::WorldText>(popup);
    text.size = kGainPopupSize;
    text.order = 8;
    popup.setActive(false);
    score.scoreText = popup;
    score.glass = g.cup;

    buildDoors(w, f.root);
}

}  // namespace glassfall::scene
