#include "game/flow/play_hints.hpp"

#include <cmath>

#include "game/flow/behaviour_refs.hpp"
#include "game/flow/game_manager.hpp"
#include "game/flow/saved_keys.hpp"
#include "game/play/ball_velocity.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace glassfall {
namespace {

constexpr float kMovedUnits = 0.05f;  // a paddle this far from its start has been dragged

// The hints breathe gently, so that they read as hints and not as part of the field.
void breathe(gf::Obj hint, double time) {
    if (auto* t = hint.get<gf::WorldText>()) t->color.a = float(0.75 + 0.25 * std::sin(time * 4.0));
}

}  // namespace

void PlayHints::decideNewPlayer() {
    gf::Settings& s = world().settings();
    dragStage = s.get(gf::kDragHintKey);
    if (dragStage != 0) return;
    // Decided once, at the first game this store sees: stars or a best already kept mean a
    // player who knows the game.
    const bool played = s.get(gf::kPointKey) != 0 || s.get(gf::kHighScoreKey) != 0;
    dragStage = played ? -1 : 1;
    s.set(gf::kDragHintKey, dragStage);
}

void PlayHints::onEnable() {
    // The play field comes up: a new game (or the same one after a restart).
    thrown = false;
    decideNewPlayer();
    dragDue = dragStage >= 1 && dragStage <= kDragHintGames;
    if (dragDue) world().settings().set(gf::kDragHintKey, dragStage + 1);
    if (gf::GameObject* p = stick.get()) stickRestX = p->worldPosition().x;
    tapHint.setActive(false);
    dragHint.setActive(false);
}

void PlayHints::update() {
    auto* gm = Game_manager::instance.get();
    gf::Obj current = gm && gm->ball.alive() ? gm->ball : ball;
    auto* b = current.get<Ball_velocity>();
    auto* sprite = current.get<gf::SpriteRenderer>();
    const bool offer = gm && gm->PopUp.activeInHierarchy();
    // A ball that rides the paddle with the gun waits too, but that is not the game's first throw.
    const bool waiting =
        b && b->gameStart && !b->ballfrize && !b->FireGun && sprite && sprite->enabled() && !offer;
    if (!waiting && b && !b->gameStart) thrown = true;
    const bool showTap = waiting && !thrown;
    tapHint.setActive(showTap);
    if (showTap) {
        gf::Vec3 p = current.get()->worldPosition();
        tapHint.setPosition({p.x, p.y + tapHintRise, 0});
        breathe(tapHint, world().time());
    }

    if (dragDue) {
        gf::GameObject* p = stick.get();
        if (p && std::fabs(p->worldPosition().x - stickRestX) > kMovedUnits) dragDue = false;
    }
    dragHint.setActive(dragDue && !offer);
    if (dragDue) breathe(dragHint, world().time());
}

void PlayHints::visitFields(gf::FieldVisitor& v) {
    v.field("tapHint", tapHint);
    v.field("dragHint", dragHint);
    v.field("ball", ball);
    v.field("stick", stick);
    v.field("tapHintRise", tapHintRise);
    v.field("stickRestX", stickRestX);
    v.field("dragStage", dragStage);
    v.field("dragDue", dragDue);
    v.field("thrown", thrown);
}

}  // namespace glassfall
