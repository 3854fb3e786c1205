#pragma once
// The world's 2D physics on Box2D 2.4: 1 unit = 1 m, gravity (0, -9.81), steps of 1/60 s with
// 8 velocity and 3 position iterations. Each step runs as: sync (new bodies and fixtures, body
// settings, transforms of moved objects into Box2D), the Box2D step, write-back of moved bodies
// into their transforms, our own overlap test for trigger pairs Box2D does not pair (kinematic
// with kinematic or static), then the step's trigger entries and then its contact entries go to
// every component of both objects. Nothing touches Box2D while it steps.
// Most of a field sits still between steps: a body, a collider or a kinematic collider's overlap
// answer whose numbers keep their bits since the last step (the object's and its parents'
// transform, the component's scene values, what it overlaps) is passed over with a few compares.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.hpp"
#include "platform/physics/collider2d.hpp"
#include "platform/physics/pair_counts.hpp"
#include "platform/physics/rigidbody2d.hpp"
#include "platform/physics/slot_marks.hpp"

struct b2AABB;
class b2World;
class b2Body;
class b2Fixture;
class b2Joint;
class b2Contact;

namespace gf {

// One shape in world coordinates, for the debug overlay.
struct DebugShape {
    enum class Kind : uint8_t { Circle, Polygon, Edge };
    Kind kind = Kind::Circle;
    Vec2 center;               // circle
    float radius = 0;          // circle
    std::vector<Vec2> points;  // polygon outline or the edge's two ends
    bool trigger = false;
    Obj object;  // the collider's object
};

class PhysicsSystem final : public System {
  public:
    static constexpr int kVelocityIterations = 8;
    static constexpr int kPositionIterations = 3;

    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    void fixedStep(World& world, float dt) override;
    void sceneUnloaded(World& world) override;

    Vec2 gravity() const;
    void setGravity(Vec2 g);

    // Every shape Box2D holds, in world coordinates (triggers flagged).
    std::vector<DebugShape> debugShapes() const;
    // Whether the front end draws them; a key toggles it.
    bool debugDraw() const { return debugDraw_; }
    void setDebugDraw(bool on) { debugDraw_ = on; }
    void toggleDebugDraw() { debugDraw_ = !debugDraw_; }

    size_t bodyCount() const;      // registered Rigidbody2D components
    size_t colliderCount() const;  // registered colliders

    // ---- engine use: components register and read their Box2D state through these
    void addBody(Rigidbody2D& rb);
    void removeBody(Rigidbody2D& rb);
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c);
    b2Body* box2dBody(const Rigidbody2D& rb) const;  // nullptr until the first sync
    // For checking: every body and collider is looked at in every step, as if each had been
    // written, and every kinematic collider asks the overlap test anew (what the physics
    // decides must not change with it).
    void lookAtEveryOne(bool on) { everyOne_ = on; }
    // A setter wrote a registered body's settings or collider's inputs (by slot).
    void noteBodyChanged(int32_t slot);
    void noteColliderChanged(int32_t slot);
    Log& log() { return world_->log(); }

  private:
    struct Local;
    struct BodyRec;
    struct ColliderRec;
    struct Side {
        Obj object;      // the collider's object
        Obj bodyObject;  // the object with its body (the collider's own on the scene body)
        uint32_t serial = 0;
        Vec2 centre;    // the collider's centre, for trigger entries
        Vec2 velocity;  // its body's velocity at the entry
    };
    struct Entry {
        Side a, b;
        Vec2 point, normal;  // normal from a towards b
        bool trigger = false;
    };
    struct Candidate;
    class Listener;

