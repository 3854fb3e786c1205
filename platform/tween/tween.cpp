#include "platform/tween/tween.hpp"

#include <algorithm>
#include <cmath>

namespace gf {

float TweenSystem::ease(float f) {
    if (f >= 1) return 1;
    if (f <= 0) return 0;
    return 1.0f - std::exp2(-10.0f * f);
}

uint64_t TweenSystem::add(Obj target, Kind kind, Vec3 value, float seconds) {
    if (!target.alive()) return 0;
    Tween t{nextId_++, target, kind, {}, value, value, {}, std::max(seconds, 0.0f)};
    tweens_.push_back(t);
    return t.id;
}

uint64_t TweenSystem::moveTo(Obj target, Vec3 p, float s) {
    return add(target, Kind::Move, p, s);
}
uint64_t TweenSystem::scaleTo(Obj target, Vec3 v, float s) {
    return add(target, Kind::Scale, v, s);
}
uint64_t TweenSystem::rotateBy(Obj target, Vec3 d, float s) {
    return add(target, Kind::Rotate, d, s);
}

void TweenSystem::kill(uint64_t id) {
    for (auto& t : tweens_)
        if (t.id == id) t.dead = true;
}

void TweenSystem::killAll(Obj target) {
    for (auto& t : tweens_)
        if (t.target == target) t.dead = true;
}

bool TweenSystem::isTweening(Obj target) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Tween& t) { return !t.dead && t.target == target; });
}

void TweenSystem::lateStep(World& world, float gameDt) {
    if (gameDt <= 0) return;  // time scale 0: everything holds
    // A move writes its object's local position through the parent's inverse world transform.
    // The wave balls moving at once share a parent, so the inverse is worked out once: it stays
    // true through this loop until a tween writes the parent or one above it, as nothing else
    // moves during it.
    const GameObject* inverted = nullptr;
    Affine inverse;

    const size_t n = tweens_.size();
    bool anyDead = false;  // nothing else ends a tween during the loop
    for (size_t i = 0; i < n; ++i) {
        Tween& t = tweens_[i];
        GameObject* g = world.get(t.target);
        if (t.dead || !g) {
            t.dead = true;
            anyDead = true;
            continue;
        }
        if (!t.started) {
            t.started = true;
            t.from = t.kind == Kind::Move    ? g->worldPosition()
                     : t.kind == Kind::Scale ? g->localScale()
                                             : g->localEuler();
            if (t.kind == Kind::Rotate) t.to = t.from + t.delta;
        } else if (t.kind == Kind::Rotate && !(g->localEuler() == t.written)) {
            // A rotation adds to whatever else turned the object since this tween's last frame
            // (another rotation, a direct set): two rotations at once add up.
            t.from += g->localEuler() - t.written;
            t.to = t.from + t.delta;
        }
        t.elapsed += gameDt;
        float f = t.duration > 0 ? t.elapsed / t.duration : 1.0f;
        bool last = f >= 1.0f - 1e-6f;
        float e = last ? 1.0f : ease(f);
        Vec3 v = last ? t.to : t.from + (t.to - t.from) * e;
        switch (t.kind) {
            case Kind::Move:
                // As GameObject::setWorldPosition, with the parent's inverse kept.
                if (const GameObject* parent = world.get(g->parent())) {
                    if (parent != inverted) {
                        inverse = parent->localToWorld().inverse();
                        inverted = parent;
                    }
                    g->setLocalPosition(inverse.apply(v));
                } else {
                    g->setLocalPosition(v);
                }
                break;
            case Kind::Scale:
                g->setLocalScale(v);
                break;
            case Kind::Rotate:
                g->setLocalEuler(v);
                t.written = v;
                break;
        }
        if (inverted && !g->children().empty())
            for (const GameObject* p = inverted; p; p = world.get(p->parent()))
                if (p == g) {
                    inverted = nullptr;
                    break;
                }
        if (last) t.dead = anyDead = true;
    }
    if (anyDead) std::erase_if(tweens_, [](const Tween& t) { return t.dead; });
}

TweenSystem& tweens(World& world) {
    if (auto* t = world.system<TweenSystem>()) return *t;
    return world.addSystem(std::make_unique<TweenSystem>());
}

}  // namespace gf
