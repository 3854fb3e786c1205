#pragma once
// The glass's tick: every wave ball that scores makes a short tick, higher with each tick of a
// run (balls coming in one after another), so that a good stream sounds like it climbs. Ticks
// are spaced at least kTickGap apart, so twenty balls at once are a short patter, not a noise;
// a pause of kRunGap starts the next run from the bottom again. It plays through the sound
// effects' source, so sound off silences it too.
#include "platform/core/component.hpp"

namespace glassfall {

class CollectTick : public gf::Behaviour {
    GF_COMPONENT(CollectTick)
  public:
    static inline gf::Ref<CollectTick> instance;
    static constexpr double kTickGap = 0.09;  // s: at most about eleven ticks a second
    static constexpr double kRunGap = 0.8;    // s without a ball that ends a run

    int runTicks = 0;  // ticks played in this run: the next one's step up the scale
    double lastTickAt = -1e9, lastBallAt = -1e9;

    void awake() override;
    bool wantsUpdate() const override { return false; }
    // A wave ball scored.
    void Collected();

    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