    // What the next sync looks at (physics_system.cpp): the bodies and colliders a write may
    // have reached since they were last found agreeing with Box2D.
    void watchUp(GameObject* g);
    void drainWritten();
    void forgetWritten();
    void markBelow(const GameObject& g);           // the bodies and colliders on it and under it
    void markColliders(ObjId id);                  // the colliders on the object
    void markBodiesBelow(const GameObject& g);     // the bodies under it
    void noteBodiesBelow(const GameObject& g);     // the bodies above it have one below
    void recheckRidersBelow(const GameObject& g);  // the riders' list asks the bodies under it
    // Body sync and write-back (body_sync.cpp).
    void syncBodies(float dt);
    void visitBody(BodyRec& r, float dt, const GameObject*& root, Affine& rootWorld);
    static bool bodySettled(const BodyRec& r);
    static bool poseUnchanged(const BodyRec& r);
    static bool underKeptRoot(const BodyRec& r);
    void syncBodyPose(BodyRec& r, const Affine* rootWorld = nullptr);
    static bool keepChain(BodyRec& r);
    void noteOwnScale(BodyRec& r);
    static void bodyTrig(BodyRec& r);  // cosA and sinA of the body's angle, made when it changed
    void applyBodySettings(BodyRec& r, float dt);
    void applyBodyPass();  // freeze joints and masses due
    void passDue(const BodyRec& r);
    void rebuildJoint(BodyRec& r);
    void applyMass(BodyRec& r);
    void noteWrites(BodyRec& r);
    void writeBack();
    bool bodyAbove(const BodyRec& r) const;
    void recheckRider(const BodyRec& r);
    void updateRiders();  // the riders' list as the bodies stand
    bool belowAMovedBody(const BodyRec& r) const;
    // Collider sync (collider_sync.cpp).
    void syncColliders();
    void visitCollider(ColliderRec& c, uint64_t tree);
    bool sameShapeAndMaterial(const ColliderRec& c) const;
    static bool sameRoot(ColliderRec& c, const GameObject& g);
    static void composeInBody(BodyRec& br, const ColliderRec& c, float L[6]);
    static bool quickable(ColliderRec& c, const BodyRec* br);
    static void noteInputs(ColliderRec& c);
    static void noteMade(ColliderRec& c, const BodyRec* br);
    static bool keepChainUpTo(ColliderRec& c, const GameObject* top);
    bool chainKept(ColliderRec& c, uint64_t tree, ObjId top) const;
    void buildFixtures(ColliderRec& c, const float L[6]);
    void destroyFixtures(ColliderRec& c, bool suppressEnds);
    // The overlap test for trigger pairs Box2D does not pair (trigger_overlaps.cpp).
    void touch(BodyRec& r);
    void relist(const ColliderRec& c);
    void relistBody(int32_t slot);
    void rebuildOverlapLists();
    static void keepStill(BodyRec& r);
    bool updateOverlapLists();
    void stillTriggerBounds();
    void findKinematicOverlaps();
    bool keepsPastMovedTriggers(const ColliderRec& k, const b2AABB& around) const;
    void retest(ColliderRec& k);
    void findOverlapsOf(ColliderRec& k, std::vector<Candidate>& found);
    template <class Hit>
    void triggersMeeting(const b2AABB& solid, Hit&& hit) const;
    // Contact entries and their delivery (contact_events.cpp).
    void beginContact(b2Contact* contact);
    void endContact(b2Contact* contact);
    Side sideOf(const ColliderRec& c, const b2Fixture* f) const;
    bool inLimbo(uint64_t key, bool take);
    void endLimbo();  // pairs excused long enough
    void dispatch();
    void deliver(const Entry& e);
    // Registration's look-ups (physics_system.cpp).
    int32_t findBody(GameObject* g) const;
    ColliderRec* recOf(const b2Fixture* f);
    static uint64_t pairKey(uint32_t a, uint32_t b);

    World* world_;
    std::unique_ptr<b2World> b2_;
    std::unique_ptr<Listener> listener_;
    b2Body* sceneBody_ = nullptr;  // holds colliders with no body, and freeze joints
    std::vector<BodyRec> bodies_;
    std::vector<int32_t> freeBodies_;
    std::vector<ColliderRec> colliders_;
    std::vector<int32_t> freeColliders_;
    struct ObjBody {
        uint32_t gen = 0;
        int32_t body = -1;
    };
    std::vector<ObjBody> bodyByObject_;  // by object slot index
    struct ObjColliders {
        uint32_t gen = 0;
        int32_t first = -1;  // through ColliderRec::nextOnObject
    };
    std::vector<ObjColliders> collidersByObject_;  // by object slot index
    // Most bodies and colliders sit still between steps. Every object a body or collider hangs on
    // (its own and those above it) is watched: its transform writes are listed in watch_, and
    // each step marks the bodies and colliders on and under the objects listed. Those marked, and
    // those whose last look did not leave them agreeing with Box2D, are looked at (in slot
    // order, as a look at every one would meet them). A change of parent counts as a write.
    TransformWatch watch_;
    SlotMarks bodyMarks_;
    SlotMarks colliderMarks_;
    bool everyOne_ = false;
    uint32_t nextColliderId_ = 1;
    uint64_t bodiesVersion_ = 1;  // goes up as bodies come and go

