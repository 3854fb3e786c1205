// The cost of our physics layer over bare Box2D. One scene, built twice: a 5.6 x 10 field with
// static walls, a kinematic ring of segments turning in the middle, a kinematic paddle swept
// along the bottom, 80, 150 or 200 dynamic balls of radius 0.09 and three static trigger bands
// the balls cross. (a) steps it on a bare b2World; (b) steps it through our objects, transforms,
// sync, write-back and entry dispatch. Each runs 600 steps. The halves run interleaved in a
// random order, five times each by default; one line per ball count gives the median of each
// half, their ratio, and the Box2D bodies and proxies each half held, so that a reader sees both
// simulate the same thing.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/side_by_side.hpp"
#include "platform/physics/physics_system.hpp"

namespace {

constexpr int kSteps = 600;
constexpr int kBallCounts[] = {80, 150, 200};
constexpr float kBallRadius = 0.09f;
constexpr float kHalfWidth = 2.8f, kHalfHeight = 5.0f;
constexpr int kSegments = 24;
constexpr float kRingRadius = 1.5f;
constexpr float kRingY = 1.0f;
constexpr float kRingDegreesPerStep = 1.0f;
constexpr float kPaddleY = -4.2f;
constexpr float kTriggerYs[3] = {-2.6f, -0.8f, 3.3f};
constexpr float kDt = 1.0f / 60.0f;

struct BallStart {
    float x, y, vx, vy;
};

std::vector<BallStart> ballStarts(int balls) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> ux(-kHalfWidth + 0.2f, kHalfWidth - 0.2f);
    std::uniform_real_distribution<float> uy(3.0f, kHalfHeight - 0.2f);
    std::uniform_real_distribution<float> uv(-4.0f, 4.0f);
    std::vector<BallStart> out;
    for (int i = 0; i < balls; ++i) out.push_back({ux(rng), uy(rng), uv(rng), uv(rng)});
    return out;
}

float paddleX(int step) {
    return 2.0f * std::sin(float(step) * kDt * 2.0f);
}

const b2Vec2 kCorners[5] = {{-kHalfWidth, -kHalfHeight},
                            {kHalfWidth, -kHalfHeight},
                            {kHalfWidth, kHalfHeight},
                            {-kHalfWidth, kHalfHeight},
                            {-kHalfWidth, -kHalfHeight}};

// ------------------------------------------------------------------ (a) bare Box2D

void BM_BareBox2D(benchmark::State& state) {
    const auto starts = ballStarts(int(state.range(0)));
    double bodies = 0, proxies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        b2BodyDef groundDef;
        b2Body* ground = world->CreateBody(&groundDef);
        for (int i = 0; i < 4; ++i) {
            b2EdgeShape e;
            e.SetTwoSided(kCorners[i], kCorners[i + 1]);
            b2FixtureDef fd;
            fd.shape = &e;
            fd.restitution = 1;
            ground->CreateFixture(&fd);
        }
        for (float y : kTriggerYs) {
            b2PolygonShape band;
            band.SetAsBox(kHalfWidth, 0.15f, b2Vec2(0, y), 0);
            b2FixtureDef fd;
            fd.shape = &band;
            fd.isSensor = true;
            ground->CreateFixture(&fd);
        }
        b2BodyDef ringDef;
        ringDef.type = b2_kinematicBody;
        ringDef.position.Set(0, kRingY);
        b2Body* ring = world->CreateBody(&ringDef);
        for (int i = 0; i < kSegments; ++i) {
            const float a = float(i) * 2 * b2_pi / kSegments;
            b2PolygonShape seg;
            seg.SetAsBox(0.17f, 0.04f, kRingRadius * b2Vec2(std::cos(a), std::sin(a)),
                         a + b2_pi / 2);
            b2FixtureDef fd;
            fd.shape = &seg;
            fd.restitution = 1;
            ring->CreateFixture(&fd);
        }
        ring->SetAngularVelocity(kRingDegreesPerStep * b2_pi / 180 / kDt);
        b2BodyDef paddleDef;
        paddleDef.type = b2_kinematicBody;
        paddleDef.position.Set(paddleX(0), kPaddleY);
        b2Body* paddle = world->CreateBody(&paddleDef);
        b2PolygonShape paddleShape;
        paddleShape.SetAsBox(0.6f, 0.1f);
        paddle->CreateFixture(&paddleShape, 1);
        for (const BallStart& s : starts) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position.Set(s.x, s.y);
            bd.linearVelocity.Set(s.vx, s.vy);
            b2Body* b = world->CreateBody(&bd);
            b2CircleShape c;
            c.m_radius = kBallRadius;
            b2FixtureDef fd;
            fd.shape = &c;
            fd.density = 1;
            fd.restitution = 0.95f;
            fd.friction = 0;
            b->CreateFixture(&fd);
        }
        state.ResumeTiming();

        for (int i = 0; i < kSteps; ++i) {
            paddle->SetTransform(b2Vec2(paddleX(i), kPaddleY), 0);
            world->Step(kDt, 8, 3);
        }
        benchmark::DoNotOptimize(world->GetContactCount());

        state.PauseTiming();
        bodies = world->GetBodyCount();
        proxies = world->GetProxyCount();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["bodies"] = bodies;
    state.counters["proxies"] = proxies;
}

// ------------------------------------------------------------------ (b) our engine

