// The physics layer against a small hand-built world: which pairs get which entries, how bodies
// follow their transforms, and what callbacks may do safely.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <utility>

#include <box2d/box2d.h>

#include "platform/headless/world_paths.hpp"
#include "platform/physics/physics_system.hpp"

namespace gf {
namespace {

// Writes down every entry its object receives.
class Recorder final : public Behaviour {
    GF_COMPONENT(Recorder)
  public:
    std::vector<Contact2D> triggers, contacts;
    std::function<void(Recorder&, const Contact2D&)> onHit;  // runs on a contact entry
    void onTriggerEnter2D(const Contact2D& c) override { triggers.push_back(c); }
    void onCollisionEnter2D(const Contact2D& c) override {
        contacts.push_back(c);
        if (onHit) onHit(*this, c);
    }
};

enum class Kind { Dynamic, Kinematic, Static, None };  // None: no body, the scene's static one

class PhysicsTest : public ::testing::Test {
  public:
    void SetUp() override { world.log().setCapturing(true); }

    // An object with an optional body and a collider; a child collider sits on a child object.
    Obj make(const char* name, Kind kind, Vec2 at, bool trigger, bool childCollider = false,
             bool box = false) {
        Obj o = world.create(name);
        o.setPosition({at.x, at.y, 0});
        if (kind != Kind::None) {
            auto& rb = world.add<Rigidbody2D>(o, kind == Kind::Dynamic     ? BodyType::Dynamic
                                                 : kind == Kind::Kinematic ? BodyType::Kinematic
                                                                           : BodyType::Static);
            rb.setGravityScale(0);
        }
        world.add<Recorder>(o);
        Obj holder = o;
        if (childCollider) {
            holder = world.create(std::string(name) + "-shape", o);
            world.add<Recorder>(holder);
        }
        Collider2D* c = box ? static_cast<Collider2D*>(&world.add<BoxCollider2D>(holder))
                            : static_cast<Collider2D*>(&world.add<CircleCollider2D>(holder, 0.3f));
        c->setTrigger(trigger);
        c->setBounciness(1);
        return o;
    }
    Obj floor(float y = 0) {
        Obj f = world.create("floor");
        f.setPosition({0, y, 0});
        world.add<BoxCollider2D>(f, Vec2{10, 0.5f});
        world.add<Recorder>(f);
        return f;
    }
    Obj ball(Vec2 at, float radius = 0.25f, float bounciness = 0.8f) {
        Obj b = world.create("ball");
        b.setPosition({at.x, at.y, 0});
        world.add<Rigidbody2D>(b);
        world.add<CircleCollider2D>(b, radius).setBounciness(bounciness);
        world.add<Recorder>(b);
        return b;
    }
    static Recorder& rec(Obj o) { return *o.get<Recorder>(); }
    static Rigidbody2D& body(Obj o) { return *o.get<Rigidbody2D>(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world.step();
    }
    size_t errors() {
        size_t n = 0;
        for (auto& l : world.log().lines()) n += l.level == Log::Level::Error;
        return n;
    }

    World world;
};

// ------------------------------------------------------------------ the contact matrix

enum class Expect { None, Trigger, Contact };

struct MatrixCase {
    const char* name;
    Kind a;  // moves towards b: by velocity, or by its transform when it is static
    bool aTrigger;
    Kind b;  // stands still
    bool bTrigger;
    bool bOnChild;  // b's collider sits on a child of b's body object
    Expect expect;
};

class ContactMatrix : public PhysicsTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(ContactMatrix, GivesEachPairItsEntryOnEveryObject) {
    const MatrixCase& m = GetParam();
    physics(world).setGravity({0, 0});
    Obj a = make("a", m.a, {-2, 0}, m.aTrigger);
    Obj b = make("b", m.b, {0, 0}, m.bTrigger, m.bOnChild, /*box*/ true);
    if (m.a != Kind::Static && m.a != Kind::None) body(a).setVelocity({3, 0});
    for (int i = 0; i < 60; ++i) {
        if (m.a == Kind::Static || m.a == Kind::None) a.setPosition({-2 + 0.05f * float(i), 0, 0});
        world.step();
    }
    Obj bShape = m.bOnChild ? b.child(0) : b;
    std::vector<Obj> everyone{a, bShape};
    if (m.bOnChild) everyone.push_back(b);  // the body's object hears about its child's collider
    const size_t want = 1;
    for (Obj o : everyone) {
        SCOPED_TRACE(o.name());
        EXPECT_EQ(rec(o).triggers.size(), m.expect == Expect::Trigger ? want : 0);
        EXPECT_EQ(rec(o).contacts.size(), m.expect == Expect::Contact ? want : 0);
    }
    auto& got = m.expect == Expect::Trigger ? rec(a).triggers : rec(a).contacts;
    if (m.expect != Expect::None && got.size() == 1) {
        EXPECT_EQ(got[0].other, bShape);
        EXPECT_EQ(got[0].otherBody, m.b == Kind::None ? bShape : b);
        EXPECT_EQ(got[0].otherCollider, bShape.get<Collider2D>()->serial());
        EXPECT_EQ(got[0].ownCollider, a.get<Collider2D>()->serial());
        EXPECT_GT(got[0].normal.x, 0.5f);  // from a towards b
        auto& back = m.expect == Expect::Trigger ? rec(b).triggers : rec(b).contacts;
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].other, a);
        EXPECT_LT(back[0].normal.x, -0.5f);
    }
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, ContactMatrix,
    ::testing::Values(MatrixCase{"DynamicDynamic", Kind::Dynamic, false, Kind::Dynamic, false,
                                 false, Expect::Contact},
                      MatrixCase{"DynamicKinematic", Kind::Dynamic, false, Kind::Kinematic, false,
                                 false, Expect::Contact},
                      MatrixCase{"DynamicStatic", Kind::Dynamic, false, Kind::Static, false, false,
                                 Expect::Contact},
                      MatrixCase{"DynamicSceneStatic", Kind::Dynamic, false, Kind::None, false,
                                 false, Expect::Contact},
                      MatrixCase{"KinematicPushesDynamic", Kind::Kinematic, false, Kind::Dynamic,
                                 false, false, Expect::Contact},
                      MatrixCase{"DynamicIntoChildCollider", Kind::Dynamic, false, Kind::Kinematic,
                                 false, true, Expect::Contact},
                      MatrixCase{"DynamicTriggerThroughDynamic", Kind::Dynamic, true, Kind::Dynamic,
                                 false, false, Expect::Trigger},
                      MatrixCase{"DynamicThroughStaticTrigger", Kind::Dynamic, false, Kind::None,
                                 true, false, Expect::Trigger},
                      MatrixCase{"DynamicThroughChildTrigger", Kind::Dynamic, false, Kind::Static,
                                 true, true, Expect::Trigger},
                      MatrixCase{"KinematicThroughStaticTrigger", Kind::Kinematic, false,
                                 Kind::Static, true, false, Expect::Trigger},
                      MatrixCase{"KinematicThroughSceneTrigger", Kind::Kinematic, false, Kind::None,
                                 true, false, Expect::Trigger},
                      MatrixCase{"KinematicTriggerThroughStatic", Kind::Kinematic, true,
                                 Kind::Static, false, false, Expect::Trigger},
                      MatrixCase{"KinematicTriggerThroughKinematic", Kind::Kinematic, true,
                                 Kind::Kinematic, false, false, Expect::Trigger},
                      MatrixCase{"KinematicThroughKinematicTrigger", Kind::Kinematic, false,
                                 Kind::Kinematic, true, false, Expect::Trigger},
                      MatrixCase{"KinematicThroughChildTrigger", Kind::Kinematic, false,
                                 Kind::Static, true, true, Expect::Trigger},
                      MatrixCase{"KinematicKinematicSolid", Kind::Kinematic, false, Kind::Kinematic,
                                 false, false, Expect::None},
                      MatrixCase{"KinematicStaticSolid", Kind::Kinematic, false, Kind::Static,
                                 false, false, Expect::None},
                      MatrixCase{"StaticThroughStaticTrigger", Kind::Static, false, Kind::None,
                                 true, false, Expect::None},
                      // A kinematic collider standing still keeps what it found until something
                      // it pairs with moves onto it.
                      MatrixCase{"StaticTriggerOntoStillKinematic", Kind::Static, true,
                                 Kind::Kinematic, false, false, Expect::Trigger},
                      MatrixCase{"SceneTriggerOntoStillKinematic", Kind::None, true,
                                 Kind::Kinematic, false, false, Expect::Trigger},
                      MatrixCase{"StaticOntoStillKinematicTrigger", Kind::Static, false,
                                 Kind::Kinematic, true, false, Expect::Trigger}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ overlap lists kept up to date

// Our overlap test keeps its lists of kinematic colliders and still triggers between steps and
// changes them only for the collider that changed. Each case sets a still scene up, lets it
// settle, makes one change, and counts the trigger entries the probe then gets: a pair that
// starts to overlap through the change enters once, pairs that go on overlapping never again.
struct RelistCase {
    const char* name;
    std::function<Obj(PhysicsTest&)> setUp;  // answers the probe
    std::function<void(PhysicsTest&, Obj probe)> change;
    size_t entries;  // the probe's trigger entries after the change
};

class OverlapLists : public PhysicsTest, public ::testing::WithParamInterface<RelistCase> {};

TEST_P(OverlapLists, FollowTheColliderThatChanged) {
    const RelistCase& c = GetParam();
    physics(world).setGravity({0, 0});
    Obj probe = c.setUp(*this);
    steps(3);
    rec(probe).triggers.clear();
    c.change(*this, probe);
    steps(3);
    EXPECT_EQ(rec(probe).triggers.size(), c.entries);
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OverlapLists,
    ::testing::Values(
        RelistCase{"ATriggerMadeOverAStillKinematicBall",
                   [](PhysicsTest& t) {
                       return t.make("ball", Kind::Kinematic, {0, 0}, false);
                   },
                   [](PhysicsTest& t, Obj) {
                       t.make("zone", Kind::Static, {0.1f, 0}, true);
                   },
                   1},
        RelistCase{"ASecondTriggerBesideTheOneItSitsIn",
                   [](PhysicsTest& t) {
                       t.make("zone", Kind::None, {0, 0}, true);
                       return t.make("ball", Kind::Kinematic, {0, 0}, false);
                   },
                   [](PhysicsTest& t, Obj) {
                       t.make("zone2", Kind::None, {0.2f, 0}, true);
                   },
                   1},
        RelistCase{"ATriggerMadeFarAwayIsNoEntry",
                   [](PhysicsTest& t) {
                       t.make("zone", Kind::None, {0, 0}, true);
                       return t.make("ball", Kind::Kinematic, {0, 0}, false);
                   },
                   [](PhysicsTest& t, Obj) {
                       t.make("far", Kind::None, {6, 0}, true);
                   },
                   0},
        RelistCase{"TheTriggerItSitsInMadeAgainInItsPlace",
                   [](PhysicsTest& t) {
                       t.make("zone", Kind::None, {0, 0}, true);
                       return t.make("ball", Kind::Kinematic, {0, 0}, false);
                   },
                   [](PhysicsTest& t, Obj) {
                       t.world.find("zone").destroy();
                       t.world.step();
                       t.make("zone", Kind::None, {0, 0}, true);
                   },
                   1},
        RelistCase{"ItsOwnColliderGrownIntoATrigger",
                   [](PhysicsTest& t) {
                       t.make("zone", Kind::None, {1, 0}, true);
                       return t.make("ball", Kind::Kinematic, {0, 0}, false);
                   },
                   [](PhysicsTest&, Obj ball) { ball.get<CircleCollider2D>()->setRadius(0.8f); },
                   1},
        RelistCase{"ItsOwnColliderMadeATrigger",
                   [](PhysicsTest& t) {
                       t.make("block", Kind::Static, {0, 0}, false, false, true);
                       return t.make("ball", Kind::Kinematic, {0, 0}, false);
                   },
                   [](PhysicsTest&, Obj ball) { ball.get<Collider2D>()->setTrigger(true); }, 1},
        RelistCase{"ASolidMadeUnderAStillKinematicTrigger",
                   [](PhysicsTest& t) {
                       return t.make("sensor", Kind::Kinematic, {0, 0}, true);
                   },
                   [](PhysicsTest& t, Obj) {
                       t.make("block", Kind::None, {0.2f, 0}, false);
                   },
                   1},
        RelistCase{"AStaticTriggerBodySwitchedToKinematicOverABlock",
                   [](PhysicsTest& t) {
                       t.make("block", Kind::None, {0, 0}, false, false, true);
                       return t.make("sensor", Kind::Static, {0, 0}, true);
                   },
                   [](PhysicsTest&, Obj sensor) {
                       PhysicsTest::body(sensor).setBodyType(BodyType::Kinematic);
                   },
                   1},
        RelistCase{"ABallSwitchedToStaticAndBackInATrigger",
                   [](PhysicsTest& t) {
                       t.make("zone", Kind::None, {0, 0}, true);
                       return t.make("ball", Kind::Kinematic, {0, 0}, false);
                   },
                   [](PhysicsTest& t, Obj ball) {
                       PhysicsTest::body(ball).setBodyType(BodyType::Static);
                       t.steps(2);
                       PhysicsTest::body(ball).setBodyType(BodyType::Kinematic);
                   },
                   1},
        RelistCase{"ABallWhoseBodyIsTurnedOffInATrigger",
                   [](PhysicsTest& t) {
                       t.make("zone", Kind::Kinematic, {0, 0}, true);
                       return t.make("ball", Kind::Kinematic, {0, 0}, false);
                   },
                   [](PhysicsTest&, Obj ball) {
                       // Its collider goes to the scene body, a static solid in the kinematic
                       // trigger: the same two colliders go on overlapping, no new entry.
                       ball.get<Rigidbody2D>()->setEnabled(false);
                   },
                   0},
        RelistCase{"OtherCollidersComingAndGoingLeaveItAlone",
                   [](PhysicsTest& t) {
                       t.make("zone", Kind::None, {0, 0}, true);
                       return t.make("ball", Kind::Kinematic, {0, 0}, false);
                   },
                   [](PhysicsTest& t, Obj) {
                       for (int i = 0; i < 40; ++i)
                           t.make("other", Kind::Kinematic, {3 + 0.1f * float(i), 3}, i % 2 == 0);
                       t.world.step();
                       for (Obj o : t.world.findAllWithTag("Untagged"))
                           if (o.name() == "other") o.destroy();
                   },
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ single behaviours

TEST_F(PhysicsTest, BallBouncesOffFloorWithOneEntryOnEachSide) {
    Obj f = floor();
    Obj b = ball({0, 2});
    int frames = 0;
    while (rec(b).contacts.empty() && frames++ < 120) world.step();
    ASSERT_EQ(rec(b).contacts.size(), 1u);
    steps(10);  // up in the air again
    EXPECT_GT(body(b).velocity().y, 0.5f);
    EXPECT_GT(b.position().y, 0.6f);
    ASSERT_EQ(rec(b).contacts.size(), 1u);
    ASSERT_EQ(rec(f).contacts.size(), 1u);
    const Contact2D& c = rec(b).contacts[0];
    EXPECT_EQ(c.other, f);
    EXPECT_LT(c.normal.y, -0.9f);           // from the ball down to the floor
    EXPECT_GT(c.relativeVelocity.y, 3.0f);  // the floor rises towards the falling ball
    EXPECT_NEAR(c.point.y, 0.25f, 0.05f);   // the floor's top
    EXPECT_GT(rec(f).contacts[0].normal.y, 0.9f);
    EXPECT_EQ(rec(f).contacts[0].other, b);
}

TEST_F(PhysicsTest, KinematicRingTurnedByMoveRotationReachesTheAngleAndPushesABall) {
    physics(world).setGravity({0, 0});
    Obj ring = world.create("ring");
    world.add<Rigidbody2D>(ring, BodyType::Kinematic);
    Obj arm = world.create("arm", ring);
    world.add<BoxCollider2D>(arm, Vec2{1.6f, 0.1f}).setOffset({1.0f, 0});
    Obj b = ball({1.0f, 0.17f}, 0.1f, 0);
    steps(2);
    ASSERT_TRUE(rec(b).contacts.empty());

    body(ring).moveRotation(15);
    EXPECT_FLOAT_EQ(body(ring).rotation(), 0) << "applied at the next step, not at once";
    world.step();
    EXPECT_FLOAT_EQ(body(ring).rotation(), 15);
    EXPECT_FLOAT_EQ(ring.localEuler().z, 15);
    EXPECT_GT(body(b).velocity().y, 0.5f) << "the sweeping arm pushes the ball";
    EXPECT_EQ(rec(b).contacts.size(), 1u);
    world.step();
    EXPECT_FLOAT_EQ(body(ring).rotation(), 15) << "a turn lasts one step";
    EXPECT_FLOAT_EQ(body(ring).angularVelocity(), 0);
}

TEST_F(PhysicsTest, StaticBallParentedUnderMovingPaddleRidesWithIt) {
    Obj paddle = world.create("paddle");
    world.add<Rigidbody2D>(paddle, BodyType::Kinematic);
    world.add<BoxCollider2D>(paddle, Vec2{1.2f, 0.2f});
    Obj b = world.create("ball");
    b.setPosition({0.3f, 0.4f, 0});
    world.add<Rigidbody2D>(b, BodyType::Static);
    world.add<CircleCollider2D>(b, 0.15f);
    world.step();
    b.setParent(paddle);  // keeps its world position

    // Moved by its transform, as a tween or a finger moves it.
    for (int i = 1; i <= 5; ++i) {
        paddle.setPosition({0.2f * float(i), 0, 0});
        world.step();
        EXPECT_NEAR(body(b).position().x, 0.3f + 0.2f * float(i), 1e-5f);
        EXPECT_NEAR(body(b).position().y, 0.4f, 1e-5f);
    }
    // Moved by its own velocity in Box2D.
    body(paddle).setVelocity({3, 0});
    steps(4);
    EXPECT_NEAR(body(b).position().x, body(paddle).position().x + 0.3f, 1e-4f);
    EXPECT_NEAR(b.position().x, paddle.position().x + 0.3f, 1e-4f);
    EXPECT_GT(paddle.position().x, 1.1f);
}

// The sync passes over a body whose settings version it has seen with every setting applied.
// Each setter, and a write through the scene's field paths, reaches Box2D at the next step.
struct SettingCase {
    const char* name;
    std::function<void(Rigidbody2D&, World&)> change;
    std::function<bool(const b2Body&)> applied;
};

void PrintTo(const SettingCase& c, std::ostream* os) {
    *os << c.name;
}

class SettingWrites : public PhysicsTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingWrites, ReachBox2DAfterTheBodyHasSettled) {
    const SettingCase& c = GetParam();
    Obj b = world.create("b");
    auto& rb = world.add<Rigidbody2D>(b);
    rb.setGravityScale(0);
    world.add<CircleCollider2D>(b, 0.25f);
    steps(3);  // settled: passed over since
    c.change(rb, world);
    world.step();
    const b2Body* box = physics(world).box2dBody(rb);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(c.applied(*box)) << c.name;
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EverySetter, SettingWrites,
    ::testing::Values(
        SettingCase{"GravityScale", [](Rigidbody2D& rb, World&) { rb.setGravityScale(2); },
                    [](const b2Body& b) { return b.GetGravityScale() == 2; }},
        SettingCase{"LinearDrag", [](Rigidbody2D& rb, World&) { rb.setLinearDrag(3); },
                    [](const b2Body& b) { return b.GetLinearDamping() == 3; }},
        SettingCase{"AngularDrag", [](Rigidbody2D& rb, World&) { rb.setAngularDrag(4); },
                    [](const b2Body& b) { return b.GetAngularDamping() == 4; }},
        SettingCase{"Mass", [](Rigidbody2D& rb, World&) { rb.setMass(7); },
                    [](const b2Body& b) { return std::fabs(b.GetMass() - 7) < 1e-5f; }},
        SettingCase{"BodyType",
                    [](Rigidbody2D& rb, World&) { rb.setBodyType(BodyType::Kinematic); },
                    [](const b2Body& b) { return b.GetType() == b2_kinematicBody; }},
        SettingCase{"Constraints",
                    [](Rigidbody2D& rb, World&) { rb.setConstraints(Constraints::FreezeRotation); },
                    [](const b2Body& b) { return b.IsFixedRotation(); }},
        SettingCase{"Velocity",
                    [](Rigidbody2D& rb, World&) {
                        rb.setVelocity({1, 0});
                    },
                    [](const b2Body& b) { return b.GetLinearVelocity().x > 0.9f; }},
        SettingCase{"AngularVelocity", [](Rigidbody2D& rb, World&) { rb.setAngularVelocity(90); },
                    [](const b2Body& b) { return b.GetAngularVelocity() > 1.5f; }},
        SettingCase{
            "Rotation", [](Rigidbody2D& rb, World&) { rb.moveRotation(30); },
            [](const b2Body& b) { return std::fabs(b.GetAngle() - 30 * kDegToRad) < 1e-4f; }},
        SettingCase{"AFieldPathWrite",
                    [](Rigidbody2D&, World& w) {
                        std::string why;
                        EXPECT_TRUE(writePath({w}, "object.b.Rigidbody2D.gravityScale", 3.0, why))
                            << why;
                    },
                    [](const b2Body& b) { return b.GetGravityScale() == 3; }}),
    [](const ::testing::TestParamInfo<SettingCase>& i) { return std::string(i.param.name); });

// The sync passes over a collider whose inputs version it has seen built. Each setter of the
// outline, the material or the trigger flag, and a write through the field paths, remakes or
// changes its fixture at the next step.
struct ColliderInputCase {
    const char* name;
    std::function<Collider2D&(World&, Obj)> make;
    std::function<void(Collider2D&, World&)> change;
    std::function<bool(const b2Fixture&)> applied;  // the one fixture in the body's space
};

void PrintTo(const ColliderInputCase& c, std::ostream* os) {
    *os << c.name;
}

class ColliderInputs : public PhysicsTest,
                       public ::testing::WithParamInterface<ColliderInputCase> {};

TEST_P(ColliderInputs, ReachTheFixtureAfterItHasSettled) {
    const ColliderInputCase& c = GetParam();
    Obj o = world.create("c");
    o.setPosition({1, 2, 0});
    auto& rb = world.add<Rigidbody2D>(o, BodyType::Static);
    Collider2D& col = c.make(world, o);
    steps(3);  // built, and passed over since
    c.change(col, world);
    world.step();
    const b2Body* body = physics(world).box2dBody(rb);
    ASSERT_NE(body, nullptr);
    const b2Fixture* f = body->GetFixtureList();
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_TRUE(c.applied(*f)) << c.name;
    EXPECT_EQ(errors(), 0u);
}

Collider2D& circle(World& w, Obj o) {
    return w.add<CircleCollider2D>(o, 0.25f);
}
Collider2D& box(World& w, Obj o) {
    return w.add<BoxCollider2D>(o, Vec2{1, 0.5f});
}
float radiusOf(const b2Fixture& f) {
    return static_cast<const b2CircleShape*>(f.GetShape())->m_radius;
}
b2Vec2 centreOf(const b2Fixture& f) {
    return static_cast<const b2CircleShape*>(f.GetShape())->m_p;
}
float widthOf(const b2Fixture& f) {
    b2AABB box;
    f.GetShape()->ComputeAABB(&box, b2Transform(b2Vec2(0, 0), b2Rot(0)), 0);
    return box.upperBound.x - box.lowerBound.x - 2 * f.GetShape()->m_radius;
}

INSTANTIATE_TEST_SUITE_P(
    EverySetter, ColliderInputs,
    ::testing::Values(
        ColliderInputCase{
            "Offset", circle,
            [](Collider2D& c, World&) {
                c.setOffset({0.5f, 0});
            },
            [](const b2Fixture& f) { return std::fabs(centreOf(f).x - 0.5f) < 1e-5f; }},
        ColliderInputCase{
            "Radius", circle,
            [](Collider2D& c, World&) { static_cast<CircleCollider2D&>(c).setRadius(0.4f); },
            [](const b2Fixture& f) { return std::fabs(radiusOf(f) - 0.4f) < 1e-5f; }},
        ColliderInputCase{"Size", box,
                          [](Collider2D& c, World&) {
                              static_cast<BoxCollider2D&>(c).setSize({2, 0.5f});
                          },
                          [](const b2Fixture& f) { return std::fabs(widthOf(f) - 2) < 1e-4f; }},
        ColliderInputCase{
            "PolygonPoints",
            [](World& w, Obj o) -> Collider2D& { return w.add<PolygonCollider2D>(o); },
            [](Collider2D& c, World&) {
                static_cast<PolygonCollider2D&>(c).setPoints(
                    {{-1.5f, -0.5f}, {1.5f, -0.5f}, {0, 1}});
            },
            [](const b2Fixture& f) { return std::fabs(widthOf(f) - 3) < 1e-4f; }},
        ColliderInputCase{"EdgePoints",
                          [](World& w, Obj o) -> Collider2D& { return w.add<EdgeCollider2D>(o); },
                          [](Collider2D& c, World&) {
                              static_cast<EdgeCollider2D&>(c).setPoints({{-2, 0}, {2, 0}});
                          },
                          [](const b2Fixture& f) { return std::fabs(widthOf(f) - 4) < 1e-4f; }},
        ColliderInputCase{"Bounciness", circle,
                          [](Collider2D& c, World&) { c.setBounciness(0.7f); },
                          [](const b2Fixture& f) { return f.GetRestitution() == 0.7f; }},
        ColliderInputCase{"Friction", circle, [](Collider2D& c, World&) { c.setFriction(0.9f); },
                          [](const b2Fixture& f) { return f.GetFriction() == 0.9f; }},
        ColliderInputCase{"Trigger", circle, [](Collider2D& c, World&) { c.setTrigger(true); },
                          [](const b2Fixture& f) { return f.IsSensor(); }},
        ColliderInputCase{
            "AFieldPathWrite", circle,
            [](Collider2D&, World& w) {
                std::string why;
                EXPECT_TRUE(writePath({w}, "object.c.CircleCollider2D.radius", 0.6, why)) << why;
            },
            [](const b2Fixture& f) { return std::fabs(radiusOf(f) - 0.6f) < 1e-5f; }}),
    [](const ::testing::TestParamInfo<ColliderInputCase>& i) { return std::string(i.param.name); });

// A body that is not dynamic rides along with a body above it that moves by its velocity. The
// list of such riders is made again only when the bodies, their types or the objects above one
// of them change: each change made after the list was made (and used) starts or ends the ride.
struct RideCase {
    const char* name;
    // carrier moves right by its velocity; s is a static body at the root, holder a plain root
    std::function<void(PhysicsTest&, Obj carrier, Obj holder, Obj s)> setUp, change;
    bool rides;  // after the change
};

void PrintTo(const RideCase& c, std::ostream* os) {
    *os << c.name;
}

class Riders : public PhysicsTest, public ::testing::WithParamInterface<RideCase> {};

TEST_P(Riders, StartAndEndWithEveryChangeAboveThem) {
    const RideCase& c = GetParam();
    physics(world).setGravity({0, 0});
    Obj carrier = world.create("carrier");
    world.add<Rigidbody2D>(carrier, BodyType::Kinematic);
    world.add<BoxCollider2D>(carrier, Vec2{1, 0.2f});
    Obj holder = world.create("holder");
    holder.setPosition({0, 2, 0});
    Obj s = world.create("s");
    s.setPosition({0.5f, 0.5f, 0});
    world.add<Rigidbody2D>(s, BodyType::Static);
    world.add<CircleCollider2D>(s, 0.1f);
    if (c.setUp) c.setUp(*this, carrier, holder, s);
    body(carrier).setVelocity({1, 0});
    steps(3);  // the riders' list made and used
    c.change(*this, carrier, holder, s);
    world.step();
    const Vec3 before = s.position();
    steps(6);
    Rigidbody2D& rb = body(s);
    // Box2D's body is where the transform is, and the transform moved with the carrier or not.
    EXPECT_NEAR(rb.position().x, s.position().x, 1e-4f) << c.name;
    EXPECT_NEAR(rb.position().y, s.position().y, 1e-4f) << c.name;
    EXPECT_NEAR(s.position().x - before.x, c.rides ? 0.1f : 0.0f, 1e-3f) << c.name;
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, Riders,
    ::testing::Values(
        RideCase{
            "PutUnderTheCarrier", nullptr,
            [](PhysicsTest& t, Obj carrier, Obj, Obj s) { t.world.setParent(s, carrier, true); },
            true},
        RideCase{"ItsPlainParentPutUnderTheCarrier",
                 [](PhysicsTest& t, Obj, Obj holder, Obj s) { t.world.setParent(s, holder, true); },
                 [](PhysicsTest& t, Obj carrier, Obj holder, Obj) {
                     t.world.setParent(holder, carrier, true);
                 },
                 true},
        RideCase{
            "TakenFromUnderTheCarrier",
            [](PhysicsTest& t, Obj carrier, Obj, Obj s) { t.world.setParent(s, carrier, true); },
            [](PhysicsTest& t, Obj, Obj, Obj s) { t.world.setParent(s, Obj(), true); }, false},
        RideCase{"SwitchedFromDynamicToStatic",
                 [](PhysicsTest& t, Obj carrier, Obj, Obj s) {
                     PhysicsTest::body(s).setBodyType(BodyType::Dynamic);
                     t.world.setParent(s, carrier, true);
                 },
                 [](PhysicsTest&, Obj, Obj, Obj s) {
                     PhysicsTest::body(s).setBodyType(BodyType::Static);
                 },
                 true},
        RideCase{"ABodyAddedAboveIt",
                 [](PhysicsTest& t, Obj, Obj holder, Obj s) { t.world.setParent(s, holder, true); },
                 [](PhysicsTest& t, Obj, Obj holder, Obj) {
                     t.world.add<Rigidbody2D>(holder, BodyType::Kinematic).setVelocity({1, 0});
                 },
                 true},
        RideCase{"ABodyAddedTwoObjectsAboveIt",
                 [](PhysicsTest& t, Obj, Obj holder, Obj s) {
                     t.world.setParent(s, t.world.create("mid", holder), true);
                 },
                 [](PhysicsTest& t, Obj, Obj holder, Obj) {
                     t.world.add<Rigidbody2D>(holder, BodyType::Kinematic).setVelocity({1, 0});
                 },
                 true},
        RideCase{"ABodyAddedThreeObjectsAboveIt",
                 [](PhysicsTest& t, Obj, Obj holder, Obj s) {
                     Obj low = t.world.create("low", t.world.create("mid", holder));
                     t.world.setParent(s, low, true);
                 },
                 [](PhysicsTest& t, Obj, Obj holder, Obj) {
                     t.world.add<Rigidbody2D>(holder, BodyType::Kinematic).setVelocity({1, 0});
                 },
                 true},
        RideCase{
            "TheBodyAboveItRemoved",
            [](PhysicsTest& t, Obj carrier, Obj, Obj s) { t.world.setParent(s, carrier, true); },
            [](PhysicsTest&, Obj carrier, Obj, Obj) {
                PhysicsTest::body(carrier).setEnabled(false);
            },
            false}),
    [](const ::testing::TestParamInfo<RideCase>& i) { return std::string(i.param.name); });

// Bodies under an object without a body (the waiting wave balls under their parent): their
// pose is seen again only when a number on them or above them changes.
TEST_F(PhysicsTest, BodiesUnderAPlainParentFollowItsMovesAndTurns) {
    Obj holder = world.create("holder");
    Obj k = world.create("k", holder);
    k.setLocalPosition({1, 0, 0});
    world.add<Rigidbody2D>(k, BodyType::Kinematic);
    world.add<CircleCollider2D>(k, 0.2f);
    world.add<Recorder>(k);
    Obj d = world.create("d", holder);
    d.setLocalPosition({-1, 0, 0});
    world.add<Rigidbody2D>(d);
    world.add<CircleCollider2D>(d, 0.2f);
    Obj zone = world.create("zone");
    zone.setPosition({5, 0, 0});
    world.add<BoxCollider2D>(zone, Vec2{0.5f, 0.5f}).setTrigger(true);
    world.add<Recorder>(zone);
    steps(5);
    EXPECT_NEAR(body(k).position().x, 1, 1e-5f);
    EXPECT_LT(body(d).position().y, -0.01f) << "the dynamic child falls";
    EXPECT_NEAR(d.position().y, body(d).position().y, 1e-5f) << "and its transform follows";
    const float fallen = body(d).position().y;

    holder.setPosition({4, 0, 0});  // moves both children with it
    world.step();
    EXPECT_NEAR(body(k).position().x, 5, 1e-5f);
    EXPECT_EQ(rec(k).triggers.size(), 1u) << "the kinematic child is now in the zone";
    EXPECT_EQ(rec(zone).triggers.size(), 1u);
    EXPECT_NEAR(body(d).position().x, 3, 1e-4f);
    EXPECT_LT(body(d).position().y, fallen);
    steps(3);
    EXPECT_EQ(rec(k).triggers.size(), 1u) << "staying in the zone is no new entry";

    holder.setLocalEuler({0, 0, 90});  // turns the kinematic child up above the holder
    world.step();
    EXPECT_NEAR(body(k).position().x, 4, 1e-4f);
    EXPECT_NEAR(body(k).position().y, 1, 1e-4f);
    EXPECT_NEAR(body(k).rotation(), 90, 1e-3f);
    holder.setLocalEuler({0, 0, 0});
    world.step();
    EXPECT_NEAR(body(k).position().x, 5, 1e-4f);
    EXPECT_EQ(rec(k).triggers.size(), 2u) << "back in the zone: a new entry";
    EXPECT_EQ(errors(), 0u);
}

// A falling body under a parent keeps its collider while the scale above it stays; the collider
// follows the parent's scale when it changes, and under a parent scaled unevenly it follows the
// body's own turn too (the space is then no longer the scale alone).
TEST_F(PhysicsTest, ColliderOfABodyUnderAParentFollowsTheParentsScale) {
    Obj holder = world.create("holder");
    Obj d = world.create("d", holder);
    world.add<Rigidbody2D>(d).setGravityScale(0.1f);
    world.add<BoxCollider2D>(d, Vec2{1, 0.25f});
    auto extent = [&] {
        auto shapes = physics(world).debugShapes();
        EXPECT_EQ(shapes.size(), 1u);
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        for (Vec2 p : shapes.at(0).points) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        return hi - lo;
    };
    steps(3);
    EXPECT_NEAR(extent().x, 1, 1e-4f);
    EXPECT_NEAR(extent().y, 0.25f, 1e-4f);

    holder.setLocalScale({2, 2, 1});
    world.step();
    EXPECT_NEAR(extent().x, 2, 1e-4f);
    EXPECT_NEAR(extent().y, 0.5f, 1e-4f);

    // Turned a quarter under a parent twice as wide as high: the box's length now lies along y,
    // unstretched, and its height along x, doubled.
    holder.setLocalScale({2, 1, 1});
    d.setLocalEuler({0, 0, 90});
    world.step();
    EXPECT_NEAR(extent().x, 0.5f, 1e-3f);
    EXPECT_NEAR(extent().y, 1, 1e-3f);
    d.setLocalEuler({0, 0, 0});  // turned back, under the same scale
    world.step();
    EXPECT_NEAR(extent().x, 2, 1e-3f);
    EXPECT_NEAR(extent().y, 0.25f, 1e-3f);
    EXPECT_EQ(errors(), 0u);
}

// A collider with no body of its own under parents (a wall in its frame) is passed over while
// nothing above it changes; each change below comes after it has sat still for some steps, and
// its shape then lies where the transforms put it: moved, turned or scaled anywhere up the chain,
// given a new parent (the old one destroyed after), or carried by a body added above it.
TEST_F(PhysicsTest, ABodylessColliderUnderParentsFollowsEveryChangeAboveIt) {
    Obj root = world.create("root");
    Obj frame = world.create("frame", root);
    Obj wall = world.create("wall", frame);
    wall.setLocalPosition({1, 0, 0});
    world.add<BoxCollider2D>(wall, Vec2{1, 0.5f});
    Obj other = world.create("other");
    other.setPosition({-3, 2, 0});
    struct Change {
        const char* what;
        std::function<void()> act;
    };
    const Change changes[] = {
        {"as built", [] {}},
        {"root moved",
         [&] {
             root.setPosition({2, 1, 0});
         }},
        {"frame turned",
         [&] {
             frame.setLocalEuler({0, 0, 30});
         }},
        {"root scaled",
         [&] {
             root.setLocalScale({2, 2, 1});
         }},
        {"wall moved in its frame",
         [&] {
             wall.setLocalPosition({0, 1, 0});
         }},
        {"a new parent", [&] { world.setParent(wall, other, false); }},
        {"the old parent gone", [&] { frame.destroy(); }},
        {"the new parent moved",
         [&] {
             other.setPosition({-4, 0, 0});
         }},
        {"a body on the parent, moved",
         [&] {
             world.add<Rigidbody2D>(other, BodyType::Kinematic);
             world.step();
             other.setPosition({-4, 3, 0});
         }},
    };
    for (const Change& c : changes) {
        c.act();
        steps(3);
        const auto shapes = physics(world).debugShapes();
        ASSERT_EQ(shapes.size(), 1u) << c.what;
        Vec2 sum;
        for (Vec2 p : shapes[0].points) sum = sum + p;
        const Vec2 centre = sum * (1.0f / float(shapes[0].points.size()));
        const Vec3 want = wall.get()->worldPosition();
        EXPECT_NEAR(centre.x, want.x, 1e-4f) << c.what;
        EXPECT_NEAR(centre.y, want.y, 1e-4f) << c.what;
        // The box's long edge runs along the wall's world x axis, as long as it is scaled.
        const Affine w = wall.get()->localToWorld();
        const auto& pts = shapes[0].points;
        Vec2 edge;
        for (size_t i = 0; i < pts.size(); ++i) {
            const Vec2 e = pts[(i + 1) % pts.size()] - pts[i];
            if (e.length() > edge.length()) edge = e;
        }
        EXPECT_NEAR(edge.length(), std::hypot(w.a, w.b), 1e-4f) << c.what;
        EXPECT_NEAR(edge.x * w.b - edge.y * w.a, 0, 1e-4f) << c.what;
    }
    EXPECT_EQ(errors(), 0u);
}

// Runs a change from inside the frame's update, as a behaviour writes its transform.
class Mover final : public Behaviour {
    GF_COMPONENT(Mover)
  public:
    std::function<void()> once;
    void update() override {
        if (once) std::exchange(once, nullptr)();
    }
};

// The physics passes over bodies and colliders whose transform versions (and the numbers kept
// with them) say nothing moved. Every way a transform or its place in the tree changes reaches
// Box2D: a body under a parent, a root body and a collider with no body, each written after all
// of them have settled, answer their objects' world poses after a step.
struct TransformChange {
    const char* name;
    std::function<void(PhysicsTest&, Obj holder, Obj k, Obj other, Obj s, Obj wall)> act;
    bool inUpdate = false;  // made by a behaviour in its update
};

void PrintTo(const TransformChange& c, std::ostream* os) {
    *os << c.name;
}

class TransformWrites : public PhysicsTest,
                        public ::testing::WithParamInterface<TransformChange> {};

TEST_P(TransformWrites, ReachTheBodiesAndCollidersTheyMove) {
    const TransformChange& c = GetParam();
    physics(world).setGravity({0, 0});
    Obj holder = world.create("holder");
    holder.setPosition({1, 0, 0});
    Obj k = world.create("k", holder);
    k.setLocalPosition({1, 0, 0});
    world.add<Rigidbody2D>(k, BodyType::Kinematic);
    world.add<CircleCollider2D>(k, 0.2f);
    auto& mover = world.add<Mover>(k);
    Obj other = world.create("other");
    other.setPosition({-3, 1, 0});
    other.setLocalEuler({0, 0, 30});
    Obj s = world.create("s");
    s.setPosition({0, 3, 0});
    world.add<Rigidbody2D>(s, BodyType::Static);
    world.add<CircleCollider2D>(s, 0.3f);
    Obj wall = world.create("wall");
    wall.setPosition({0, -2, 0});
    world.add<BoxCollider2D>(wall, Vec2{2, 0.5f});
    steps(3);  // all of them settled and passed over since
    if (c.inUpdate)
        mover.once = [&] { c.act(*this, holder, k, other, s, wall); };
    else
        c.act(*this, holder, k, other, s, wall);
    steps(2);

    for (Obj o : {k, s}) {
        Rigidbody2D* rb = o.find<Rigidbody2D>();
        if (!rb || !rb->enabled()) continue;
        const GameObject& g = *o.get();
        EXPECT_NEAR(rb->position().x, g.worldPosition().x, 1e-4f) << c.name << " " << g.name;
        EXPECT_NEAR(rb->position().y, g.worldPosition().y, 1e-4f) << c.name << " " << g.name;
        EXPECT_NEAR(rb->rotation(), g.worldRotation(), 1e-3f) << c.name << " " << g.name;
    }
    // Every shape where its object's world transform puts it, and as large as it is scaled.
    for (const DebugShape& d : physics(world).debugShapes()) {
        const GameObject& g = *d.object.get();
        const Vec3 want = g.worldPosition();
        Vec2 centre = d.center;
        if (d.kind == DebugShape::Kind::Polygon) {
            Vec2 sum;
            for (Vec2 p : d.points) sum = sum + p;
            centre = sum * (1.0f / float(d.points.size()));
            const float along = (d.points[1] - d.points[0]).length();
            const float across = (d.points[2] - d.points[1]).length();
            const Vec2 ls = g.lossyScale();
            EXPECT_NEAR(std::max(along, across), 2 * std::max(ls.x, ls.y), 1e-4f) << c.name;
        } else {
            const float r = g.name == "k" ? 0.2f : 0.3f;
            const Vec2 ls = g.lossyScale();
            EXPECT_NEAR(d.radius, r * std::max(ls.x, ls.y), 1e-5f) << c.name << " " << g.name;
        }
        EXPECT_NEAR(centre.x, want.x, 1e-4f) << c.name << " " << g.name;
        EXPECT_NEAR(centre.y, want.y, 1e-4f) << c.name << " " << g.name;
    }
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Everywhere, TransformWrites,
    ::testing::Values(TransformChange{"MovedByABehaviour",
                                      [](PhysicsTest&, Obj, Obj k, Obj, Obj, Obj) {
                                          k.setLocalPosition({0.5f, 0.7f, 0});
                                      },
                                      true},
                      TransformChange{"TurnedByABehaviour",
                                      [](PhysicsTest&, Obj, Obj k, Obj, Obj, Obj) {
                                          k.setLocalEuler({0, 0, 40});
                                      },
                                      true},
                      TransformChange{"ScaledByABehaviour",
                                      [](PhysicsTest&, Obj, Obj k, Obj, Obj, Obj) {
                                          k.setLocalScale({2, 2, 1});
                                      },
                                      true},
                      TransformChange{"MovedInWorldSpace",
                                      [](PhysicsTest&, Obj, Obj k, Obj, Obj, Obj) {
                                          k.setPosition({-2, -1, 0});
                                      }},
                      TransformChange{"ItsParentMoved",
                                      [](PhysicsTest&, Obj holder, Obj, Obj, Obj, Obj) {
                                          holder.setPosition({3, -1, 0});
                                      }},
                      TransformChange{"ItsParentTurned",
                                      [](PhysicsTest&, Obj holder, Obj, Obj, Obj, Obj) {
                                          holder.setLocalEuler({0, 0, 90});
                                      }},
                      // Under a parent scaled unevenly its collider follows its world
                      // transform, made again from its own and its parent's numbers.
                      TransformChange{"MovedAfterItsParentWasScaledUnevenly",
                                      [](PhysicsTest& t, Obj holder, Obj k, Obj, Obj, Obj) {
                                          k.setLocalPosition({0.8f, 0, 0});
                                          t.world.step();
                                          holder.setLocalScale({2, 1, 1});
                                          t.world.step();
                                          k.setLocalPosition({0.6f, 0.2f, 0});
                                      }},
                      TransformChange{"ScaledUnderAnUnevenlyScaledParent",
                                      [](PhysicsTest& t, Obj holder, Obj k, Obj, Obj, Obj) {
                                          holder.setLocalScale({2, 1, 1});
                                          t.world.step();
                                          k.setLocalPosition({0.8f, 0, 0});
                                          t.world.step();
                                          k.setLocalScale({1.5f, 1.5f, 1});
                                      }},
                      TransformChange{"TurnedUnderAnUnevenlyScaledParent",
                                      [](PhysicsTest& t, Obj holder, Obj k, Obj, Obj, Obj) {
                                          holder.setLocalScale({2, 1, 1});
                                          t.world.step();
                                          k.setLocalPosition({0.8f, 0, 0});
                                          t.world.step();
                                          k.setLocalEuler({0, 0, 40});
                                      }},
                      TransformChange{"ItsParentScaled",
                                      [](PhysicsTest&, Obj holder, Obj, Obj, Obj, Obj) {
                                          holder.setLocalScale({1.5f, 1.5f, 1});
                                      }},
                      TransformChange{"ReparentedInPlace",
                                      [](PhysicsTest& t, Obj, Obj k, Obj other, Obj, Obj) {
                                          t.world.setParent(k, other, true);
                                          other.setPosition({-1, 2, 0});
                                      }},
                      TransformChange{"ReparentedKeepingItsLocalNumbers",
                                      [](PhysicsTest& t, Obj, Obj k, Obj other, Obj, Obj) {
                                          t.world.setParent(k, other, false);
                                      }},
                      TransformChange{"MadeARoot",
                                      [](PhysicsTest& t, Obj holder, Obj k, Obj, Obj, Obj) {
                                          t.world.setParent(k, Obj(), false);
                                          holder.setPosition({4, 4, 0});
                                      }},
                      TransformChange{"DisabledMovedAndEnabled",
                                      [](PhysicsTest& t, Obj, Obj k, Obj, Obj, Obj) {
                                          PhysicsTest::body(k).setEnabled(false);
                                          t.world.step();
                                          k.setLocalPosition({-1, -1, 0});
                                          t.world.step();
                                          PhysicsTest::body(k).setEnabled(true);
                                      }},
                      TransformChange{"ItsObjectDeactivatedMovedAndActivated",
                                      [](PhysicsTest& t, Obj, Obj k, Obj, Obj, Obj) {
                                          k.setActive(false);
                                          t.world.step();
                                          k.setLocalPosition({2, 2, 0});
                                          k.setActive(true);
                                      }},
                      TransformChange{"MadeStaticThenMoved",
                                      [](PhysicsTest& t, Obj, Obj k, Obj, Obj, Obj) {
                                          PhysicsTest::body(k).setBodyType(BodyType::Static);
                                          t.world.step();
                                          k.setLocalPosition({0, -0.5f, 0});
                                      }},
                      TransformChange{"MadeDynamicThenMoved",
                                      [](PhysicsTest& t, Obj, Obj k, Obj, Obj, Obj) {
                                          PhysicsTest::body(k).setBodyType(BodyType::Dynamic);
                                          t.world.step();
                                          k.setLocalPosition({0, 0.5f, 0});
                                      }},
                      TransformChange{"ARootBodyMovedAndTurned",
                                      [](PhysicsTest&, Obj, Obj, Obj, Obj s, Obj) {
                                          s.setPosition({1, 4, 0});
                                          s.setLocalEuler({0, 0, 15});
                                      }},
                      TransformChange{"AColliderWithNoBodyMovedTurnedAndScaled",
                                      [](PhysicsTest&, Obj, Obj, Obj, Obj, Obj wall) {
                                          wall.setPosition({1, -3, 0});
                                          wall.setLocalEuler({0, 0, 20});
                                          wall.setLocalScale({1.5f, 1.5f, 1});
                                      },
                                      true},
                      TransformChange{"AColliderWithNoBodyPutUnderAParent",
                                      [](PhysicsTest& t, Obj holder, Obj, Obj, Obj, Obj wall) {
                                          t.world.setParent(wall, holder, false);
                                      }},
                      TransformChange{"WrittenAwayAndBackInOneFrame",
                                      [](PhysicsTest&, Obj holder, Obj k, Obj, Obj, Obj) {
                                          k.setLocalPosition({9, 9, 0});
                                          holder.setLocalEuler({0, 0, 45});
                                          k.setLocalPosition({1, 0, 0});
                                          holder.setLocalEuler({0, 0, 0});
                                      }}),
    [](const ::testing::TestParamInfo<TransformChange>& i) { return std::string(i.param.name); });

// A collider on an object under its body's object (a ring's piece) keeps its shape while the
// body turns; each change between the two, or to the scale above, moves it where the transforms
// put it.
TEST_F(PhysicsTest, AColliderUnderItsBodysObjectFollowsEveryChangeBetweenThem) {
    Obj holder = world.create("holder");
    Obj ring = world.create("ring", holder);
    auto& rb = world.add<Rigidbody2D>(ring, BodyType::Kinematic);
    Obj arm = world.create("arm", ring);
    Obj piece = world.create("piece", arm);
    piece.setLocalPosition({1, 0, 0});
    world.add<BoxCollider2D>(piece, Vec2{1, 0.5f});
    struct Change {
        const char* what;
        std::function<void()> act;
    };
    const Change changes[] = {
        {"as built", [] {}},
        {"the arm moved",
         [&] {
             arm.setLocalPosition({0.5f, 0.5f, 0});
         }},
        {"the arm turned",
         [&] {
             arm.setLocalEuler({0, 0, 45});
         }},
        {"the piece scaled",
         [&] {
             piece.setLocalScale({2, 1, 1});
         }},
        {"the holder scaled",
         [&] {
             holder.setLocalScale({1.5f, 1.5f, 1});
         }},
        {"the piece straight under the ring", [&] { world.setParent(piece, ring, false); }},
        {"the arm gone", [&] { arm.destroy(); }},
        {"the ring moved",
         [&] {
             ring.setLocalPosition({0, -2, 0});
         }},
    };
    float angle = 0;
    for (const Change& c : changes) {
        c.act();
        for (int i = 0; i < 3; ++i) {
            angle += 10;
            rb.moveRotation(angle);
            world.step();
        }
        const auto shapes = physics(world).debugShapes();
        ASSERT_EQ(shapes.size(), 1u) << c.what;
        const auto& pts = shapes[0].points;
        Vec2 sum, edge;
        for (size_t i = 0; i < pts.size(); ++i) {
            sum = sum + pts[i];
            const Vec2 e = pts[(i + 1) % pts.size()] - pts[i];
            if (e.length() > edge.length()) edge = e;
        }
        const Vec2 centre = sum * (1.0f / float(pts.size()));
        const Vec3 want = piece.get()->worldPosition();
        EXPECT_NEAR(centre.x, want.x, 1e-4f) << c.what;
        EXPECT_NEAR(centre.y, want.y, 1e-4f) << c.what;
        const Affine w = piece.get()->localToWorld();
        EXPECT_NEAR(edge.length(), std::hypot(w.a, w.b), 1e-4f) << c.what;
        EXPECT_NEAR(edge.x * w.b - edge.y * w.a, 0, 1e-4f) << c.what;
    }
    EXPECT_EQ(errors(), 0u);
}

// What a contact callback does to its own side takes effect safely; the other side still gets
// its entry.
struct CallbackCase {
    const char* name;
    std::function<void(Recorder&)> act;
    std::function<void(PhysicsTest&, Obj ball)> check;
};

class CallbackActions : public PhysicsTest, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(CallbackActions, AreSafeInsideTheCallback) {
    Obj f = floor();
    Obj b = ball({0, 1.5f}, 0.25f, 0.5f);
    rec(b).onHit = [act = GetParam().act](Recorder& r, const Contact2D&) { act(r); };
    int frames = 0;
    while (rec(f).contacts.empty() && frames++ < 120) world.step();
    ASSERT_EQ(rec(f).contacts.size(), 1u);
    steps(20);
    EXPECT_EQ(rec(f).contacts.size(), 1u);
    GetParam().check(*this, b);
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, CallbackActions,
    ::testing::Values(
        CallbackCase{"DestroyItself", [](Recorder& r) { r.world().destroy(r.object()); },
                     [](PhysicsTest&, Obj b) { EXPECT_FALSE(b.alive()); }},
        CallbackCase{
            "BecomeStatic",
            [](Recorder& r) { r.object().get<Rigidbody2D>()->setBodyType(BodyType::Static); },
            [](PhysicsTest&, Obj b) {
                const float y = b.position().y;
                b.world()->step();
                EXPECT_EQ(b.position().y, y);
            }},
        CallbackCase{"DisableCollider",
                     [](Recorder& r) { r.object().get<Collider2D>()->setEnabled(false); },
                     [](PhysicsTest& t, Obj b) {
                         t.steps(40);
                         EXPECT_LT(b.position().y, -0.5f);
                     }},
        CallbackCase{"SetVelocity",
                     [](Recorder& r) {
                         r.object().get<Rigidbody2D>()->setVelocity({0, 8});
                     },
                     [](PhysicsTest&, Obj b) { EXPECT_GT(b.position().y, 1.5f); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DisabledColliderGetsNoEntriesAndGetsThemAgainOnceEnabled) {
    Obj zone = world.create("zone");
    world.add<BoxCollider2D>(zone, Vec2{2, 2}).setTrigger(true);
    world.add<Recorder>(zone);
    Obj b = ball({0, 0});
    body(b).setGravityScale(0);
    auto* shape = b.get<Collider2D>();
    shape->setEnabled(false);
    steps(5);
    EXPECT_TRUE(rec(b).triggers.empty());

    shape->setEnabled(true);
    steps(5);
    EXPECT_EQ(rec(b).triggers.size(), 1u);
    EXPECT_EQ(rec(zone).triggers.size(), 1u);

    shape->setEnabled(false);
    steps(2);
    shape->setEnabled(true);
    steps(2);
    EXPECT_EQ(rec(b).triggers.size(), 2u) << "a collider that comes back enters again";

    // A solid floor that is off lets the ball through without a word.
    Obj f = floor(-3);
    f.get<Collider2D>()->setEnabled(false);
    body(b).setGravityScale(1);
    steps(60);
    EXPECT_LT(b.position().y, -4.0f);
    EXPECT_TRUE(rec(f).contacts.empty());
}

struct BoundsCase {
    const char* name;
    Vec3 parentScale;
    Vec3 scale;
    float rotation;
    bool circle;
    Vec2 size;  // the box's size, or the circle's radius in x
    Vec2 expect;
};

class Bounds : public PhysicsTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(Bounds, FollowTheWorldScale) {
    const BoundsCase& c = GetParam();
    Obj parent = world.create("parent");
    parent.setLocalScale(c.parentScale);
    Obj o = world.create("shape", parent);
    o.setLocalPosition({1, 2, 0});
    o.setLocalScale(c.scale);
    o.setLocalEuler({0, 0, c.rotation});
    Collider2D* col;
    if (c.circle)
        col = &world.add<CircleCollider2D>(o, c.size.x);
    else
        col = &world.add<BoxCollider2D>(o, c.size);
    col->setOffset({0.5f, -0.25f});
    EXPECT_NEAR(col->bounds().size().x, c.expect.x, 1e-4f);
    EXPECT_NEAR(col->bounds().size().y, c.expect.y, 1e-4f);
    world.step();  // and the fixture Box2D holds is the same size
    auto shapes = physics(world).debugShapes();
    ASSERT_EQ(shapes.size(), 1u);
    if (!c.circle) {
        float lo = 1e9f, hi = -1e9f;
        for (Vec2 p : shapes[0].points) lo = std::min(lo, p.x), hi = std::max(hi, p.x);
        EXPECT_NEAR(hi - lo, c.expect.x, 1e-4f);
    } else {
        EXPECT_NEAR(2 * shapes[0].radius, c.expect.x, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, Bounds,
    ::testing::Values(
        BoundsCase{"ScaledBox", {1, 1, 1}, {2, 3, 1}, 0, false, {1, 0.5f}, {2, 1.5f}},
        BoundsCase{"ScaledBoxTurned", {1, 1, 1}, {2, 3, 1}, 90, false, {1, 0.5f}, {1.5f, 2}},
        BoundsCase{"BoxUnderScaledParent", {2, 1, 1}, {1.5f, 1, 1}, 0, false, {1, 1}, {3, 1}},
        BoundsCase{"CircleTakesTheLargerAxis", {1, 1, 1}, {1, 3, 1}, 0, true, {0.5f, 0}, {3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FreezeCase {
    const char* name;
    Constraints constraints;
    Vec2 hitFrom;  // where the ball starts, moving towards the target at the origin
};

class Freeze : public PhysicsTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(Freeze, FrozenBodyDoesNotMoveWhenHit) {
    const FreezeCase& c = GetParam();
    physics(world).setGravity({0, 0});
    Obj target = make("target", Kind::Dynamic, {0, 0}, false, false, true);
    body(target).setConstraints(c.constraints);
    Obj b = make("ball", Kind::Dynamic, c.hitFrom, false);
    body(b).setMass(5);  // heavier than the target: a free target would fly off
    body(b).setVelocity(Vec2{-c.hitFrom.x, -c.hitFrom.y}.normalized() * 4);
    steps(40);
    ASSERT_EQ(rec(target).contacts.size(), 1u);
    const Vec2 p = body(target).position();
    if (has(c.constraints, Constraints::FreezePositionX)) {
        EXPECT_EQ(p.x, 0);
    }
    if (has(c.constraints, Constraints::FreezePositionY)) {
        EXPECT_EQ(p.y, 0);
    }
    if (has(c.constraints, Constraints::FreezeRotation)) {
        EXPECT_EQ(body(target).rotation(), 0);
    }
    EXPECT_EQ(target.position().xy(), p);
    // The ball meets something that holds: it comes back.
    EXPECT_GT(body(b).velocity().x * c.hitFrom.x + body(b).velocity().y * c.hitFrom.y, 0.5f);
}

INSTANTIATE_TEST_SUITE_P(Constraints, Freeze,
                         ::testing::Values(FreezeCase{"All", Constraints::FreezeAll, {-2, 0.2f}},
                                           FreezeCase{
                                               "Position", Constraints::FreezePosition, {-2, 0}},
                                           FreezeCase{"X", Constraints::FreezePositionX, {-2, 0}},
                                           FreezeCase{"Y", Constraints::FreezePositionY, {0, -2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ bad input and pauses

TEST_F(PhysicsTest, BadValuesAreRefusedWithOneLineAndTheSimulationGoesOn) {
    Obj f = floor();
    Obj flat = world.create("flat-box");
    world.add<Rigidbody2D>(flat);
    world.add<BoxCollider2D>(flat, Vec2{0, 1});
    Obj dot = world.create("dot");
    world.add<CircleCollider2D>(dot, -1.0f);
    Obj poly = world.create("line-polygon");
    world.add<PolygonCollider2D>(poly, std::vector<Vec2>{{0, 0}, {1, 0}});
    Obj b = ball({0, 2});
    body(b).setVelocity({NAN, 0});
    body(b).setPosition({INFINITY, 0});
    Obj lost = ball({3, 2});
    lost.get()->name = "lost";
    lost.setLocalPosition({NAN, 1, 0});

    steps(90);
    auto linesNaming = [&](const std::string& name) { return world.log().count("'" + name + "'"); };
    EXPECT_EQ(linesNaming("flat-box"), 1u);
    EXPECT_EQ(linesNaming("dot"), 1u);
    EXPECT_EQ(linesNaming("line-polygon"), 1u);
    EXPECT_EQ(linesNaming("ball"), 2u);  // its velocity and its position
    EXPECT_EQ(linesNaming("lost"), 1u);
    EXPECT_EQ(errors(), 6u);
    EXPECT_FALSE(rec(b).contacts.empty()) << "the ball falls and bounces as ever";
    EXPECT_FALSE(rec(f).contacts.empty());
}

TEST_F(PhysicsTest, TimeScaleZeroHoldsEveryBodyExactly) {
    floor();
    Obj b = ball({0, 2});
    Obj ring = world.create("ring");
    world.add<Rigidbody2D>(ring, BodyType::Kinematic).setAngularVelocity(90);
    world.add<BoxCollider2D>(ring, Vec2{1, 0.1f}).setOffset({3, 0});
    steps(10);
    const Vec2 p = body(b).position();
    const float a = body(ring).rotation();
    world.setTimeScale(0);
    steps(30);
    EXPECT_EQ(body(b).position(), p);
    EXPECT_EQ(b.position().xy(), p);
    EXPECT_EQ(body(ring).rotation(), a);
    world.setTimeScale(1);
    world.step();
    EXPECT_LT(body(b).position().y, p.y);
}

TEST_F(PhysicsTest, CopiesOfATemplateHaveTheirOwnBodies) {
    Obj tmpl = ball({0, 0});
    world.setActive(tmpl, false);
    Obj left = world.instantiate(tmpl, {-2, 3, 0});
    Obj right = world.instantiate(tmpl, {2, 5, 0});
    world.setActive(left, true);  // a copy of an inactive template starts inactive
    world.setActive(right, true);
    body(right).setVelocity({1, 0});
    steps(10);
    EXPECT_EQ(physics(world).bodyCount(), 2u);
    EXPECT_NEAR(body(left).position().x, -2, 1e-5f);
    EXPECT_GT(body(right).position().x, 2.1f);
    EXPECT_LT(body(left).position().y, 3);
    EXPECT_EQ(tmpl.position().xy(), (Vec2{0, 0}));
    world.destroy(left);
    steps(1);
    EXPECT_EQ(physics(world).bodyCount(), 1u);
    EXPECT_EQ(physics(world).debugShapes().size(), 1u);
}

TEST_F(PhysicsTest, DebugShapesListTriggersInWorldCoordinates) {
    Obj zone = world.create("zone");
    zone.setPosition({2, 1, 0});
    world.add<BoxCollider2D>(zone, Vec2{1, 2}).setTrigger(true);
    Obj wall = world.create("wall");
    world.add<EdgeCollider2D>(wall, std::vector<Vec2>{{-1, 0}, {0, 1}, {1, 0}});
    world.step();
    auto shapes = physics(world).debugShapes();
    ASSERT_EQ(shapes.size(), 3u);  // one polygon, two edges
    int triggers = 0, edges = 0;
    for (auto& s : shapes) {
        triggers += s.trigger;
        edges += s.kind == DebugShape::Kind::Edge;
        if (s.kind == DebugShape::Kind::Polygon)
            for (Vec2 p : s.points) {
                EXPECT_NEAR(std::fabs(p.x - 2), 0.5f, 1e-5f);
                EXPECT_NEAR(std::fabs(p.y - 1), 1.0f, 1e-5f);
            }
    }
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(edges, 2);
}

// The physics looks only at the bodies and colliders a write may have reached since they last
// agreed with Box2D. Two copies of one field take the same random writes step by step; the
// second looks at every body and collider in every step. A write whose mark was missed leaves
// the first copy's Box2D behind the second's: they must agree bit for bit at every step.
class MarkedWrites {
  public:
    World world;
    std::vector<Obj> objects;  // every object, in the order made
    std::vector<Obj> bodies;   // those with a body
    std::vector<Obj> shapes;   // those with a collider
    std::vector<Rigidbody2D*> rbs;
    int entries = 0;

    explicit MarkedWrites(bool everyOne) {
        world.log().setCapturing(true);
        physics(world).lookAtEveryOne(everyOne);
        physics(world).setGravity({0, -2});
        Obj holder = add("holder", {});
        holder.setPosition({-1, 0, 0});
        Obj k = body("k", holder, BodyType::Kinematic, {1, 0});
        circle(k, 0.2f);
        Obj arm = add("arm", k);  // a ring's piece: a collider under its body's object
        arm.setLocalPosition({0.6f, 0, 0});
        box(arm, {0.4f, 0.1f});
        Obj d = body("d", {}, BodyType::Dynamic, {0, 2});
        circle(d, 0.25f);
        Obj rider = body("rider", d, BodyType::Kinematic, {0.5f, 0});  // rides on d
        circle(rider, 0.1f);
        Obj under = body("under", d, BodyType::Dynamic, {-0.6f, 0});  // a body under a body
        circle(under, 0.1f);
        Obj squash = add("squash", {});
        squash.setLocalScale({2, 1, 1});  // uneven: the collider follows the body's turn
        Obj spin = body("spin", squash, BodyType::Dynamic, {1, 3});
        box(spin, {0.3f, 0.2f});
        rbs.back()->setAngularVelocity(200);
        // Rides on the turning body, under the uneven scale: its collider follows its pose.
        Obj spinRider = body("spinRider", spin, BodyType::Kinematic, {0.4f, 0});
        box(spinRider, {0.2f, 0.1f});
        Obj frame = add("frame", {});
        frame.setPosition({0, -3, 0});
        Obj wall = add("wall", frame);  // no body, under a parent
        box(wall, {6, 0.3f});
        Obj post = add("post", {});  // no body, a root
        post.setPosition({2.5f, -1, 0});
        box(post, {0.3f, 3});
        Obj band = add("band", {});
        band.setPosition({0, 0.5f, 0});
        box(band, {6, 0.2f}).setTrigger(true);
        Obj s = body("s", {}, BodyType::Static, {-2, -1});
        circle(s, 0.3f);
        // Under a static body: a turn of that body moves it within the same step.
        Obj onStatic = body("onStatic", s, BodyType::Kinematic, {0.8f, 0});
        circle(onStatic, 0.15f);
        // Plain objects, watched only once something with a body or collider is put under them.
        add("loose", {}).setPosition({1, 1, 0});
        add("loose2", {}).setLocalEuler({0, 0, 10});
        // A dynamic body that falls asleep under a body that goes on moving by its velocity.
        Obj carrier = body("carrier", {}, BodyType::Kinematic, {-8, 0});
        rbs.back()->setVelocity({0, 0.5f});
        Obj sleeper = body("sleeper", carrier, BodyType::Dynamic, {0, 1});
        rbs.back()->setGravityScale(0);
        circle(sleeper, 0.2f);
    }

    // One random write, the same in both copies for the same draw.
    void write(std::mt19937& rng) {
        auto pick = [&](const std::vector<Obj>& v) { return v[rng() % v.size()]; };
        auto num = [&](float lo, float hi) {
            return lo + (hi - lo) * float(rng() % 1000) / 1000.0f;
        };
        switch (rng() % 16) {
            case 0:
                pick(objects).setLocalPosition({num(-2, 2), num(-2, 3), 0});
                break;
            case 1:
                pick(objects).setLocalEuler({0, 0, num(-180, 180)});
                break;
            case 2:
                pick(objects).setLocalScale({num(0.5f, 1.5f), num(0.5f, 1.5f), 1});
                break;
            case 3: {
                Obj o = pick(objects);
                o.setLocalPosition(o.localPosition());  // the same numbers again
                break;
            }
            case 4:
                rbs[rng() % rbs.size()]->setVelocity({num(-3, 3), num(-3, 3)});
                break;
            case 5:
                rbs[rng() % rbs.size()]->moveRotation(num(-90, 90));
                break;
            case 6:
                rbs[rng() % rbs.size()]->setGravityScale(num(0, 2));
                break;
            case 7: {
                Rigidbody2D* rb = rbs[rng() % rbs.size()];
                const BodyType types[] = {BodyType::Dynamic, BodyType::Kinematic, BodyType::Static};
                rb->setBodyType(types[rng() % 3]);
                break;
            }
            case 8:
                if (auto* c = pick(shapes).find<CircleCollider2D>()) c->setRadius(num(0.1f, 0.3f));
                break;
            case 9:
                pick(shapes).find<Collider2D>()->setOffset({num(-0.2f, 0.2f), 0});
                break;
            case 10: {
                Collider2D* c = pick(shapes).find<Collider2D>();
                c->setBounciness(num(0, 1));
                break;
            }
            case 11: {
                // Under another object or made a root (one under its own child is refused).
                Obj o = pick(objects), p = rng() % 3 == 0 ? Obj() : pick(objects);
                world.setParent(o, p, rng() % 2 == 0);
                break;
            }
            case 12: {
                Rigidbody2D* rb = rbs[rng() % rbs.size()];
                rb->setEnabled(!rb->enabled());
                break;
            }
            case 13: {
                Collider2D* c = pick(shapes).find<Collider2D>();
                c->setEnabled(!c->enabled());
                break;
            }
            case 14: {
                // A body given to an object with a collider and none (its collider moves to it).
                Obj o = pick(shapes);
                if (!o.find<Rigidbody2D>()) world.add<Rigidbody2D>(o, BodyType::Kinematic);
                break;
            }
            default:
                break;  // a step with no write
        }
    }

    void step() { world.step(); }

    // Every Box2D body's pose and velocity and every fixture's outline, as bits.
    std::vector<uint32_t> state() {
        std::vector<uint32_t> out;
        auto put = [&](float f) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            out.push_back(u);
        };
        for (Rigidbody2D* rb : rbs) {
            const b2Body* b = physics(world).box2dBody(*rb);
            if (!b) {
                out.push_back(~0u);
                continue;
            }
            put(b->GetPosition().x), put(b->GetPosition().y), put(b->GetAngle());
            put(b->GetLinearVelocity().x), put(b->GetLinearVelocity().y);
            out.push_back(uint32_t(b->GetType()));
        }
        for (const DebugShape& d : physics(world).debugShapes()) {
            put(d.center.x), put(d.center.y), put(d.radius);
            for (Vec2 p : d.points) put(p.x), put(p.y);
            out.push_back(d.trigger);
        }
        out.push_back(uint32_t(entries));
        return out;
    }

  private:
    class Counter final : public Component {
        GF_COMPONENT(Counter)
      public:
        int* entries = nullptr;
        void onTriggerEnter2D(const Contact2D&) override { ++*entries; }
        void onCollisionEnter2D(const Contact2D&) override { ++*entries; }
    };
    Obj add(const char* name, Obj parent) {
        Obj o = world.create(name, parent);
        objects.push_back(o);
        world.add<Counter>(o).entries = &entries;
        return o;
    }
    Obj body(const char* name, Obj parent, BodyType type, Vec2 at) {
        Obj o = add(name, parent);
        o.setLocalPosition({at.x, at.y, 0});
        rbs.push_back(&world.add<Rigidbody2D>(o, type));
        bodies.push_back(o);
        return o;
    }
    void circle(Obj o, float r) {
        world.add<CircleCollider2D>(o, r).setBounciness(0.5f);
        shapes.push_back(o);
    }
    Collider2D& box(Obj o, Vec2 size) {
        shapes.push_back(o);
        return world.add<BoxCollider2D>(o, size);
    }
};

TEST(MarkedWrites, LeaveBox2DAsALookAtEveryBodyAndColliderDoes) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        MarkedWrites marked(false), everyOne(true);
        std::mt19937 a(seed), b(seed);
        for (int i = 0; i < 400; ++i) {
            // Most steps write nothing, so that bodies and colliders settle between writes.
            if (a() % 4 == 0) marked.write(a);
            if (b() % 4 == 0) everyOne.write(b);
            marked.step();
            everyOne.step();
            const auto x = marked.state(), y = everyOne.state();
            if (x != y) {
                ADD_FAILURE() << "seed " << seed << ": the copies part at step " << i;
                break;
            }
        }
    }
}

// The overlap test keeps the answers of kinematic colliders between steps. A field of kinematic
// solids, moving still triggers (static bodies written, kinematic ones moving by their velocity)
// and scene triggers takes the same random changes in two copies; the second asks every answer
// anew at every step. Both must give the same trigger entries, in the same order, with the same
// points and normals.
class TriggerField {
  public:
    World world;
    std::vector<uint32_t> heard;  // every trigger entry, as numbers and bits
    std::vector<Obj> objects;
    std::vector<Rigidbody2D*> kinematics;
    std::vector<Obj> made;  // triggers made on the way
    std::vector<Rigidbody2D*> movers;
    Rigidbody2D* flickers = nullptr;
    Obj hopper;
    int steps = 0;

    explicit TriggerField(bool everyOne) {
        world.log().setCapturing(true);
        physics(world).lookAtEveryOne(everyOne);
        physics(world).setGravity({0, 0});
        for (int i = 0; i < 8; ++i) {
            Obj b = add("ball", BodyType::Kinematic, {-2 + 0.6f * float(i), float(i % 2)});
            world.add<CircleCollider2D>(b, 0.2f);
        }
        Obj slab = add("slab", BodyType::Kinematic, {0, -1});
        world.add<BoxCollider2D>(slab, Vec2{0.8f, 0.2f});
        for (int i = 0; i < 3; ++i) {
            Obj z = add("zone", BodyType::Static, {-1.5f + 1.5f * float(i), 0.5f});
            world.add<BoxCollider2D>(z, Vec2{0.5f, 0.5f}).setTrigger(true);
        }
        for (int i = 0; i < 2; ++i) {
            Obj m = add("mover", BodyType::Kinematic, {-2.5f + 5 * float(i), 0});
            world.add<CircleCollider2D>(m, 0.3f).setTrigger(true);
            movers.push_back(kinematics.back());
        }
        // Leaves a ball and comes back to it within one step each way.
        Obj flicker = add("flicker", BodyType::Kinematic, {-0.2f, 1});
        world.add<CircleCollider2D>(flicker, 0.3f).setTrigger(true);
        flickers = kinematics.back();
        // A static trigger set off a ball and back by its transform.
        hopper = add("hopper", BodyType::Static, {2.2f, 1});
        world.add<CircleCollider2D>(hopper, 0.3f).setTrigger(true);
        for (int i = 0; i < 2; ++i) {
            Obj s = add("scene", std::nullopt, {-0.7f + 1.4f * float(i), -0.5f});
            world.add<CircleCollider2D>(s, 0.25f).setTrigger(true);
        }
    }

    void write(std::mt19937& rng) {
        auto num = [&](float lo, float hi) {
            return lo + (hi - lo) * float(rng() % 1000) / 1000.0f;
        };
        Obj o = objects[rng() % objects.size()];
        switch (rng() % 8) {
            case 0:
            case 1: {
                // A small move, as a tween makes them.
                const Vec3 p = o.localPosition();
                o.setLocalPosition({p.x + num(-0.2f, 0.2f), p.y + num(-0.2f, 0.2f), 0});
                break;
            }
            case 2:
                kinematics[rng() % kinematics.size()]->setVelocity({num(-2, 2), num(-1, 1)});
                break;
            case 3: {
                Collider2D* c = o.find<Collider2D>();
                c->setTrigger(!c->isTrigger());
                break;
            }
            case 4: {
                Collider2D* c = o.find<Collider2D>();
                c->setEnabled(!c->enabled());
                break;
            }
            case 5:
                if (made.size() < 6) {
                    made.push_back(add("made", std::nullopt, {num(-2.5f, 2.5f), num(-1, 1)}));
                    world.add<CircleCollider2D>(made.back(), num(0.1f, 0.4f)).setTrigger(true);
                }
                break;
            case 6:
                if (!made.empty()) {
                    Obj m = made[rng() % made.size()];
                    std::erase(made, m);
                    std::erase(objects, m);
                    m.destroy();
                }
                break;
            default:
                if (auto* rb = o.find<Rigidbody2D>())
                    rb->setBodyType(rb->bodyType() == BodyType::Static ? BodyType::Kinematic
                                                                       : BodyType::Static);
                break;
        }
    }

    // The movers sweep to and fro over the balls, the flicker and the hopper jump off a ball and
    // back: each ball they leave must drop them from its answer, to have them enter again when
    // they come back.
    void step() {
        flickers->setVelocity({steps % 2 == 0 ? 36.0f : -36.0f, 0});
        hopper.setLocalPosition({steps % 4 < 2 ? 2.8f : 2.2f, 1, 0});
        if (steps++ % 40 == 0)
            for (size_t i = 0; i < movers.size(); ++i)
                movers[i]->setVelocity({(steps / 40 + int(i)) % 2 == 0 ? 1.3f : -1.3f, 0});
        world.step();
    }

  private:
    class Ear final : public Component {
        GF_COMPONENT(Ear)
      public:
        std::vector<uint32_t>* heard = nullptr;
        void onTriggerEnter2D(const Contact2D& c) override {
            auto bits = [&](float f) {
                uint32_t u;
                std::memcpy(&u, &f, 4);
                heard->push_back(u);
            };
            heard->push_back(object().id().index);
            heard->push_back(c.other.id().index);
            heard->push_back(c.ownCollider);
            heard->push_back(c.otherCollider);
            bits(c.point.x), bits(c.point.y), bits(c.normal.x), bits(c.normal.y);
        }
    };
    Obj add(const char* name, std::optional<BodyType> type, Vec2 at) {
        Obj o = world.create(name);
        o.setLocalPosition({at.x, at.y, 0});
        if (type) {
            auto& rb = world.add<Rigidbody2D>(o, *type);
            if (*type == BodyType::Kinematic) kinematics.push_back(&rb);
        }
        world.add<Ear>(o).heard = &heard;
        objects.push_back(o);
        return o;
    }
};

TEST(TriggerField, KeepsTheEntriesOfAnAnswerAskedAnewAtEveryStep) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        TriggerField kept(false), asked(true);
        std::mt19937 a(seed), b(seed);
        for (int i = 0; i < 300; ++i) {
            if (a() % 3 == 0) kept.write(a);
            if (b() % 3 == 0) asked.write(b);
            kept.step();
            asked.step();
            if (kept.heard != asked.heard) {
                ADD_FAILURE() << "seed " << seed << ": the copies part at step " << i;
                break;
            }
        }
        EXPECT_GE(kept.heard.size() / 8, 10u) << "seed " << seed << ": too few entries to tell";
    }
}

// What is written and then goes before the next step leaves the marks behind safely: the marks
// hold slots and ids, never the objects, and a slot or id made again belongs to its new owner.
struct LeavingCase {
    const char* name;
    std::function<void(PhysicsTest&, Obj parent, Obj child)> act;
};

void PrintTo(const LeavingCase& c, std::ostream* os) {
    *os << c.name;
}

class Leaving : public PhysicsTest, public ::testing::WithParamInterface<LeavingCase> {};

TEST_P(Leaving, WrittenThenGoneLeavesNothingBehind) {
    physics(world).setGravity({0, 0});
    Obj parent = world.create("parent");
    Obj child = world.create("child", parent);
    child.setLocalPosition({1, 0, 0});
    world.add<Rigidbody2D>(child, BodyType::Kinematic);
    world.add<CircleCollider2D>(child, 0.2f);
    steps(3);  // settled
    GetParam().act(*this, parent, child);
    steps(2);
    // Whatever is left, and anything made in the slots the others left, is where its transform
    // puts it.
    for (const DebugShape& d : physics(world).debugShapes()) {
        ASSERT_TRUE(d.object.alive()) << GetParam().name;
        const Vec3 want = d.object.position();
        EXPECT_NEAR(d.center.x, want.x, 1e-4f) << GetParam().name;
        EXPECT_NEAR(d.center.y, want.y, 1e-4f) << GetParam().name;
    }
    EXPECT_EQ(errors(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Marks, Leaving,
    ::testing::Values(
        LeavingCase{"ParentWrittenAndDestroyed",
                    [](PhysicsTest& t, Obj parent, Obj) {
                        parent.setPosition({2, 2, 0});
                        t.world.destroy(parent);
                    }},
        LeavingCase{"ChildWrittenAndDestroyed",
                    [](PhysicsTest& t, Obj, Obj child) {
                        child.setLocalPosition({0, 3, 0});
                        child.get<CircleCollider2D>()->setRadius(0.5f);
                        child.get<Rigidbody2D>()->setGravityScale(2);
                        t.world.destroy(child);
                    }},
        LeavingCase{"WrittenDestroyedAndItsSlotsMadeAgain",
                    [](PhysicsTest& t, Obj parent, Obj) {
                        parent.setPosition({-2, 0, 0});
                        t.world.destroy(parent);
                        t.world.step();  // gone: its object, body and collider slots are free
                        Obj again = t.world.create("again");
                        again.setPosition({4, -1, 0});
                        t.world.add<Rigidbody2D>(again, BodyType::Static);
                        t.world.add<CircleCollider2D>(again, 0.3f);
                        t.world.step();
                        again.setPosition({5, 1, 0});  // written once settled
                    }},
        LeavingCase{"ComponentsWrittenAndDisabled",
                    [](PhysicsTest& t, Obj, Obj child) {
                        child.get<CircleCollider2D>()->setRadius(0.4f);
                        child.get<CircleCollider2D>()->setEnabled(false);
                        child.get<Rigidbody2D>()->setVelocity({1, 0});
                        child.get<Rigidbody2D>()->setEnabled(false);
                        t.world.step();
                        child.setLocalPosition({0, -2, 0});
                        child.get<Rigidbody2D>()->setEnabled(true);
                        child.get<CircleCollider2D>()->setEnabled(true);
                    }},
        LeavingCase{"ReparentedUnderANewObjectThenItMoves",
                    [](PhysicsTest& t, Obj, Obj child) {
                        Obj fresh = t.world.create("fresh");
                        t.world.setParent(child, fresh, false);
                        t.world.step();
                        fresh.setPosition({-3, 3, 0});  // not watched until the child came
                    }},
        LeavingCase{"ItsObjectDeactivatedWrittenAndActivated",
                    [](PhysicsTest& t, Obj parent, Obj) {
                        parent.setActive(false);
                        t.world.step();
                        parent.setLocalEuler({0, 0, 90});
                        parent.setActive(true);
                    }}),
    [](const ::testing::TestParamInfo<LeavingCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace gf