    // Pairs Box2D reports touching (count of touching fixture pairs), pairs whose contacts
    // ended only because we rebuilt a fixture or switched a body type (they do not enter again),
    // and the pairs our own test found overlapping at the end of the last step (sorted).
    PairCounts touching_;
    std::vector<std::pair<uint64_t, uint64_t>> limbo_;  // pair, step it ended in
    std::vector<uint64_t> overlaps_;
    std::vector<uint64_t> overlapScratch_;
    std::vector<Candidate> candidates_;
    std::vector<b2Fixture*> hits_;
    // Goes up whenever a fixture is made or removed, a trigger flag or a body type switches, or
    // a collider comes or goes (the riders' list below is of it).
    uint64_t fixturesVersion_ = 1;
    // The overlap test's lists below are made once (listsVersion_ 1) and then changed as the
    // colliders noted in relisted_ (by slot, marked in relistMark_) and the bodies in
    // relistedBodies_ change (fixtures made or removed on them, or a type switch).
    uint64_t listsVersion_ = 0;
    std::vector<int32_t> relisted_;
    std::vector<uint8_t> relistMark_;
    std::vector<int32_t> relistedBodies_;
    std::vector<int32_t> switchedBodies_;  // bodies whose type switched: their colliders relist
    std::vector<int32_t> retestSoon_;      // kinematic colliders to ask again at the next test
    std::vector<const b2Fixture*> newTriggers_;  // still triggers made since the last test
    uint64_t stillEpoch_ = 0;  // goes up as the still triggers move or the lists are made
    bool overlapsReset_ = false;
    std::vector<int32_t> kinematic_;           // slots of colliders on kinematic bodies
    std::vector<int32_t> kinematicTriggers_;   // those of them that are triggers
    std::vector<b2Fixture*> stillTriggers_;    // trigger fixtures on bodies that are not dynamic
    std::vector<int32_t> stillTriggerOwners_;  // their colliders' slots (in slot order)
    std::vector<float> triggerBounds_;         // their boxes
    std::vector<int32_t> kinBodyOf_;           // by collider slot: the body whose kin holds it
    std::vector<int32_t> touched_;             // bodies moved since the last test, maybe still
    std::vector<int32_t> movedStill_;          // still bodies that did move since the last test
    std::vector<const b2Fixture*> movedTriggers_;  // their trigger fixtures
    bool changedFound_ = false;                    // some collider's answer changed this step
    bool answersDropped_ = false;                  // an answer left the lists with its collider
    SlotMarks passMarks_;                          // bodies whose mass or freeze joint may be due
    std::vector<Candidate> scratchFound_;
    // Bodies written back by this step; bodies that are not dynamic with a body above them (they
    // ride along with it when it moves), listed for the tree and fixtures' versions.
    std::vector<BodyRec*> movedNow_;
    std::vector<int32_t> riders_;
    std::vector<int32_t> writers_;  // bodies the write-back looks at (writes), by slot
    bool writersDirty_ = true;
    std::vector<int32_t> ridersRecheck_;  // bodies whose own place in the list may have changed
    uint64_t ridersTree_ = ~uint64_t(0);
    bool ridersDirty_ = true;     // a change that may reach the bodies under one
    bool ridersNeedTree_ = true;  // a body not seen may ride (found through the tree)
    uint64_t stepCount_ = 0;
    bool suppressEnds_ = false;
    bool stepping_ = false;
    std::vector<Entry> triggerEntries_;
    std::vector<Entry> contactEntries_;
    ShapeDesc scratch_;
    std::string scratchError_;
    bool debugDraw_ = false;
};

// The world's physics, made on first use.
PhysicsSystem& physics(World& world);

}  // namespace gf
