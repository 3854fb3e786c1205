#pragma once
// The physics system's own records and the few helpers its parts share. The system is split by
// concept, as Box2D v3 splits its own: registration and the step in order (physics_system.cpp),
// body sync and write-back (body_sync.cpp), collider sync (collider_sync.cpp), our overlap test
// for the trigger pairs Box2D does not pair (trigger_overlaps.cpp), and contact entries and their
// delivery (contact_events.cpp). Only those files include this header.
#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/physics/physics_system.hpp"

// The per-step checks are a few compares; a call around them would cost as much again.
#if defined(__GNUC__)
#define GF_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define GF_ALWAYS_INLINE inline
#endif

namespace gf {

namespace physics_internal {

inline constexpr float kPoseTolerance = 1e-5f;   // m: closer than this, body and transform agree
inline constexpr float kAngleTolerance = 1e-4f;  // degrees
inline constexpr float kMinRadius = 1e-4f;       // m: a circle scaled below this takes no part
inline constexpr float kMinArea = 1e-6f;         // m^2: Box2D's centroid needs some area
inline constexpr float kMaxCoordinate = 1e5f;    // m: the broad phase's precision ends here
inline constexpr float kWeld = 0.5f * b2_linearSlop;  // m: Box2D welds points nearer

inline b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}

inline Vec2 fromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

inline bool usable(Vec2 p) {
    return finite(p) && std::fabs(p.x) < kMaxCoordinate && std::fabs(p.y) < kMaxCoordinate;
}

// The same bits: the same numbers for every test below (a zero of the other sign, or NaN,
// takes the long way, which decides as before).
template <class T>
inline bool sameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// The bits of two numbers that differ (zero: the same bits), to test several at once without
// a branch for each.
GF_ALWAYS_INLINE uint32_t bitsApart(float a, float b) {
    uint32_t x, y;
    std::memcpy(&x, &a, 4);
    std::memcpy(&y, &b, 4);
    return x ^ y;
}

GF_ALWAYS_INLINE uint64_t bitsApart(Vec2 a, Vec2 b) {
    uint64_t x, y;
    std::memcpy(&x, &a, 8);
    std::memcpy(&y, &b, 8);
    return x ^ y;
}

inline bool near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance * (1.0f + std::fabs(a));
}

}  // namespace physics_internal
using namespace physics_internal;

// An object's own transform numbers as far as the physics reads them: x and y of its position
// and scale, and its turn about z (depth and the other turns move no body and shape no outline).
// With them the object's transform version they were read at, or last found equal at: while the
// object's version stays there, no setter has written it and the numbers are these (one compare
// instead of five).
struct PhysicsSystem::Local {
    Vec2 pos, scale;
    float angle = 0;
    mutable uint32_t version = 0;
    void keep(const GameObject& g) {
        pos = g.localPosition().xy();
        angle = g.localEuler().z;
        scale = g.localScale().xy();
        version = g.transformVersion();
    }
    GF_ALWAYS_INLINE bool same(const GameObject& g) const {
        const uint32_t v = g.transformVersion();
        if (v == version) return true;
        // Written since: the numbers tell (a write of the same numbers leaves them the same).
        if ((bitsApart(g.localPosition().xy(), pos) | bitsApart(g.localScale().xy(), scale) |
             bitsApart(g.localEuler().z, angle)) != 0)
            return false;
        version = v;
        return true;
    }
};

struct PhysicsSystem::BodyRec {
    Rigidbody2D* comp = nullptr;
    GameObject* go = nullptr;
    ObjId objId;
    b2Body* body = nullptr;
    b2Joint* joint = nullptr;  // holds frozen position axes
    Vec2 pos;                  // the pose body and transform last agreed on
    float angle = 0;           // degrees
    float cosA = 1, sinA = 0;
    float trigAngle = std::numeric_limits<float>::quiet_NaN();  // the angle cosA and sinA are of
    Affine root;  // a root object's turn and scale, made from rootAngle and rootScale
    float rootAngle = 0, rootCos = 1, rootSin = 0;
    Vec3 rootScale;
    bool rootKnown = false;
    bool isRoot = false;  // at the last sync
    // The object's own transform numbers and those of the objects above it (up to kChain of
    // them), as the last sync left them agreed with the body (or the write-back wrote them): the
    // same numbers under the same parents again leave nothing to do.
    static constexpr int kChain = 2;
    bool seen = false;
    uint8_t seenUp = 0;  // the objects above it that are kept; the top one is a root
    Local seenOwn;
    ObjId seenIds[kChain];
    const GameObject* seenObjs[kChain]{};  // the same objects while their ids match
    Local seenChain[kChain];
    // Goes up whenever the pose the body and its transform agree on, or the world transform
    // kept with it, may have changed: colliders on the body's own object made from an older
    // stamp look again.
    uint32_t poseStamp = 0;
    // The object's scale down its parents (x and y, signed), and whether every object above it
    // is scaled alike on x and y: then a collider on the object itself lies in the body's space
    // unturned and scaled by ownScale alone (the body takes the object's world turn). Its stamp
    // goes up whenever either changes.
    Vec2 ownScale{1, 1};
    bool ownDiagonal = false;
    uint32_t scaleStamp = 0;
    // The body type and freezes the last settings pass applied (-1: none yet); with them and
    // every other setting equal to the applied ones and nothing pending, the pass has no work.
    int8_t appliedType = -1;
    bool movedNow = false;  // written back by this step
    Affine world;           // the object's world transform at this sync
    // Under a kept root: the world transform last made from the root's and the object's
    // numbers, with the object's own turn and scale it was made from (valid while the sync
    // keeps finding the same root with the same numbers).
    bool keptValid = false;
    Affine keptWorld;
    float keptAngle = 0;
    Vec3 keptScale;
    bool worldKnown = false;  // world holds all of it (the write-back keeps only its position)
    Vec2 frozenPos;
    Constraints appliedConstraints = Constraints::None;
    float appliedGravity = 1, appliedDrag = 0, appliedAngularDrag = 0, appliedMass = 1;
    // The component's settings version when the sync last found every setting applied and
    // nothing pending: while it stays, no setter has run and that still holds.
    bool settingsSeen = false;
    uint32_t settingsVersion = 0;
    float userOmega = 0;              // rad/s to restore after a turning step
    std::optional<float> turnTarget;  // degrees, for the step that turns the body
    float testedPose[4]{};            // Box2D's transform of it as the overlap test last saw it
    bool movedSinceTest = false;
    bool still = false;         // in the overlap test's list of bodies that are not dynamic
    bool writes = false;        // dynamic, or kinematic and moving: the write-back looks at it
    bool listedWriter = false;  // in the write-back's list
    bool touched = false;       // moved by us or by its own velocity since the last test
    std::vector<int32_t> kin;   // its colliders in the overlap test's kinematic list
    bool massDirty = true;
    bool jointDirty = true;
    bool badPose = false;
    bool badSettings = false;
    bool live = false;
    // Some collider on its object has followed its pose (Made::Other): a move marks them.
    mutable bool poseFollowed = false;
    // Some body may sit under its object (a move of it marks them); worked out again with the
    // tree.
    bool bodiesBelow = false;
};

