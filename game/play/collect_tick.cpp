/*
 * Collected() keeps the time of the last ball apart from that of the last tick, so balls too close
 * together to sound still keep a run going.
 */
#include "game/play/collect_tick.hpp"

#include "game/flow/audiomanager.hpp"
#include "game/flow/behaviour_refs.hpp"
#include "platform/audio/synth.hpp"

namespace glassfall {

void CollectTick::awake() {
    instance = ref<CollectTick>();
}

void CollectTick::Collected() {
    const double now = world().time();
    if (now - lastBallAt > kRunGap) runTicks = 0;
    lastBallAt = now;
    // Balls at 0, 0.05 and 0.10 s give ticks at 0 and 0.10 s, with steps 0 and 1.
    if (now - lastTickAt < kTickGap) return;
    lastTickAt = now;
    if (auto* audio = live(Audiomanager::instance, world(), "glass tick"))
        audio->SortsoundPlay(gf::audio::tickClip(runTicks));
    ++runTicks;
}

void CollectTick::visitFields(gf::FieldVisitor& v) {
    v.field("runTicks", runTicks);
}

void CollectTick::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void CollectTick::resetStatics() {
    instance = {};
}

}  // namespace glassfall
