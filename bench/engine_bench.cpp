// One engine frame with 500 objects carrying a behaviour, 100 running tweens and 50 pending
// timed calls: the cost of the core's bookkeeping, with no physics and no drawing.
#include <benchmark/benchmark.h>

#include "platform/core/world.hpp"
#include "platform/tween/tween.hpp"

namespace {

class Spinner : public gf::Behaviour {
    GF_COMPONENT(Spinner)
  public:
    float turned = 0;
    int ticks = 0;
    void update() override { turned += 90.0f * world().deltaTime(); }
    void tick() { ++ticks; }
    const gf::MethodTable& methods() const override {
        static const gf::MethodTable t{{"tick", &Spinner::tick}};
        return t;
    }
};

// GCC 12 at -O2 and above reports a bogus -Wrestrict inside std::string's operator+ here (GCC bug
// 105329); only that warning is silenced, only here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
void buildScene(gf::World& w) {
    gf::Obj root = w.create("Root");
    for (int i = 0; i < 500; ++i) {
        gf::Obj o = w.create("O" + std::to_string(i), i % 5 ? root : gf::Obj());
        o.setLocalPosition({float(i % 20), float(i / 20), 0});
        w.add<Spinner>(o);
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Keeps 100 tweens running and 50 timed calls pending, as a busy game does.
void topUp(gf::World& w, std::vector<gf::Obj>& objs) {
    auto& t = gf::tweens(w);
    while (t.running() < 100) {
        gf::Obj o = objs[size_t(w.random().range(0, int(objs.size())))];
        t.moveTo(o, {w.random().range(-5.0f, 5.0f), w.random().range(-5.0f, 5.0f), 0}, 0.5f);
    }
    size_t i = 0;
    while (w.pendingTimedCalls() < 50) {
        gf::Obj o = objs[i++ % objs.size()];
        o.find<Spinner>()->invoke("tick", w.random().range(0.1f, 2.0f));
    }
}

void BM_EngineFrame(benchmark::State& state) {
    gf::World w;
    w.registerScene("bench", buildScene);
    w.loadSceneNow("bench");
    std::vector<gf::Obj> objs;
    for (gf::Obj o : w.objects())
        if (o.find<Spinner>()) objs.push_back(o);
    w.step();
    for (auto _ : state) {
        state.PauseTiming();
        topUp(w, objs);
        state.ResumeTiming();
        w.step();
    }
    state.counters["objects"] = double(w.objectCount());
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
