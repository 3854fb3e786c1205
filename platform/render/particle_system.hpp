#pragma once
// A burst of particles: `play` starts a burst at the object's position; the front end draws it
// from the time it was played, so the burst needs no per-frame state here.
#include "platform/core/component.hpp"
#include "platform/core/world.hpp"

namespace gf {

class ParticleSystem : public Component {
    GF_COMPONENT(ParticleSystem)
  public:
    Color startColor;
    int count = 24;
    float speed = 2.5f;     // world units per second
    float lifetime = 0.6f;  // seconds
    float size = 0.12f;     // world units
    int sortingLayer = 0;
    int order = 10;

    void play() {
        playedAt = world().time();
        origin = object().position().xy();
        seed = uint32_t(world().random().seedBits());
        ++plays;
    }
    bool isPlaying() const { return plays > 0 && world().time() - playedAt < lifetime; }

    double playedAt = -1e9;
    Vec2 origin;
    uint32_t seed = 0;
    int plays = 0;
    void visitFields(FieldVisitor& v) override {
        v.field("plays", plays);
        v.field("startColor", startColor);
    }
};

}  // namespace gf