// A ball's behaviour: it hears every entry, as the game's ball does. It has nothing to do each
// frame and says so, as the game's behaviours without per-frame work do: the bare half has no
// update phase, and the frame's update phase is not the physics being measured.
class EntryCounter final : public gf::Behaviour {
    GF_COMPONENT(EntryCounter)
  public:
    bool wantsUpdate() const override { return false; }
    int triggers = 0, contacts = 0;
    void onTriggerEnter2D(const gf::Contact2D&) override { ++triggers; }
    void onCollisionEnter2D(const gf::Contact2D&) override { ++contacts; }
};

void BM_Engine(benchmark::State& state) {
    using namespace gf;
    const auto starts = ballStarts(int(state.range(0)));
    long entries = 0;
    double bodies = 0, proxies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        for (int i = 0; i < 4; ++i) {
            Obj wall = world->create("wall");
            world
                ->add<EdgeCollider2D>(wall,
                                      std::vector<Vec2>{{kCorners[i].x, kCorners[i].y},
                                                        {kCorners[i + 1].x, kCorners[i + 1].y}})
                .setBounciness(1);
        }
        for (float y : kTriggerYs) {
            Obj band = world->create("band");
            band.setPosition({0, y, 0});
            world->add<BoxCollider2D>(band, Vec2{2 * kHalfWidth, 0.3f}).setTrigger(true);
            world->add<EntryCounter>(band);
        }
        Obj ring = world->create("ring");
        ring.setPosition({0, kRingY, 0});
        auto& ringBody = world->add<Rigidbody2D>(ring, BodyType::Kinematic);
        for (int i = 0; i < kSegments; ++i) {
            const float a = float(i) * 360.0f / kSegments;
            Obj seg = world->create("segment", ring);
            seg.setLocalPosition(
                {kRingRadius * std::cos(a * kDegToRad), kRingRadius * std::sin(a * kDegToRad), 0});
            seg.setLocalEuler({0, 0, a + 90});
            world->add<BoxCollider2D>(seg, Vec2{0.34f, 0.08f}).setBounciness(1);
        }
        Obj paddle = world->create("paddle");
        paddle.setPosition({paddleX(0), kPaddleY, 0});
        world->add<Rigidbody2D>(paddle, BodyType::Kinematic);
        world->add<BoxCollider2D>(paddle, Vec2{1.2f, 0.2f});
        std::vector<EntryCounter*> counters;
        for (const BallStart& s : starts) {
            Obj b = world->create("ball");
            b.setPosition({s.x, s.y, 0});
            auto& rb = world->add<Rigidbody2D>(b);
            rb.setAngularDrag(0);
            rb.setMass(b2_pi * kBallRadius * kBallRadius);  // as density 1 gives the bare balls
            rb.setVelocity({s.vx, s.vy});
            auto& c = world->add<CircleCollider2D>(b, kBallRadius);
            c.setBounciness(0.95f);
            c.setFriction(0);
            counters.push_back(&world->add<EntryCounter>(b));
        }
        state.ResumeTiming();

        for (int i = 0; i < kSteps; ++i) {
            paddle.setPosition({paddleX(i), kPaddleY, 0});
            ringBody.moveRotation(kRingDegreesPerStep * float(i + 1));
            world->step();
        }

        state.PauseTiming();
        for (auto* c : counters) entries += c->triggers + c->contacts;
        if (const b2Body* b = gf::physics(*world).box2dBody(ringBody)) {
            bodies = b->GetWorld()->GetBodyCount();
            proxies = b->GetWorld()->GetProxyCount();
        }
        world.reset();
        state.ResumeTiming();
    }
    state.counters["entries/run"] =
        benchmark::Counter(double(entries) / double(state.iterations()));
    state.counters["bodies"] = bodies;
    state.counters["proxies"] = proxies;
}

void ballCounts(benchmark::internal::Benchmark* b) {
    for (int n : kBallCounts) b->Arg(n);
}
BENCHMARK(BM_BareBox2D)->Apply(ballCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Engine)->Apply(ballCounts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    gf::bench::SideBySideReporter reporter;
    // Half a second a run unless the command line says otherwise (a count of instructions wants one
    // step run: --benchmark_min_time=0.000001).
    if (!gf::bench::runInterleaved(argc, argv, &reporter, {"--benchmark_min_time=0.5"})) return 1;
    std::printf("\n600 steps, median of each half (goal: engine <= 1.15 x bare Box2D)\n");
    for (int balls : kBallCounts) {
        const std::string arg = std::to_string(balls);
        const gf::bench::CaseRuns* a = reporter.find("BM_BareBox2D", arg);
        const gf::bench::CaseRuns* b = reporter.find("BM_Engine", arg);
        if (!a || !b) continue;
        const double ma = gf::bench::median(a->ms), mb = gf::bench::median(b->ms);
        std::printf(
            "%3d balls: bare Box2D %7.2f ms (%zu runs, %.0f bodies, %.0f proxies), engine %7.2f "
            "ms (%zu runs, %.0f bodies, %.0f proxies), ratio %.3f\n",
            balls, ma, a->ms.size(), a->counter("bodies"), a->counter("proxies"), mb, b->ms.size(),
            b->counter("bodies"), b->counter("proxies"), ma > 0 ? mb / ma : 0.0);
    }
    return 0;
}