struct PhysicsSystem::Candidate {
    uint64_t key;
    uint32_t order;  // place in the step's list, for pairs found twice
    int32_t a, b;    // the two colliders' slots
    b2Fixture* fa;
    b2Fixture* fb;
};

struct PhysicsSystem::ColliderRec {
    Collider2D* comp = nullptr;
    GameObject* go = nullptr;
    uint32_t id = 0;    // new for every registration: a re-enabled collider enters again
    int32_t body = -2;  // a body slot, -1 the scene body, -2 not placed yet
    std::vector<b2Fixture*> fixtures;
    ShapeDesc built;  // what the fixtures were made from
    float L[6]{};     // collider object's local space to its body's space
    bool hasBuilt = false;
    // How L was made when built: on its body's own object from the body's ownScale alone, or
    // (on the scene body) from a root object's local transform, which is kept to see it unchanged,
    // or from the world transform of an object under parents (walls, the glass, doors), whose
    // own and parents' transform numbers are kept for the same.
    // On an object under its body's object (the ring's pieces), its space is its own and its
    // parents' transform numbers up to the body's object under the body's scale alone, kept the
    // same way.
    enum class Made : uint8_t {
        Other,
        OwnScale,
        SceneRoot,
        SceneChain,
        BodyChain
    } made = Made::Other;
    Vec3 madePos, madeScale;
    float madeAngle = 0;
    uint32_t madeVersion = 0;  // the object's transform version at madePos... (as Local keeps it)
    struct Link {
        ObjId id;
        const GameObject* obj = nullptr;  // the same object while the id above it matches
        Local local;
    };
    // SceneChain: the collider's object, then each one above it; BodyChain: the same up to the
    // body's object, which is not among them.
    std::vector<Link> chain;
    // The collider as its own class (one of them), and the scene values its outline was made
    // from: the same bits make the same outline.
    const CircleCollider2D* circle = nullptr;
    const BoxCollider2D* box = nullptr;
    const std::vector<Vec2>* points = nullptr;  // an edge's or a polygon's
    bool inputsKnown = false;
    // The component's inputs version when its scene values, trigger flag and material were last
    // found the ones built (any change on our side to what they are compared with clears it).
    mutable bool inputsSeen = false;
    mutable uint32_t inputsVersion = 0;
    // Ended the last sync built and agreed, on its body's own object or on the scene body from a
    // root object: while the space it was made in and the scene values keep their bits, there is
    // nothing to look at.
    bool quick = false;
    uint32_t quickStamp = 0;  // its body's scale stamp (OwnScale) or pose stamp then
    Vec2 madeOffset, madeSize;
    float madeRadius = 0;
    std::vector<Vec2> madePoints;
    bool trigger = false;
    float bounciness = 0, friction = 0;
    bool badLogged = false;
    bool live = false;
    ObjId objId;                // its object's (the object may be half torn down at removal)
    int32_t nextOnObject = -1;  // the next collider on the same object
    uint64_t placedTree = 0;    // the world's shape and our bodies when its owner was last found
    uint64_t placedBodies = 0;
    // On a kinematic body: what the overlap test found for it, and the fixtures' version and
    // the still triggers' epoch it was found at.
    std::vector<Candidate> found;
    uint64_t foundVersion = 0, foundEpoch = 0;
};

class PhysicsSystem::Listener final : public b2ContactListener {
  public:
    explicit Listener(PhysicsSystem& s) : s_(s) {}
    void BeginContact(b2Contact* c) override { s_.beginContact(c); }
    void EndContact(b2Contact* c) override { s_.endContact(c); }

  private:
    PhysicsSystem& s_;
};

// Marks a body whose mass or freeze joint is to be made before the step.
inline void PhysicsSystem::passDue(const BodyRec& r) {
    passMarks_.mark(int32_t(&r - bodies_.data()));
}

// Lists a body the overlap test looks at again: moved by us or by its own velocity.
inline void PhysicsSystem::touch(BodyRec& r) {
    if (r.touched) return;
    r.touched = true;
    touched_.push_back(int32_t(&r - bodies_.data()));
}

}  // namespace gf
