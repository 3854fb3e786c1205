#include <cmath>
#include <string>
#include <vector>

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/play_hints.hpp"
#include "game/play/ball_velocity.hpp"
#include "game/play/rotation_circle.hpp"
#include "game/play/stick_movement.hpp"
#include "game/scene/circuit_values.hpp"
#include "game/scene/field_parts.hpp"
#include "game/scene/scene_parts.hpp"
#include "game/scene/scene_values.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"

namespace glassfall::scene {
namespace {

// A player's ball: sprite, bounce sound, body, trail and the burst it makes when lost (child 0).
gf::Obj makeBall(gf::World& w, std::string name, gf::Obj parent, gf::Vec3 local) {
    gf::Obj ball = at(w, std::move(name), parent, local);
    ball.get()->tag = "ball";
    ball.setLocalScale(kBallScale);
    sprite(w, ball, "circle", kBallSize, gf::Color::rgba8(255, 255, 255), 5);
    w.add<gf::AudioSource>(ball).clip = "bounce";
    auto& body = w.add<gf::Rigidbody2D>(ball, gf::BodyType::Dynamic);
    body.setGravityScale(kBallGravityScale);
    body.setLinearDrag(kBallDrag);
    body.setAngularDrag(0);
    auto& collider = w.add<gf::CircleCollider2D>(ball, kBallRadius);
    collider.setBounciness(kBallBounciness);
    collider.setFriction(kBallFriction);
    collider.bounceThreshold = kBallBounceThreshold;
    collider.category = kLayerPlayer;  // wave balls and their zones never touch it
    collider.mask = kPlayerMask;
    w.add<gf::TrailRenderer>(ball);
    w.add<Ball_velocity>(ball);
    gf::Obj burst = at(w, "ball_burst", ball, {});
    // A loss reads at a glance: a wide burst in the ball's colour (the shop's colours tint it)
    // that outlives the ball by most of a second.
    auto& loss = w.add<gf::ParticleSystem>(burst);
    loss.startColor = gf::Color::rgba8(255, 240, 200);
    loss.count = 48;
    loss.speed = 4.0f;
    loss.lifetime = 0.9f;
    loss.size = 0.16f;
    return ball;
}

// The side walls and the ceiling: three thick blocks whose inner faces are the picture's edges.
// A thin edge lets a ball through when the paddle's end squeezes it against the wall (the solver
// pushes it out on the far side); a block always pushes it back into the field.
void buildWalls(gf::World& w, gf::Obj root) {
    gf::Obj walls = at(w, "walls", root, gf::Vec3{0, 0, 0} - kPlayFieldPos);
    const float sideHeight = kCeilingY + kWallThickness - kWallFootY;
    const float sideMidY = (kCeilingY + kWallThickness + kWallFootY) / 2;
    const float sideMidX = kFieldHalfWidth + kWallThickness / 2;
    const gf::Vec2 blocks[][2] = {
        {{-sideMidX, sideMidY}, {kWallThickness, sideHeight}},
        {{sideMidX, sideMidY}, {kWallThickness, sideHeight}},
    };
    auto solid = [](gf::BoxCollider2D& block) {
        block.setBounciness(kWallBounciness);
        block.category = kLayerDefault | kLayerShared;
        block.setFriction(0);
    };
    for (const auto& [centre, size] : blocks) {
        auto& block = w.add<gf::BoxCollider2D>(walls, size);
        block.setOffset(centre);
        solid(block);
    }
    // The leaning ceiling: its lower face runs from kCeilingY at the left wall down to the right
    // wall, and its ends reach into both walls.
    const float tilt = kCeilingTiltDegrees * gf::kDegToRad;
    const float drop = 2 * kFieldHalfWidth * std::tan(tilt);
    gf::Obj ceiling = at(w, "ceiling", walls, {0, kCeilingY - drop / 2, 0});
    ceiling.setLocalEuler({0, 0, -kCeilingTiltDegrees});
    auto& roof = w.add<gf::BoxCollider2D>(
        ceiling, gf::Vec2{2 * (kFieldHalfWidth + kWallThickness) / std::cos(tilt), kWallThickness});
    roof.setOffset({0, kWallThickness / 2});
    solid(roof);
    // Behind the top bar on a 9:16 screen; on a taller one the bar moves up and the line shows
    // what the ball bounces off.
    sprite(w, ceiling, "bar", {2 * kFieldHalfWidth / std::cos(tilt), 0.05f},
           gf::Color::rgba8(150, 200, 255, 90), 1);
}

// The ring: a kinematic body turned by physics moves, with a piece in every slot but the open
// ones. Each piece is its own child, turned to its slot, so sprite and collider turn together.
void buildRing(gf::World& w, gf::Obj ring) {
    w.add<gf::Rigidbody2D>(ring, gf::BodyType::Kinematic);
    const float mid = (kRingInner + kRingOuter) / 2;
    const float chord = 2 * mid * std::sin(kRingPieceDegrees / 2 * gf::kDegToRad);
    for (int slot = 0; slot < kRingSlots; ++slot) {
        if (slot == kRingOpenTop || slot == kRingOpenBottom) continue;
        gf::Obj piece = at(w, "ring_piece_" + std::to_string(slot), ring, {});
        piece.setLocalEuler({0, 0, float(slot) * kRingSlotDegrees});
        sprite(w, piece, "ring_segment", kRingSize, gf::Color::rgba8(120, 200, 255));
        // A piece's +x end faces the slot before it, its -x end the slot after it.
        auto present = [](int s) {
            s = (s + kRingSlots) % kRingSlots;
            return s != kRingOpenTop && s != kRingOpenBottom;
        };
        const float plus = present(slot - 1) ? kRingJoinReach : 0;
        const float minus = present(slot + 1) ? kRingJoinReach : 0;
        auto& box = w.add<gf::BoxCollider2D>(
            piece, gf::Vec2{chord + plus + minus, kRingOuter - kRingInner});
        box.setOffset({(plus - minus) / 2, mid});
        box.setBounciness(kRingBounciness);
        box.category = kLayerDefault | kLayerShared;
        box.setFriction(0);
    }
}

// A bullet of the paddle's gun: moved by its own velocity, felt only by the doors' triggers.
gf::Obj makeBullet(gf::World& w, gf::Obj templates) {
    gf::Obj bullet = at(w, "Bullate", templates, {});
    bullet.get()->tag = "Bullate";
    sprite(w, bullet, "bullet", kBulletSize, gf::Color::rgba8(255, 160, 90), 4);
    w.add<gf::Rigidbody2D>(bullet, gf::BodyType::Kinematic);
    w.add<gf::BoxCollider2D>(bullet, kBulletSize).setTrigger(true);
    return bullet;
}

// The new player's hints: world text that rides with the field, over everything on it.
void buildHints(gf::World& w, const FieldParts& f) {
    gf::Obj holder = at(w, "PlayHints", f.root, {});
    auto& hints = w.add<PlayHints>(holder);
    auto text = [&](const char* name, gf::Vec3 world, const char* words, float size) {
        gf::Obj o = at(w, name, holder, world - kPlayFieldPos);
        auto& t = w.add<gf::WorldText>(o);
        t.text = words;
        t.size = size;
        t.color = kHintColour;
        t.order = 9;
        o.setActive(false);
        return o;
    };
    hints.tapHint = text("tap_hint", kBallStart + kPlayFieldPos, "Tap to throw", kTapHintSize);
    hints.dragHint =
        text("drag_hint", kDragHintPos, "Drag to move and turn the ring", kDragHintSize);
    hints.tapHintRise = kTapHintRise;
    hints.ball = f.ball;
    hints.stick = f.stick;
}

}  // namespace

FieldParts buildPlayField(gf::World& w, gf::Obj templates) {
    FieldParts f;
    f.root = at(w, "Main_gameplay_obj", {}, kPlayFieldPos);

    buildWalls(w, f.root);

    f.ring = at(w, "rotation_circle", f.root, kRingPos);
    buildRing(w, f.ring);
    w.add<Rotation_circle>(f.ring).rotation_speed =
        at(w, "rotation_speed", f.root, {kRingFactor, 0, 0});

    // The wave balls' circuit: spawner, glass, zones, stars and doors.
    buildWaveCircuit(w, f, templates);

    f.ballPositionUpper = at(w, "ball_position_upper", f.root, kBallPositionUpper);

    // The paddle: tag "stick", middle piece sprite, the gun's two side pieces as children 0 and 1.
    // It is moved by its transform, so its body is kinematic.
    f.stick = at(w, "stick", f.root, kPaddleRest);
    f.stick.get()->tag = "stick";
    f.stick.setLocalScale(kPaddleScale);
    auto& middle = sprite(w, f.stick, "bar", kPaddleSize, gf::Color::rgba8(250, 250, 255), 4);
    w.add<gf::Rigidbody2D>(f.stick, gf::BodyType::Kinematic);
    w.add<gf::BoxCollider2D>(f.stick, kPaddleSize).setFriction(0);
    auto& paddle = w.add<stick_movement>(f.stick);
    paddle.middlecircle = middle.ref<gf::SpriteRenderer>();
    paddle.stick_speed = kStickSpeed;
    paddle.Bullate = makeBullet(w, templates);
    for (float side : {-kPaddleSideX, kPaddleSideX}) {
        gf::Obj piece =
            at(w, side < 0 ? "stick_gun_left" : "stick_gun_right", f.stick, {side, 0.1f, 0});
        sprite(w, piece, "bullet", kPaddleSidePiece, gf::Color::rgba8(255, 120, 90), 4)
            .setEnabled(false);
    }
    paddle.leftpoint = at(w, "leftpoint", f.root, {-kPaddleLimitX, kPaddleRest.y, 0});
    paddle.Rightpoint = at(w, "Rightpoint", f.root, {kPaddleLimitX, kPaddleRest.y, 0});

    f.ball = makeBall(w, "ball", f.root, kBallStart);
    f.ball.get<Ball_velocity>()->stickk = f.stick;
    f.newBall = makeBall(w, "NewBall", templates, {});
    buildHints(w, f);

    f.root.setActive(false);
    return f;
}

}  // namespace glassfall::scene
