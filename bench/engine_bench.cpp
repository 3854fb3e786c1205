// One engine frame with 500 objects carrying a behaviour, 100 running tweens and 50 pending
// timed calls: the cost of the core's bookkeeping, with no physics and no drawing.
// And a frame of a full field: 300 balls of four components each beside a 40-control interface,
// with the component lookups that a drawn frame makes (the drawing's collection of sprites,
// trails, texts and particles, the camera and canvas lookups of input and drawing, a body and a
// shape looked up per ball, and the behaviours' handles to their neighbours).
#include <benchmark/benchmark.h>

#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/render/trail_renderer.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"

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

// A collider-like family: lookups by the base class, as the physics does with its colliders.
class Shape : public gf::Component {
  public:
    float radius = 0.1f;
};
class RoundShape final : public Shape {
    GF_COMPONENT(RoundShape)
};

// A ball's own behaviour: moves, and reaches its sprite through a handle every frame.
class Roller : public gf::Behaviour {
    GF_COMPONENT(Roller)
  public:
    gf::Ref<gf::SpriteRenderer> look;
    float spin = 0;
    void update() override {
        if (gf::SpriteRenderer* s = look.get()) spin += s->size.x * world().deltaTime();
    }
};

constexpr int kBalls = 300;
constexpr int kControls = 40;

void buildField(gf::World& w) {
    gf::Obj cam = w.create("Main Camera");
    w.add<gf::Camera>(cam);
    gf::Obj canvas = w.create("Canvas");
    w.add<gf::Canvas>(canvas);
    for (int i = 0; i < kControls; ++i) {
        gf::Obj c = w.create("Control" + std::to_string(i), canvas);
        w.add<gf::RectTransform>(c);
        w.add<gf::Image>(c);
        w.add<gf::Button>(c).bind(c, i % 2 ? "Start_game" : "restart_game");
    }
    gf::Obj field = w.create("Field");
    for (int i = 0; i < kBalls; ++i) {
        gf::Obj b = w.create("ball" + std::to_string(i), field);
        b.setLocalPosition({float(i % 20) * 0.2f, float(i / 20) * 0.2f, 0});
        auto& sprite = w.add<gf::SpriteRenderer>(b);
        w.add<RoundShape>(b);
        w.add<gf::TrailRenderer>(b);
        w.add<Roller>(b).look = sprite.ref<gf::SpriteRenderer>();
    }
}

// What one drawn frame asks of the component lookup, besides the behaviours' own handles.
[[gnu::noinline]] size_t frameLookups(gf::World& w) {
    size_t seen = 0;
    for (int i = 0; i < 3; ++i) seen += w.all<gf::Camera>().size();  // bot, input, drawing
    for (int i = 0; i < 2; ++i) seen += w.all<gf::Canvas>().size();  // input, drawing
    for (gf::SpriteRenderer* s : w.all<gf::SpriteRenderer>()) {
        gf::GameObject* g = s->object().get();
        if (g->get<Shape>()) ++seen;   // by the base class
        if (g->get<Roller>()) ++seen;  // by the class itself
    }
    seen += w.all<gf::TrailRenderer>().size();
    seen += w.all<gf::WorldText>().size();
    seen += w.all<gf::ParticleSystem>().size();
    return seen;
}

void BM_FieldFrame(benchmark::State& state) {
    gf::World w;
    w.registerScene("field", buildField);
    w.loadSceneNow("field");
    w.step();
    size_t seen = 0;
    for (auto _ : state) {
        w.step();
        seen = frameLookups(w);
        benchmark::DoNotOptimize(seen);
    }
    state.counters["objects"] = double(w.objectCount());
    state.counters["found"] = double(seen);
}
BENCHMARK(BM_FieldFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
