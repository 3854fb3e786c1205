// The physics of the real field, on bare Box2D and through our engine. The scene "main" is played
// for 20 s (a game started, the ball thrown, the wave released, the circuit running); then every
// enabled collider and body is copied twice: (a) into a bare b2World, (b) into our objects
// (bodies, colliders with the same shapes, categories and materials, a listener on each body that
// hears every entry), once with every body a root and once with the bodies that sit under an
// object in the game (the wave balls under their parent) under it. Both halves hand Box2D the
// same things in the same order (types, freezes, masses, drags, velocities, fixtures, the ring's
// turn), so Box2D's own step costs the same in both and the difference is our layer's. Both step
// 600 times with the ring turning a degree a step. The halves run interleaved in a random order,
// five times each by default; a line for each engine case gives the median of each half, their
// ratio, and the bodies and proxies each held. Goal: engine at most 1.15 x bare.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/side_by_side.hpp"
#include "game/flow/game_manager.hpp"
#include "game/scene/install_game.hpp"
#include "platform/headless/headless_runtime.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/physics/physics_system.hpp"
#include "platform/physics/rigidbody2d.hpp"

namespace {

constexpr int kSteps = 600;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kRingDegreesPerStep = 1.0f;

struct FixtureSnap {
    gf::ShapeDesc::Kind kind;
    std::vector<b2Vec2> points;  // body-local, world scale
    b2Vec2 centre;
    float radius = 0;
    bool sensor = false;
    uint16_t category = 1, mask = 0xFFFF;
    float restitution = 0, friction = 0, threshold = 1;
};

struct BodySnap {
    gf::BodyType type = gf::BodyType::Static;
    gf::Constraints constraints = gf::Constraints::None;
    b2Vec2 pos{0, 0};
    float degrees = 0;
    b2Vec2 velocity{0, 0};
    float degreesPerSecond = 0;
    float mass = 1, linearDrag = 0, angularDrag = 0, gravityScale = 1;
    bool ring = false;
    bool ground = false;
    std::vector<FixtureSnap> fixtures;
    // The object it sits under in the game (-1: a root), with its pose there.
    int parent = -1;
    b2Vec2 localPos{0, 0};
    float localDegrees = 0;
};

// An object that holds bodies (the waiting wave balls' parent), as a root at its world pose.
struct ParentSnap {
    b2Vec2 pos{0, 0};
    float degrees = 0;
};

struct FieldSnap {
    std::vector<BodySnap> bodies;
    std::vector<ParentSnap> parents;
};

// The field after 20 s of play, as bodies and fixtures, and the objects bodies sit under.
FieldSnap snapshot() {
    gf::HeadlessRuntime rt(7);
    gf::World& w = rt.world();
    glassfall::installGame(w, {});
    w.loadSceneNow("main");
    rt.frames(3);
    if (auto* gm = glassfall::Game_manager::instance.get()) gm->Start_game();
    rt.frames(20);
    if (auto* gm = glassfall::Game_manager::instance.get()) gm->ballthrowing();
    for (int i = 0; i < 20 * 60; ++i) {
        rt.frame();
        if (auto* b = glassfall::Game_manager::instance
                          ? glassfall::Game_manager::instance->ball.find<gf::Rigidbody2D>()
                          : nullptr)
            if (b->position().y < -3.5f) b->setVelocity({0.3f, 4});
    }
    FieldSnap field;
    std::vector<BodySnap>& out = field.bodies;
    out.resize(1);
    out[0].ground = true;
    std::map<const gf::Rigidbody2D*, size_t> index;
    std::map<const gf::GameObject*, int> parentIndex;
    for (gf::Obj o : w.objects()) {
        gf::GameObject* g = o.get();
        if (!g || !g->activeInHierarchy()) continue;
        for (auto& comp : g->components()) {
            auto* c = dynamic_cast<gf::Collider2D*>(comp.get());
            if (!c || !c->enabled()) continue;
            gf::ShapeDesc d;
            std::string why;
            if (!c->describe(d, why)) continue;
            const gf::Rigidbody2D* rb = c->attachedRigidbody();
            size_t bi = 0;
            if (rb) {
                auto it = index.find(rb);
                if (it == index.end()) {
                    BodySnap b;
                    gf::GameObject* bg = rb->object().get();
                    b.type = rb->bodyType();
                    b.constraints = rb->constraints();
                    b.pos = {bg->worldPosition().x, bg->worldPosition().y};
                    b.degrees = bg->worldRotation();
                    b.velocity = {rb->velocity().x, rb->velocity().y};
                    b.degreesPerSecond = rb->angularVelocity();
                    b.mass = rb->mass();
                    b.linearDrag = rb->linearDrag();
                    b.angularDrag = rb->angularDrag();
                    b.gravityScale = rb->gravityScale();
                    b.ring = bg->name == "rotation_circle";
                    // Under an object without a body and with no scale (the waiting balls'
                    // parent): kept, so the engine half moves it as a child.
                    const gf::GameObject* p = bg->parent().get();
                    if (p && !p->get<gf::Rigidbody2D>() && p->chainScale() == gf::Vec3{1, 1, 1} &&
                        bg->localScale() == gf::Vec3{1, 1, 1}) {
                        auto pi = parentIndex.find(p);
                        if (pi == parentIndex.end()) {
                            field.parents.push_back(
                                {{p->worldPosition().x, p->worldPosition().y}, p->worldRotation()});
                            pi = parentIndex.emplace(p, int(field.parents.size()) - 1).first;
                        }
                        b.parent = pi->second;
                        b.localPos = {bg->localPosition().x, bg->localPosition().y};
                        b.localDegrees = bg->localEuler().z;
                    }
                    out.push_back(b);
                    it = index.emplace(rb, out.size() - 1).first;
                }
                bi = it->second;
            }
            BodySnap& body = out[bi];
            const float a = -body.degrees * gf::kDegToRad;
            auto toBody = [&](gf::Vec2 world) {
                const float dx = world.x - body.pos.x, dy = world.y - body.pos.y;
                return b2Vec2(std::cos(a) * dx - std::sin(a) * dy,
                              std::sin(a) * dx + std::cos(a) * dy);
            };
            const gf::Affine m = g->localToWorld();
            FixtureSnap f;
            f.kind = d.kind;
            f.sensor = c->isTrigger();
            f.category = c->category;
            f.mask = c->mask;
            f.restitution = std::max(0.0f, c->bounciness());
            f.friction = std::max(0.0f, c->friction());
            f.threshold = c->bounceThreshold;
            if (d.kind == gf::ShapeDesc::Kind::Circle) {
                f.centre = toBody(m.apply({d.center.x, d.center.y, 0}).xy());
                const gf::Vec2 s = g->lossyScale();
                f.radius = d.radius * std::max(std::fabs(s.x), std::fabs(s.y));
                if (f.radius < 0.005f) continue;
            } else {
                for (gf::Vec2 p : d.points) f.points.push_back(toBody(m.apply({p.x, p.y, 0}).xy()));
            }
            body.fixtures.push_back(f);
        }
    }
    // A parented body's world pose as our transforms make it from the two poses, so that both
    // halves start it at the very same numbers.
    for (BodySnap& b : out) {
        if (b.parent < 0) continue;
        gf::World scratch;
        const ParentSnap& ps = field.parents[size_t(b.parent)];
        gf::Obj po = scratch.create("parent");
        po.setPosition({ps.pos.x, ps.pos.y, 0});
        po.setLocalEuler({0, 0, ps.degrees});
        gf::Obj o = scratch.create("body", po);
        o.setLocalPosition({b.localPos.x, b.localPos.y, 0});
        o.setLocalEuler({0, 0, b.localDegrees});
        b.pos = {o.get()->worldPosition().x, o.get()->worldPosition().y};
        b.degrees = o.get()->worldRotation();
    }
    return field;
}

const FieldSnap& field() {
    static const FieldSnap snap = snapshot();
    return snap;
}

b2BodyType toB2(gf::BodyType t) {
    return t == gf::BodyType::Dynamic     ? b2_dynamicBody
           : t == gf::BodyType::Kinematic ? b2_kinematicBody
                                          : b2_staticBody;
}

// ------------------------------------------------------------------ (a) bare Box2D

// A body as the engine hands it to Box2D: a dynamic body frozen on every axis is kinematic and
// still, a frozen rotation is Box2D's fixed rotation, drags are dampings.
b2BodyType effectiveType(const BodySnap& s) {
    if (s.ground) return b2_staticBody;
    if (s.type == gf::BodyType::Dynamic && gf::has(s.constraints, gf::Constraints::FreezeAll))
        return b2_kinematicBody;
    return toB2(s.type);
}

b2Body* makeBody(b2World& world, const BodySnap& s) {
    b2BodyDef def;
    def.type = effectiveType(s);
    def.position = s.pos;
    def.angle = s.degrees * gf::kDegToRad;
    b2Body* b = world.CreateBody(&def);
    if (s.ground) return b;
    if (s.constraints != gf::Constraints::None)
        b->SetFixedRotation(gf::has(s.constraints, gf::Constraints::FreezeRotation));
    b->SetGravityScale(s.gravityScale);
    b->SetLinearDamping(s.linearDrag);
    b->SetAngularDamping(s.angularDrag);
    const bool frozenAll = s.type == gf::BodyType::Dynamic && def.type == b2_kinematicBody;
    if (def.type != b2_staticBody && !frozenAll) {
        b2Vec2 v = s.velocity;
        if (gf::has(s.constraints, gf::Constraints::FreezePositionX)) v.x = 0;
        if (gf::has(s.constraints, gf::Constraints::FreezePositionY)) v.y = 0;
        b->SetLinearVelocity(v);
        b->SetAngularVelocity(s.degreesPerSecond * gf::kDegToRad);
    }
    return b;
}

void addFixtures(b2Body* b, const BodySnap& s) {
    for (const FixtureSnap& f : s.fixtures) {
        b2FixtureDef fd;
        fd.density = 1;
        fd.isSensor = f.sensor;
        fd.restitution = f.restitution;
        fd.restitutionThreshold = f.threshold;
        fd.friction = f.friction;
        fd.filter.categoryBits = f.category;
        fd.filter.maskBits = f.mask;
        if (f.kind == gf::ShapeDesc::Kind::Circle) {
            b2CircleShape c;
            c.m_p = f.centre;
            c.m_radius = f.radius;
            fd.shape = &c;
            b->CreateFixture(&fd);
        } else if (f.kind == gf::ShapeDesc::Kind::Polygon) {
            b2PolygonShape p;
            p.Set(f.points.data(), int(std::min<size_t>(f.points.size(), 8)));
            fd.shape = &p;
            b->CreateFixture(&fd);
        } else {
            for (size_t i = 0; i + 1 < f.points.size(); ++i) {
                if (b2Distance(f.points[i], f.points[i + 1]) < b2_linearSlop) continue;
                b2EdgeShape e;
                e.SetTwoSided(f.points[i], f.points[i + 1]);
                fd.shape = &e;
                b->CreateFixture(&fd);
            }
        }
    }
}

// The body's mass as the scene gives it, its centre and spread from the fixtures' areas.
void setMass(b2Body* b, const BodySnap& s) {
    if (b->GetType() != b2_dynamicBody) return;
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    if (md.mass > 0) {
        md.I *= s.mass / md.mass;
    } else {
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = s.mass;
    b->SetMassData(&md);
}

// Frozen position axes are held by a joint to the ground.
void holdAxes(b2World& world, b2Body* ground, b2Body* b, const BodySnap& s) {
    if (b->GetType() != b2_dynamicBody) return;
    const bool fx = gf::has(s.constraints, gf::Constraints::FreezePositionX);
    const bool fy = gf::has(s.constraints, gf::Constraints::FreezePositionY);
    if (fx && fy) {
        b2RevoluteJointDef d;
        d.Initialize(ground, b, b->GetPosition());
        d.collideConnected = true;
        world.CreateJoint(&d);
    } else if (fx || fy) {
        b2WheelJointDef d;
        d.Initialize(ground, b, b->GetPosition(), fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
        d.collideConnected = true;
        world.CreateJoint(&d);
    }
}

void BM_BareRealField(benchmark::State& state) {
    const auto& snap = field().bodies;
    double bodies = 0, proxies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // In the engine's order: every body, then every fixture, then joints and masses.
        auto world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        std::vector<b2Body*> made;
        for (const BodySnap& s : snap) made.push_back(makeBody(*world, s));
        for (size_t i = 0; i < snap.size(); ++i) addFixtures(made[i], snap[i]);
        for (size_t i = 1; i < snap.size(); ++i) {
            holdAxes(*world, made[0], made[i], snap[i]);
            setMass(made[i], snap[i]);
        }
        b2Body* ring = nullptr;
        float ringStart = 0;
        for (size_t i = 0; i < snap.size(); ++i)
            if (snap[i].ring && made[i]->GetType() == b2_kinematicBody)
                ring = made[i], ringStart = snap[i].degrees;
        state.ResumeTiming();
        float ringAngle = ringStart;  // degrees
        for (int i = 0; i < kSteps; ++i) {
            if (!ring) {
                world->Step(kDt, 8, 3);
                continue;
            }
            // The ring reaches its next angle within the step (so it pushes what it sweeps) and
            // lands on it exactly, keeping its own turning speed between steps.
            const float target = ringStart + kRingDegreesPerStep * float(i + 1);
            const float omega = ring->GetAngularVelocity();
            ring->SetAngularVelocity((target - ringAngle) * gf::kDegToRad / kDt);
            world->Step(kDt, 8, 3);
            const float reached = ring->GetAngle() / gf::kDegToRad;
            if (std::fabs(reached - target) > 1e-4f * (1.0f + std::fabs(reached)))
                ring->SetTransform(ring->GetPosition(), target * gf::kDegToRad);
            ring->SetAngularVelocity(omega);
            ringAngle = target;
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

// A listener on every body that hears every entry. A plain component, not a behaviour: it has
// nothing to do each frame, and the frame's update phase is not the physics being measured.
class EntryCounter final : public gf::Component {
    GF_COMPONENT(EntryCounter)
  public:
    int entries = 0;
    void onTriggerEnter2D(const gf::Contact2D&) override { ++entries; }
    void onCollisionEnter2D(const gf::Contact2D&) override { ++entries; }
};

// state.range(0): 0 makes every body a root at its world pose, 1 keeps the bodies that sit under
// an object in the game under it (the waiting wave balls under their parent).
void BM_EngineRealField(benchmark::State& state) {
    using namespace gf;
    const auto& snap = field().bodies;
    const bool parented = state.range(0) != 0;
    double bodies = 0, proxies = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        Rigidbody2D* ring = nullptr;
        float ringStart = 0;
        Rigidbody2D* any = nullptr;
        std::vector<Obj> parents;
        if (parented)
            for (const ParentSnap& p : field().parents) {
                Obj po = world->create("parent");
                po.setPosition({p.pos.x, p.pos.y, 0});
                po.setLocalEuler({0, 0, p.degrees});
                parents.push_back(po);
            }
        for (const BodySnap& s : snap) {
            Obj o;
            if (parented && s.parent >= 0) {
                o = world->create("body", parents[size_t(s.parent)]);
                o.setLocalPosition({s.localPos.x, s.localPos.y, 0});
                o.setLocalEuler({0, 0, s.localDegrees});
            } else {
                o = world->create(s.ring ? "ring" : "body");
                o.setPosition({s.pos.x, s.pos.y, 0});
                o.setLocalEuler({0, 0, s.degrees});
            }
            if (!s.ground) {
                auto& rb = world->add<Rigidbody2D>(o, s.type);
                rb.setConstraints(s.constraints);
                rb.setMass(s.mass);
                rb.setLinearDrag(s.linearDrag);
                rb.setAngularDrag(s.angularDrag);
                rb.setGravityScale(s.gravityScale);
                rb.setVelocity({s.velocity.x, s.velocity.y});
                rb.setAngularVelocity(s.degreesPerSecond);
                if (s.ring) ring = &rb, ringStart = s.degrees;
                any = &rb;
            }
            for (const FixtureSnap& f : s.fixtures) {
                Collider2D* c = nullptr;
                if (f.kind == ShapeDesc::Kind::Circle) {
                    auto& cc = world->add<CircleCollider2D>(o, f.radius);
                    cc.setOffset({f.centre.x, f.centre.y});
                    c = &cc;
                } else {
                    std::vector<Vec2> pts;
                    for (b2Vec2 p : f.points) pts.push_back({p.x, p.y});
                    if (f.kind == ShapeDesc::Kind::Polygon)
                        c = &world->add<PolygonCollider2D>(o, pts);
                    else
                        c = &world->add<EdgeCollider2D>(o, pts);
                }
                c->setTrigger(f.sensor);
                c->category = f.category;
                c->mask = f.mask;
                c->setBounciness(f.restitution);
                c->setFriction(f.friction);
                c->bounceThreshold = f.threshold;
            }
            world->add<EntryCounter>(o);
        }
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) {
            if (ring) ring->moveRotation(ringStart + kRingDegreesPerStep * float(i + 1));
            world->step();
        }
        state.PauseTiming();
        if (any)
            if (const b2Body* b = gf::physics(*world).box2dBody(*any)) {
                bodies = b->GetWorld()->GetBodyCount();
                proxies = b->GetWorld()->GetProxyCount();
            }
        world.reset();
        state.ResumeTiming();
    }
    state.counters["bodies"] = bodies;
    state.counters["proxies"] = proxies;
}

BENCHMARK(BM_BareRealField)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineRealField)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    gf::bench::SideBySideReporter reporter;
    // Half a second a run unless the command line says otherwise (a count of instructions wants one
    // step run: --benchmark_min_time=0.000001).
    if (!gf::bench::runInterleaved(argc, argv, &reporter, {"--benchmark_min_time=0.5"})) return 1;
    const gf::bench::CaseRuns* a = reporter.find("BM_BareRealField");
    if (!a) return 0;
    size_t underParents = 0;
    for (const BodySnap& s : field().bodies) underParents += s.parent >= 0;
    std::printf(
        "\nthe real field, 600 steps, median of each half (goal: engine <= 1.15 x bare "
        "Box2D)\n");
    for (int parented = 0; parented < 2; ++parented) {
        const gf::bench::CaseRuns* b =
            reporter.find("BM_EngineRealField", std::to_string(parented));
        if (!b) continue;
        const double ma = gf::bench::median(a->ms), mb = gf::bench::median(b->ms);
        const std::string how = parented ? std::to_string(underParents) + " bodies under parents"
                                         : std::string("every body a root");
        std::printf(
            "%s: bare Box2D %7.2f ms (%zu runs, %.0f bodies, %.0f proxies), engine %7.2f ms "
            "(%zu runs, %.0f bodies, %.0f proxies), ratio %.3f\n",
            how.c_str(), ma, a->ms.size(), a->counter("bodies"), a->counter("proxies"), mb,
            b->ms.size(), b->counter("bodies"), b->counter("proxies"), ma > 0 ? mb / ma : 0.0);
    }
    return 0;
}
