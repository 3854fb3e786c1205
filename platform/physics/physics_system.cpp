#include "platform/physics/physics_system.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/physics/format.hpp"

// The per-step checks are a few compares; a call around them would cost as much again.
#if defined(__GNUC__)
#define GF_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define GF_ALWAYS_INLINE inline
#endif

namespace gf {

namespace {
constexpr float kPoseTolerance = 1e-5f;        // m: closer than this, body and transform agree
constexpr float kAngleTolerance = 1e-4f;       // degrees
constexpr float kMinRadius = 1e-4f;            // m: a circle scaled below this takes no part
constexpr float kMinArea = 1e-6f;              // m^2: Box2D's centroid needs some area
constexpr float kMaxCoordinate = 1e5f;         // m: the broad phase's precision ends here
constexpr float kWeld = 0.5f * b2_linearSlop;  // Box2D merges polygon points closer than this

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 fromB2(const b2Vec2& v) {
    return {v.x, v.y};
}
bool usable(Vec2 p) {
    return finite(p) && std::fabs(p.x) < kMaxCoordinate && std::fabs(p.y) < kMaxCoordinate;
}
float cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Convex hull, counter-clockwise without collinear points, of up to 8 points welded the way
// Box2D welds them. Answers the hull's size; below 3 the points make no polygon.
int convexHull(const b2Vec2* in, int n, b2Vec2* out) {
    Vec2 pts[b2_maxPolygonVertices];
    int m = 0;
    for (int i = 0; i < n; ++i) {
        Vec2 p = fromB2(in[i]);
        bool unique = true;
        for (int j = 0; j < m && unique; ++j) unique = (p - pts[j]).length() >= kWeld;
        if (unique) pts[m++] = p;
    }
    if (m < 3) return 0;
    for (int i = 1; i < m; ++i)  // at most 8 points: insertion sort by x, then y
        for (int j = i; j > 0 && (pts[j].x < pts[j - 1].x ||
                                  (pts[j].x == pts[j - 1].x && pts[j].y < pts[j - 1].y));
             --j)
            std::swap(pts[j], pts[j - 1]);
    Vec2 hull[2 * b2_maxPolygonVertices];
    int k = 0;
    for (int i = 0; i < m; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    for (int i = m - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    k -= 1;  // the last point repeats the first
    if (k < 3) return 0;
    float area = 0;
    for (int i = 0; i < k; ++i) area += cross(hull[0], hull[i], hull[(i + 1) % k]);
    if (area * 0.5f < kMinArea) return 0;
    for (int i = 0; i < k; ++i) out[i] = toB2(hull[i]);
    return k;
}

Vec2 shapeCentre(const b2Fixture* f) {
    const b2Transform& xf = f->GetBody()->GetTransform();
    const b2Shape* s = f->GetShape();
    switch (s->GetType()) {
        case b2Shape::e_circle:
            return fromB2(b2Mul(xf, static_cast<const b2CircleShape*>(s)->m_p));
        case b2Shape::e_polygon:
            return fromB2(b2Mul(xf, static_cast<const b2PolygonShape*>(s)->m_centroid));
        case b2Shape::e_edge: {
            auto* e = static_cast<const b2EdgeShape*>(s);
            return fromB2(b2Mul(xf, 0.5f * (e->m_vertex1 + e->m_vertex2)));
        }
        default:
            return fromB2(xf.p);
    }
}

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic:
            return b2_dynamicBody;
        case BodyType::Kinematic:
            return b2_kinematicBody;
        default:
            return b2_staticBody;
    }
}

// A dynamic body frozen on every axis is held by Box2D as kinematic: it pushes and is never
// pushed.
b2BodyType effectiveType(const Rigidbody2D& rb) {
    if (rb.bodyType() == BodyType::Dynamic && has(rb.constraints(), Constraints::FreezeAll))
        return b2_kinematicBody;
    return toB2(rb.bodyType());
}

// A parent's world transform, its inverse and its world turn, made once for the bodies under it
// that one write-back moves (they share their parent: the waiting and falling wave balls).
struct ParentPose {
    const GameObject* parent = nullptr;
    Affine world, inverse;
    float degrees = 0;
    const ParentPose& of(const GameObject& p) {
        if (parent != &p) {
            parent = &p;
            world = p.localToWorld();
            inverse = world.inverse();
            degrees = p.worldRotation();
        }
        return *this;
    }
    // Moving g moves what is under it: the parent kept may be among it.
    void moved(const GameObject& g) {
        for (const GameObject* q = parent; q; q = q->parent().get())
            if (q == &g) {
                parent = nullptr;
                return;
            }
    }
};

// Moves a transform to a world pose, keeping its z; parent is the object's parent (or null).
GF_ALWAYS_INLINE void writePose(GameObject& g, const GameObject* parent, Vec2 p, float degrees,
                                ParentPose& kept) {
    if (parent) {
        // The object's world z is its own plus the parent's, and the new local position is the
        // world one brought under the parent.
        const ParentPose& pp = kept.of(*parent);
        g.localPosition = pp.inverse.apply({p.x, p.y, g.localPosition.z + pp.world.tz});
        g.localEuler.z = degrees - pp.degrees;
    } else {
        g.localPosition.x = p.x;
        g.localPosition.y = p.y;
        g.localEuler.z = degrees;
        // The parent kept may be under g (under parents it is g's own parent, which is not).
        if (!g.children().empty()) kept.moved(g);
    }
}
void writePose(GameObject& g, Vec2 p, float degrees) {
    ParentPose once;
    writePose(g, g.parent().get(), p, degrees, once);
}

// The same bits: the same numbers for every test below (a zero of the other sign, or NaN,
// takes the long way, which decides as before).
template <class T>
bool sameBits(const T& a, const T& b) {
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

bool near(float a, float b, float tolerance) {
    return std::fabs(a - b) <= tolerance * (1.0f + std::fabs(a));
}

struct FixtureQuery final : b2QueryCallback {
    std::vector<b2Fixture*>* found;
    bool ReportFixture(b2Fixture* f) override {
        found->push_back(f);
        return true;
    }
};
}  // namespace

// ------------------------------------------------------------------ records

// An object's own transform numbers as far as the physics reads them: x and y of its position
// and scale, and its turn about z (depth and the other turns move no body and shape no outline).
struct PhysicsSystem::Local {
    Vec2 pos, scale;
    float angle = 0;
    void keep(const GameObject& g) {
        pos = g.localPosition.xy();
        angle = g.localEuler.z;
        scale = g.localScale.xy();
    }
    GF_ALWAYS_INLINE bool same(const GameObject& g) const {
        return (bitsApart(g.localPosition.xy(), pos) | bitsApart(g.localScale.xy(), scale) |
                bitsApart(g.localEuler.z, angle)) == 0;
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
    bool movedNow = false;    // written back by this step
    Affine world;             // the object's world transform at this sync
    bool worldKnown = false;  // world holds all of it (the write-back keeps only its position)
    Vec2 frozenPos;
    Constraints appliedConstraints = Constraints::None;
    float appliedGravity = 1, appliedDrag = 0, appliedAngularDrag = 0, appliedMass = 1;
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
};

struct PhysicsSystem::Candidate {
    uint64_t key;
    uint32_t order;  // place in the step's list, for pairs found twice
    ColliderRec* a;
    ColliderRec* b;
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
    enum class Made : uint8_t { Other, OwnScale, SceneRoot, SceneChain } made = Made::Other;
    Vec3 madePos, madeScale;
    float madeAngle = 0;
    struct Link {
        ObjId id;
        const GameObject* obj = nullptr;  // the same object while the id above it matches
        Local local;
    };
    std::vector<Link> chain;  // SceneChain: the collider's object, then each one above it
    // The collider as its own class (one of them), and the scene values its outline was made
    // from: the same bits make the same outline.
    const CircleCollider2D* circle = nullptr;
    const BoxCollider2D* box = nullptr;
    const std::vector<Vec2>* points = nullptr;  // an edge's or a polygon's
    bool inputsKnown = false;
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
    uint64_t placedTree = 0;  // the world's shape and our bodies when its owner was last found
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

// ------------------------------------------------------------------ set-up

PhysicsSystem::PhysicsSystem(World& world)
    : world_(&world),
      b2_(std::make_unique<b2World>(b2Vec2(0.0f, -9.81f))),
      listener_(std::make_unique<Listener>(*this)) {
    b2_->SetContactListener(listener_.get());
    b2BodyDef def;
    sceneBody_ = b2_->CreateBody(&def);
}

PhysicsSystem::~PhysicsSystem() {
    // Components still registered (none when the World goes down in order) forget us.
    for (auto& r : bodies_)
        if (r.live) r.comp->slot_.reset();
    for (auto& c : colliders_)
        if (c.live) c.comp->slot_.reset();
    b2_->SetContactListener(nullptr);
}

PhysicsSystem& physics(World& world) {
    if (auto* p = world.system<PhysicsSystem>()) return *p;
    return world.addSystem(std::make_unique<PhysicsSystem>(world));
}

Vec2 PhysicsSystem::gravity() const {
    return fromB2(b2_->GetGravity());
}

void PhysicsSystem::setGravity(Vec2 g) {
    if (!finite(g)) {
        log().error("physics: gravity " + formatVec(g) + " refused; pass finite numbers");
        return;
    }
    b2_->SetGravity(toB2(g));
}

size_t PhysicsSystem::bodyCount() const {
    return size_t(std::count_if(bodies_.begin(), bodies_.end(), [](auto& r) { return r.live; }));
}

size_t PhysicsSystem::colliderCount() const {
    return size_t(
        std::count_if(colliders_.begin(), colliders_.end(), [](auto& c) { return c.live; }));
}

void PhysicsSystem::sceneUnloaded(World&) {
    triggerEntries_.clear();
    contactEntries_.clear();
    overlaps_.clear();
    overlapsReset_ = true;
    limbo_.clear();
}

// ------------------------------------------------------------------ registration

void PhysicsSystem::addBody(Rigidbody2D& rb) {
    GameObject* g = rb.object().get();
    if (!g || rb.slot_.registered()) return;
    const ObjId id = g->handle().id();
    if (bodyByObject_.size() <= id.index) bodyByObject_.resize(id.index + 1);
    ObjBody& ob = bodyByObject_[id.index];
    if (ob.gen == id.gen && ob.body >= 0) {
        log().error("physics: '" + g->name +
                    "' has a second Rigidbody2D; remove it (only the first one moves the object)");
        return;
    }
    int32_t slot;
    if (!freeBodies_.empty()) {
        slot = freeBodies_.back();
        freeBodies_.pop_back();
    } else {
        slot = int32_t(bodies_.size());
        bodies_.emplace_back();
    }
    BodyRec& r = bodies_[size_t(slot)];
    r = BodyRec{};
    r.comp = &rb;
    r.go = g;
    r.objId = id;
    r.live = true;
    ob = {id.gen, slot};
    ++bodiesVersion_;
    rb.slot_.system = this;
    rb.slot_.index = slot;
}

void PhysicsSystem::removeBody(Rigidbody2D& rb) {
    if (!rb.slot_.registered()) return;
    const int32_t slot = rb.slot_.index;
    BodyRec& r = bodies_[size_t(slot)];
    // Its colliders lose their fixtures with the body and find their new owner at the next sync.
    ++fixturesVersion_;
    for (auto& c : colliders_)
        if (c.live && c.body == slot) {
            c.fixtures.clear();
            c.body = -2;
            c.hasBuilt = false;
            c.quick = false;
        }
    if (r.joint) b2_->DestroyJoint(r.joint);
    if (r.body) b2_->DestroyBody(r.body);
    // The object may be half torn down here; only its id is read.
    const ObjId id = r.objId;
    if (id.index < bodyByObject_.size() && bodyByObject_[id.index].body == slot)
        bodyByObject_[id.index] = {};
    r = BodyRec{};
    ++bodiesVersion_;
    writersDirty_ = true;
    freeBodies_.push_back(slot);
    rb.slot_.reset();
}

void PhysicsSystem::addCollider(Collider2D& c) {
    GameObject* g = c.object().get();
    if (!g || c.slot_.registered()) return;
    int32_t slot;
    if (!freeColliders_.empty()) {
        slot = freeColliders_.back();
        freeColliders_.pop_back();
    } else {
        slot = int32_t(colliders_.size());
        colliders_.emplace_back();
    }
    ColliderRec& r = colliders_[size_t(slot)];
    r = ColliderRec{};
    r.comp = &c;
    r.go = g;
    r.id = nextColliderId_++;
    r.live = true;
    r.circle = componentAs<CircleCollider2D>(&c);
    r.box = componentAs<BoxCollider2D>(&c);
    if (auto* e = componentAs<EdgeCollider2D>(&c)) r.points = &e->points;
    if (auto* q = componentAs<PolygonCollider2D>(&c)) r.points = &q->points;
    ++fixturesVersion_;  // the records may have moved
    c.slot_.system = this;
    c.slot_.index = slot;
}

void PhysicsSystem::removeCollider(Collider2D& c) {
    if (!c.slot_.registered()) return;
    const int32_t slot = c.slot_.index;
    ColliderRec& r = colliders_[size_t(slot)];
    destroyFixtures(r, false);
    r = ColliderRec{};
    ++fixturesVersion_;
    freeColliders_.push_back(slot);
    c.slot_.reset();
}

b2Body* PhysicsSystem::box2dBody(const Rigidbody2D& rb) const {
    if (!rb.slot_.registered()) return nullptr;
    return bodies_[size_t(rb.slot_.index)].body;
}

int32_t PhysicsSystem::findBody(GameObject* g) const {
    for (; g; g = g->parent().get()) {
        const ObjId id = g->handle().id();
        if (id.index < bodyByObject_.size() && bodyByObject_[id.index].gen == id.gen &&
            bodyByObject_[id.index].body >= 0)
            return bodyByObject_[id.index].body;
    }
    return -1;
}

PhysicsSystem::ColliderRec* PhysicsSystem::recOf(const b2Fixture* f) {
    const uintptr_t i =
        const_cast<b2Fixture*>(f)->GetUserData().pointer;  // Box2D 2.4 has no const getter
    if (i == 0 || i > colliders_.size()) return nullptr;
    ColliderRec& r = colliders_[i - 1];
    return r.live ? &r : nullptr;
}

uint64_t PhysicsSystem::pairKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
}

// ------------------------------------------------------------------ the step

void PhysicsSystem::fixedStep(World&, float dt) {
    syncBodies(dt);
    syncColliders();
    if (bodyPassDue_) {
        bodyPassDue_ = false;
        for (auto& r : bodies_)
            if (r.live && r.body) {
                if (r.jointDirty) rebuildJoint(r);
                if (r.massDirty) applyMass(r);
            }
    }
    assert(!stepping_);
    stepping_ = true;
    b2_->Step(dt, kVelocityIterations, kPositionIterations);
    stepping_ = false;
    writeBack();
    findKinematicOverlaps();
    // A body type switch finds its new contacts only at the end of the step after it, so a
    // pair stays excused for two steps.
    std::erase_if(limbo_, [&](auto& l) { return l.second + 1 < stepCount_; });
    ++stepCount_;
    dispatch();
}

GF_ALWAYS_INLINE bool PhysicsSystem::poseUnchanged(const BodyRec& r) {
    if (!r.seen) return false;
    const GameObject* g = r.go;
    if (!r.seenOwn.same(*g)) return false;
    if (r.seenUp == 1) {  // the usual case: under a root (the wave balls under their spawner's)
        const GameObject* p = r.seenObjs[0];
        return g->parent().id() == r.seenIds[0] && r.seenChain[0].same(*p) && !p->parent().id();
    }
    for (int i = 0; i < r.seenUp; ++i) {
        if (!(g->parent().id() == r.seenIds[i])) return false;
        g = r.seenObjs[i];  // that parent: a live object's parent is alive
        if (!r.seenChain[i].same(*g)) return false;
    }
    return !g->parent().id();
}

void PhysicsSystem::syncBodies(float dt) {
    for (auto& r : bodies_) {
        if (!r.live) continue;
        // Most bodies are left alone between steps: the same transform numbers (its own and those
        // above it) and the same settings as last time.
        const GameObject& g = *r.go;
        const bool same =
            r.seen && r.seenUp == 0 ? !g.parent().id() && r.seenOwn.same(g) : poseUnchanged(r);
        if (!same) syncBodyPose(r);
        if (!r.body) continue;
        const Rigidbody2D& rb = *r.comp;
        const uint32_t apart = (uint32_t(uint8_t(r.appliedType)) ^ uint32_t(rb.type_)) |
                               (uint32_t(rb.constraints_) ^ uint32_t(r.appliedConstraints)) |
                               uint32_t(rb.pendingVelocity_.has_value()) |
                               uint32_t(rb.pendingAngularVelocity_.has_value()) |
                               uint32_t(rb.pendingAngle_.has_value()) |
                               bitsApart(rb.gravityScale, r.appliedGravity) |
                               bitsApart(rb.linearDrag, r.appliedDrag) |
                               bitsApart(rb.angularDrag, r.appliedAngularDrag) |
                               bitsApart(rb.mass, r.appliedMass) | uint32_t(r.badSettings);
        const bool settingsSame = apart == 0;
        if (!settingsSame) applyBodySettings(r, dt);
    }
}

bool PhysicsSystem::keepChain(BodyRec& r) {
    const GameObject* g = r.go;
    r.seenOwn.keep(*g);
    int up = 0;
    for (Obj p = g->parent(); p.id(); p = g->parent()) {
        if (up == BodyRec::kChain) return false;
        g = p.get();
        r.seenIds[up] = p.id();
        r.seenObjs[up] = g;
        r.seenChain[up].keep(*g);
        ++up;
    }
    r.seenUp = uint8_t(up);
    return true;
}

void PhysicsSystem::syncBodyPose(BodyRec& r) {
    GameObject& g = *r.go;
    Affine w;
    float a;
    // A live object's parent is alive (children go with their parent), so its id tells.
    r.isRoot = !g.parent().id();
    r.seen = false;
    if (r.isRoot) {
        // A root's world transform is its local one; its turn and scale part is made again only
        // when its angle or scale changed (most bodies keep both for many steps).
        a = g.localEuler.z;
        const Vec3 s = g.localScale;
        if (!r.rootKnown || a != r.rootAngle || s.x != r.rootScale.x || s.y != r.rootScale.y ||
            s.z != r.rootScale.z) {
            const float cs = std::cos(a * kDegToRad), sn = std::sin(a * kDegToRad);
            r.root = Affine{};
            r.root.a = cs * s.x;  // as Affine::trs makes it
            r.root.b = sn * s.x;
            r.root.c = -sn * s.y;
            r.root.d = cs * s.y;
            r.rootCos = cs;
            r.rootSin = sn;
            r.rootAngle = a;
            r.rootScale = s;
            r.rootKnown = true;
        }
        w = r.root;
        w.tx = g.localPosition.x;
        w.ty = g.localPosition.y;
        w.tz = g.localPosition.z;
    } else {
        w = g.localToWorld();
        a = g.worldRotation();
    }
    const Vec2 p{w.tx, w.ty};
    if (!usable(p) || !std::isfinite(a)) {
        if (!r.badPose)
            log().error("physics: '" + g.name + "' is at " + formatVec(p) + " turned " +
                        formatNumber(a) + " degrees; give it finite numbers within " +
                        formatNumber(kMaxCoordinate) + " m (its body stays where it was)");
        r.badPose = true;
        return;
    }
    r.badPose = false;
    r.world = w;
    r.worldKnown = true;
    r.seen = keepChain(r);
    ++r.poseStamp;
    noteOwnScale(r);
    if (!r.body) {
        b2BodyDef def;
        def.type = effectiveType(*r.comp);
        def.position = toB2(p);
        def.angle = a * kDegToRad;
        r.body = b2_->CreateBody(&def);
        ++fixturesVersion_;
        r.pos = r.frozenPos = p;
        r.angle = a;
        r.appliedConstraints = Constraints::None;
        r.appliedType = -1;
        r.massDirty = r.jointDirty = true;
        bodyPassDue_ = true;
    } else if (!near(p.x, r.pos.x, kPoseTolerance) || !near(p.y, r.pos.y, kPoseTolerance) ||
               !near(a, r.angle, kAngleTolerance)) {
        r.body->SetTransform(toB2(p), a * kDegToRad);
        touch(r);
        if (r.body->GetType() == b2_dynamicBody) r.body->SetAwake(true);
        r.pos = r.frozenPos = p;
        r.angle = a;
        if (r.joint) r.jointDirty = bodyPassDue_ = true;
    }
}

void PhysicsSystem::noteOwnScale(BodyRec& r) {
    const GameObject* g = r.go;
    Vec2 s = g->localScale.xy();
    bool diagonal = true;
    if (!r.isRoot)
        for (const GameObject* p = g->parent().get(); p; p = p->parent().get()) {
            // As chainScale multiplies them.
            s = {s.x * p->localScale.x, s.y * p->localScale.y};
            diagonal = diagonal && p->localScale.x == p->localScale.y;
        }
    if (!sameBits(s, r.ownScale) || diagonal != r.ownDiagonal) {
        r.ownScale = s;
        r.ownDiagonal = diagonal;
        ++r.scaleStamp;
    }
}

void PhysicsSystem::bodyTrig(BodyRec& r) {
    if (r.angle == r.trigAngle) return;
    if (r.rootKnown && r.angle == r.rootAngle) {
        r.cosA = r.rootCos;
        r.sinA = r.rootSin;
    } else {
        r.cosA = std::cos(r.angle * kDegToRad);
        r.sinA = std::sin(r.angle * kDegToRad);
    }
    r.trigAngle = r.angle;
}

void PhysicsSystem::applyBodySettings(BodyRec& r, float dt) {
    Rigidbody2D& rb = *r.comp;
    b2Body* b = r.body;
    const b2BodyType want = effectiveType(rb);
    r.appliedType = int8_t(rb.bodyType());
    if (b->GetType() != want) {
        // Contacts that go on touching through the switch do not enter again.
        suppressEnds_ = true;
        b->SetType(want);
        suppressEnds_ = false;
        ++fixturesVersion_;
        r.massDirty = r.jointDirty = true;
        bodyPassDue_ = true;
        if (want == b2_kinematicBody && rb.bodyType() == BodyType::Dynamic) {
            b->SetLinearVelocity({0, 0});  // frozen on every axis
            b->SetAngularVelocity(0);
        }
    }
    if (rb.constraints() != r.appliedConstraints) {
        r.appliedConstraints = rb.constraints();
        b->SetFixedRotation(has(rb.constraints(), Constraints::FreezeRotation));
        r.frozenPos = r.pos;
        r.jointDirty = bodyPassDue_ = true;
    }
    // Settings equal to the applied ones (finite, drags of zero or more) need no look.
    const bool unchanged = rb.gravityScale == r.appliedGravity && rb.linearDrag == r.appliedDrag &&
                           rb.angularDrag == r.appliedAngularDrag;
    const bool settingsOk =
        unchanged || (std::isfinite(rb.gravityScale) && std::isfinite(rb.linearDrag) &&
                      rb.linearDrag >= 0 && std::isfinite(rb.angularDrag) && rb.angularDrag >= 0);
    if (unchanged) {
        r.badSettings = false;
    } else if (!settingsOk) {
        if (!r.badSettings)
            log().error("physics: Rigidbody2D on '" + r.go->name + "' has gravity scale " +
                        formatNumber(rb.gravityScale) + ", drag " + formatNumber(rb.linearDrag) +
                        ", angular drag " + formatNumber(rb.angularDrag) +
                        "; give it finite numbers and drags of zero or more");
        r.badSettings = true;
    } else {
        r.badSettings = false;
        if (rb.gravityScale != r.appliedGravity)
            b->SetGravityScale(r.appliedGravity = rb.gravityScale);
        if (rb.linearDrag != r.appliedDrag) b->SetLinearDamping(r.appliedDrag = rb.linearDrag);
        if (rb.angularDrag != r.appliedAngularDrag)
            b->SetAngularDamping(r.appliedAngularDrag = rb.angularDrag);
    }
    if (rb.mass != r.appliedMass) r.massDirty = bodyPassDue_ = true;
    const bool frozenAll = rb.bodyType() == BodyType::Dynamic && want == b2_kinematicBody;
    if (rb.pendingVelocity_) {
        Vec2 v = *rb.pendingVelocity_;
        rb.pendingVelocity_.reset();
        if (has(rb.constraints(), Constraints::FreezePositionX)) v.x = 0;
        if (has(rb.constraints(), Constraints::FreezePositionY)) v.y = 0;
        if (want != b2_staticBody && !frozenAll) {
            b->SetLinearVelocity(toB2(v));
            if (v.x != 0 || v.y != 0) b->SetAwake(true);
        }
    }
    if (rb.pendingAngularVelocity_) {
        const float w = *rb.pendingAngularVelocity_ * kDegToRad;
        rb.pendingAngularVelocity_.reset();
        if (want != b2_staticBody && !frozenAll) {
            b->SetAngularVelocity(w);
            if (w != 0) b->SetAwake(true);
        }
    }
    if (rb.pendingAngle_) {
        const float target = *rb.pendingAngle_;
        rb.pendingAngle_.reset();
        if (want == b2_kinematicBody && !frozenAll) {
            // Turn there within the step, so the solver pushes what the body sweeps; the
            // write-back lands exactly on the target.
            r.userOmega = b->GetAngularVelocity();
            b->SetAngularVelocity((target - r.angle) * kDegToRad / dt);
            r.turnTarget = target;
        } else if (!frozenAll) {
            b->SetTransform(b->GetPosition(), target * kDegToRad);
            touch(r);
            if (want == b2_dynamicBody) b->SetAwake(true);
            r.angle = target;
            r.cosA = std::cos(target * kDegToRad);
            r.sinA = std::sin(target * kDegToRad);
            r.trigAngle = target;
            writePose(*r.go, r.pos, target);
            r.seen = false;
            ++r.poseStamp;
            r.world = r.go->localToWorld();
            r.worldKnown = true;
            if (r.joint) r.jointDirty = bodyPassDue_ = true;
        }
    }
    noteWrites(r);
}

void PhysicsSystem::rebuildJoint(BodyRec& r) {
    r.jointDirty = false;
    if (r.joint) {
        b2_->DestroyJoint(r.joint);
        r.joint = nullptr;
    }
    b2Body* b = r.body;
    if (b->GetType() != b2_dynamicBody) return;
    const bool fx = has(r.comp->constraints(), Constraints::FreezePositionX);
    const bool fy = has(r.comp->constraints(), Constraints::FreezePositionY);
    // The scene body anchors the frozen axes; its colliders still meet the body.
    if (fx && fy) {
        b2RevoluteJointDef d;
        d.Initialize(sceneBody_, b, b->GetPosition());
        d.collideConnected = true;
        r.joint = b2_->CreateJoint(&d);
    } else if (fx || fy) {
        b2WheelJointDef d;
        d.Initialize(sceneBody_, b, b->GetPosition(), fx ? b2Vec2(0, 1) : b2Vec2(1, 0));
        d.collideConnected = true;
        r.joint = b2_->CreateJoint(&d);
    }
}

void PhysicsSystem::applyMass(BodyRec& r) {
    if (!r.massDirty) return;
    r.massDirty = false;
    b2Body* b = r.body;
    r.appliedMass = r.comp->mass;
    if (b->GetType() != b2_dynamicBody) return;
    float m = r.comp->mass;
    if (!(m > 0) || !std::isfinite(m)) {
        log().error("physics: Rigidbody2D on '" + r.go->name + "' has mass " + formatNumber(m) +
                    "; give it a mass above zero (it moves with mass 1 until then)");
        m = 1;
    }
    // Box2D's mass follows the colliders' areas; keep their centre and spread, scale to ours.
    b->ResetMassData();
    b2MassData md;
    b->GetMassData(&md);
    if (md.mass > 0) {
        md.I *= m / md.mass;
    } else {
        md.center.SetZero();
        md.I = 0;
    }
    md.mass = m;
    b->SetMassData(&md);
}

void PhysicsSystem::syncColliders() {
    const uint64_t tree = world_->structureVersion();
    // No collider comes or goes while they are synced.
    for (ColliderRec *it = colliders_.data(), *end = it + colliders_.size(); it != end; ++it) {
        ColliderRec& c = *it;
        if (c.quick) {
            bool space;
            if (c.made == ColliderRec::Made::SceneRoot) {
                const GameObject& g = *c.go;
                space = c.placedTree == tree && c.placedBodies == bodiesVersion_ &&
                        !g.parent().id() && sameBits(g.localPosition, c.madePos) &&
                        sameBits(g.localEuler.z, c.madeAngle) &&
                        sameBits(g.localScale, c.madeScale);
            } else if (c.made == ColliderRec::Made::SceneChain) {
                space = chainKept(c, tree);
            } else {
                // On its body's own object: made from the body's scale alone, the same scale;
                // otherwise the body's pose as it was.
                const BodyRec& b = bodies_[size_t(c.body)];
                space = (c.made == ColliderRec::Made::OwnScale ? b.scaleStamp : b.poseStamp) ==
                        c.quickStamp;
            }
            if (space && sameShapeAndMaterial(c)) continue;
            c.quick = false;
        }
        if (!c.live) continue;
        BodyRec* br = c.body >= 0 ? &bodies_[size_t(c.body)] : nullptr;
        // A collider not on its own body's object may have been re-parented under another.
        // Its owner can change only when the tree or the set of bodies did.
        if (!(br && br->go == c.go)) {
            if (!(c.body != -2 && c.placedTree == tree && c.placedBodies == bodiesVersion_)) {
                const int32_t owner = findBody(c.go);
                if (owner != c.body) {
                    destroyFixtures(c, true);
                    c.body = owner;
                    c.hasBuilt = false;
                }
                br = c.body >= 0 ? &bodies_[size_t(c.body)] : nullptr;
            }
            c.placedTree = tree;
            c.placedBodies = bodiesVersion_;
        }
        if (br && (!br->body || br->badPose)) continue;
        b2Body* body = br ? br->body : sceneBody_;

        // The collider object's local space in its body's space.
        float L[6];
        const bool rootBody = br && br->isRoot;
        const bool ownScaled = br && br->go == c.go && br->ownDiagonal;
        const GameObject& g = *c.go;
        bool lSame = false;
        if (c.hasBuilt && c.made == ColliderRec::Made::OwnScale && ownScaled) {
            // Built from this very scale (a root body's are made from the scale alone): the same
            // space.
            lSame = sameBits(br->ownScale.x, c.L[0]) && sameBits(br->ownScale.y, c.L[3]);
        } else if (c.hasBuilt && c.made == ColliderRec::Made::SceneRoot && !br &&
                   !g.parent().id()) {
            // Built from these very local numbers: the same numbers make the same space.
            lSame = sameBits(g.localPosition, c.madePos) && sameBits(g.localEuler.z, c.madeAngle) &&
                    sameBits(g.localScale, c.madeScale);
        }
        if (lSame) {
            if (sameShapeAndMaterial(c)) continue;
            std::copy(c.L, c.L + 6, L);
        } else if (ownScaled) {
            // On its body's own object: the body sits at the object's world position turned as
            // the object is, so only the object's scale down its parents is left in the body's
            // space (composing the inverse body pose with the world transform gives the same but
            // for rounding, and for the few micrometres body and transform may differ by).
            const Vec2 sc = br->ownScale;
            L[0] = sc.x, L[1] = 0, L[2] = 0, L[3] = sc.y, L[4] = 0, L[5] = 0;
        } else if (rootBody && c.go->parent().id() == br->objId) {
            // A child of a root body's object: its local transform under the body's scale.
            const Vec3 sc = br->go->localScale;
            const Affine m = Affine::trs(c.go->localPosition, c.go->localEuler.z, c.go->localScale);
            L[0] = sc.x * m.a, L[1] = sc.y * m.b, L[2] = sc.x * m.c, L[3] = sc.y * m.d;
            L[4] = sc.x * m.tx, L[5] = sc.y * m.ty;
        } else if (br) {
            composeInBody(*br, c, L);
        } else {
            const Affine w = c.go->localToWorld();
            L[0] = w.a, L[1] = w.b, L[2] = w.c, L[3] = w.d, L[4] = w.tx, L[5] = w.ty;
        }
        bool lFinite = true;
        // Exactly the numbers it was built from (the usual case) were finite then. Equal bits
        // are equal numbers (c.L is never NaN); a zero of the other sign takes the long way.
        if (!lSame) {
            lSame = c.hasBuilt;
            if (!lSame || std::memcmp(L, c.L, sizeof L) != 0)
                for (int k = 0; k < 6; ++k) {
                    lFinite = lFinite && std::isfinite(L[k]) && std::fabs(L[k]) < kMaxCoordinate;
                    lSame = lSame && near(L[k], c.L[k], kPoseTolerance);
                }
        }
        if (lSame && sameShapeAndMaterial(c)) {
            c.quick = quickable(c, br);
            continue;
        }
        if (lSame && c.comp->describes(c.built)) {
            // Same geometry: only flags and material may have changed.
            const bool trig = c.comp->isTrigger();
            if (trig != c.trigger) {
                c.trigger = trig;
                for (b2Fixture* f : c.fixtures) f->SetSensor(trig);
                ++fixturesVersion_;
                body->SetAwake(true);
            }
            if (c.comp->bounciness != c.bounciness || c.comp->friction != c.friction) {
                c.bounciness = c.comp->bounciness;
                c.friction = c.comp->friction;
                for (b2Fixture* f : c.fixtures) {
                    f->SetRestitution(std::max(0.0f, c.bounciness));
                    f->SetFriction(std::max(0.0f, c.friction));
                }
                for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) {
                    e->contact->ResetFriction();
                    e->contact->ResetRestitution();
                }
            }
            c.quick = quickable(c, br);
            continue;
        }
        if (!lFinite) {
            destroyFixtures(c, false);  // the body's own pose error line has said it
            continue;
        }
        // Under parents the fixtures are made from the space composed as for any other collider
        // (the numbers they were always made from); between builds the scale alone tells.
        if (ownScaled && !rootBody) composeInBody(*br, c, L);
        const bool ok = c.comp->describe(scratch_, scratchError_);
        if (!ok) {
            if (!c.badLogged || !(scratch_ == c.built))
                log().error("physics: " + std::string(c.comp->typeName()) + " on '" + c.go->name +
                            "' " + scratchError_ + " (until then it takes no part in physics)");
            c.badLogged = true;
            destroyFixtures(c, false);
            c.built = scratch_;
            std::copy(L, L + 6, c.L);
            c.hasBuilt = true;
            noteMade(c, br);
            noteInputs(c);
            continue;
        }
        c.badLogged = false;
        destroyFixtures(c, true);
        c.built = scratch_;
        std::copy(L, L + 6, c.L);
        c.hasBuilt = true;
        noteMade(c, br);
        noteInputs(c);
        buildFixtures(c, L);
        c.quick = quickable(c, br);
        (void)body;
    }
}

// Whether the collider's outline, trigger flag and material are still the ones built, as the
// long way below would find them.
GF_ALWAYS_INLINE bool PhysicsSystem::sameShapeAndMaterial(const ColliderRec& c) const {
    const Collider2D& comp = *c.comp;
    bool shape;
    if (!c.inputsKnown) {
        shape = comp.describes(c.built);
    } else if (c.circle) {
        shape = sameBits(comp.offset, c.madeOffset) && sameBits(c.circle->radius, c.madeRadius);
    } else if (c.box) {
        shape = sameBits(comp.offset, c.madeOffset) && sameBits(c.box->size, c.madeSize);
    } else {
        shape = sameBits(comp.offset, c.madeOffset) && c.points->size() == c.madePoints.size() &&
                std::memcmp(c.points->data(), c.madePoints.data(),
                            c.madePoints.size() * sizeof(Vec2)) == 0;
    }
    return shape && comp.isTrigger() == c.trigger && sameBits(comp.bounciness, c.bounciness) &&
           sameBits(comp.friction, c.friction);
}

// The collider object's local space in its body's space, from the body's pose and the object's
// world transform.
void PhysicsSystem::composeInBody(BodyRec& br, const ColliderRec& c, float L[6]) {
    bodyTrig(br);
    const Affine w = br.go == c.go && br.worldKnown ? br.world : c.go->localToWorld();
    const float cs = br.cosA, sn = br.sinA;
    const float dx = w.tx - br.pos.x, dy = w.ty - br.pos.y;
    L[0] = cs * w.a + sn * w.b;
    L[1] = -sn * w.a + cs * w.b;
    L[2] = cs * w.c + sn * w.d;
    L[3] = -sn * w.c + cs * w.d;
    L[4] = cs * dx + sn * dy;
    L[5] = -sn * dx + cs * dy;
}

bool PhysicsSystem::quickable(ColliderRec& c, const BodyRec* br) {
    if (!c.inputsKnown) return false;
    if (c.made == ColliderRec::Made::SceneRoot) return !br && c.body == -1;
    if (c.made == ColliderRec::Made::SceneChain) {
        if (br || c.body != -1) return false;
        // The numbers the long way has just found agreeing with the fixtures: the same numbers
        // make the same world transform, and the same answer.
        c.chain.clear();
        for (const GameObject* g = c.go; g; g = g->parent().get()) {
            ColliderRec::Link& l = c.chain.emplace_back();
            l.id = g->handle().id();
            l.obj = g;
            l.local.keep(*g);
        }
        return true;
    }
    if (!br || br->go != c.go || !br->body || br->badPose) return false;
    // Its space is the body's scale alone while the objects above stay scaled alike (the long
    // way has just found the space built agreeing with it); otherwise it follows the body's pose.
    const bool scaleOnly = br->ownDiagonal;
    c.made = scaleOnly ? ColliderRec::Made::OwnScale : ColliderRec::Made::Other;
    c.quickStamp = scaleOnly ? br->scaleStamp : br->poseStamp;
    return true;
}

// Keeps the scene values describe has just made c.built from.
void PhysicsSystem::noteInputs(ColliderRec& c) {
    c.inputsKnown = c.circle || c.box || c.points;
    c.madeOffset = c.comp->offset;
    if (c.circle) c.madeRadius = c.circle->radius;
    if (c.box) c.madeSize = c.box->size;
    if (c.points) c.madePoints = *c.points;
}

void PhysicsSystem::noteMade(ColliderRec& c, const BodyRec* br) {
    const GameObject& g = *c.go;
    c.made = ColliderRec::Made::Other;
    if (br && br->go == c.go && br->ownDiagonal) {
        c.made = ColliderRec::Made::OwnScale;
    } else if (!br && !g.parent().id()) {
        c.made = ColliderRec::Made::SceneRoot;
        c.madePos = g.localPosition;
        c.madeAngle = g.localEuler.z;
        c.madeScale = g.localScale;
    } else if (!br) {
        c.made = ColliderRec::Made::SceneChain;
    }
}

// Whether a collider on the scene body under parents sits as the long way last found it: its
// object and every one above it keep their transform numbers, and (when the tree or the bodies
// have changed since) the same parents, none of them with a body.
GF_ALWAYS_INLINE bool PhysicsSystem::chainKept(ColliderRec& c, uint64_t tree) const {
    const bool placed = c.placedTree == tree && c.placedBodies == bodiesVersion_;
    const ColliderRec::Link* const links = c.chain.data();
    const size_t n = c.chain.size();
    for (size_t i = 0; i < n; ++i) {
        // The collider's own object is alive; each one above it was checked by its id below.
        const GameObject& g = *links[i].obj;
        if (!links[i].local.same(g)) return false;
        if (placed) continue;
        const ObjId up = g.parent().id();
        if (i + 1 < n ? !(up == links[i + 1].id) : bool(up)) return false;
        const ObjId id = links[i].id;
        if (id.index < bodyByObject_.size() && bodyByObject_[id.index].gen == id.gen &&
            bodyByObject_[id.index].body >= 0)
            return false;
    }
    c.placedTree = tree;
    c.placedBodies = bodiesVersion_;
    return true;
}

void PhysicsSystem::buildFixtures(ColliderRec& c, const float L[6]) {
    ++fixturesVersion_;
    b2Body* body = c.body >= 0 ? bodies_[size_t(c.body)].body : sceneBody_;
    c.trigger = c.comp->isTrigger();
    c.bounciness = c.comp->bounciness;
    c.friction = c.comp->friction;
    b2FixtureDef fd;
    fd.density = 1;
    fd.friction = std::isfinite(c.friction) ? std::max(0.0f, c.friction) : 0.0f;
    fd.restitution = std::isfinite(c.bounciness) ? std::max(0.0f, c.bounciness) : 0.0f;
    const float threshold = c.comp->bounceThreshold;
    fd.restitutionThreshold = std::isfinite(threshold) ? std::max(0.0f, threshold) : 1.0f;
    fd.isSensor = c.trigger;
    fd.filter.categoryBits = c.comp->category;
    fd.filter.maskBits = c.comp->mask;
    fd.userData.pointer = uintptr_t(&c - colliders_.data()) + 1;
    auto map = [&](Vec2 p) {
        return b2Vec2(L[0] * p.x + L[2] * p.y + L[4], L[1] * p.x + L[3] * p.y + L[5]);
    };
    const ShapeDesc& d = c.built;
    switch (d.kind) {
        case ShapeDesc::Kind::Circle: {
            b2CircleShape s;
            s.m_p = map(d.center);
            s.m_radius = d.radius * std::max(std::hypot(L[0], L[1]), std::hypot(L[2], L[3]));
            if (s.m_radius < kMinRadius) return;  // scaled away: no part in physics
            fd.shape = &s;
            c.fixtures.push_back(body->CreateFixture(&fd));
            break;
        }
        case ShapeDesc::Kind::Polygon: {
            b2Vec2 in[b2_maxPolygonVertices], hull[b2_maxPolygonVertices];
            const int n = std::min(int(d.points.size()), b2_maxPolygonVertices);
            for (int i = 0; i < n; ++i) in[i] = map(d.points[size_t(i)]);
            const int m = convexHull(in, n, hull);
            if (m < 3) return;  // flattened by its scale
            b2PolygonShape s;
            s.Set(hull, m);
            fd.shape = &s;
            c.fixtures.push_back(body->CreateFixture(&fd));
            break;
        }
        case ShapeDesc::Kind::Chain: {
            for (size_t i = 0; i + 1 < d.points.size(); ++i) {
                const b2Vec2 a = map(d.points[i]), b = map(d.points[i + 1]);
                if (b2Distance(a, b) < b2_linearSlop) continue;
                b2EdgeShape s;
                s.SetTwoSided(a, b);
                fd.shape = &s;
                c.fixtures.push_back(body->CreateFixture(&fd));
            }
            break;
        }
    }
    if (c.body >= 0) bodies_[size_t(c.body)].massDirty = bodyPassDue_ = true;
}

void PhysicsSystem::destroyFixtures(ColliderRec& c, bool suppressEnds) {
    if (c.fixtures.empty()) return;
    ++fixturesVersion_;
    b2Body* body = c.fixtures.front()->GetBody();
    suppressEnds_ = suppressEnds;
    for (b2Fixture* f : c.fixtures) body->DestroyFixture(f);
    suppressEnds_ = false;
    c.fixtures.clear();
    if (c.body >= 0) bodies_[size_t(c.body)].massDirty = bodyPassDue_ = true;
}

void PhysicsSystem::noteWrites(BodyRec& r) {
    const b2Body* b = r.body;
    const b2BodyType t = b->GetType();
    const bool writes =
        t == b2_dynamicBody ||
        (t == b2_kinematicBody && (r.turnTarget || b->GetLinearVelocity().LengthSquared() != 0 ||
                                   b->GetAngularVelocity() != 0));
    if (writes && !r.listedWriter) writersDirty_ = true;
    r.writes = writes;
}

void PhysicsSystem::writeBack() {
    ParentPose parentPose;
    // A static body, or a kinematic one with no velocity, stays where it is (a kinematic body's
    // velocity changes only through the settings pass and the turn below): the others are
    // listed, in slot order, whenever one of them may have changed.
    // (A body that stops writing stays listed until the list is made again: the ring's turn
    // makes it write for one step at a time.)
    if (writersDirty_) {
        writersDirty_ = false;
        writers_.clear();
        for (size_t i = 0; i < bodies_.size(); ++i) {
            BodyRec& r = bodies_[i];
            r.listedWriter = r.live && r.body && r.writes;
            if (r.listedWriter) writers_.push_back(int32_t(i));
        }
    }
    for (const int32_t slot : writers_) {
        BodyRec& r = bodies_[size_t(slot)];
        if (!r.writes) continue;  // listed, so live with a body (a removal lists them again)
        b2Body* b = r.body;
        bool turned = false;
        float turnedTo = 0;
        if (r.turnTarget) {
            // The step turned it there but for rounding; only a visible miss moves the proxies.
            if (!near(b->GetAngle() / kDegToRad, *r.turnTarget, kAngleTolerance))
                b->SetTransform(b->GetPosition(), *r.turnTarget * kDegToRad);
            b->SetAngularVelocity(r.userOmega);
            turnedTo = *r.turnTarget;
            r.turnTarget.reset();
            turned = true;
            noteWrites(r);  // for the steps after this one
        }
        const b2BodyType t = b->GetType();
        if (t == b2_staticBody) continue;
        if (t == b2_dynamicBody && !b->IsAwake()) continue;
        if (t == b2_kinematicBody && !turned && b->GetLinearVelocity().LengthSquared() == 0 &&
            b->GetAngularVelocity() == 0)
            continue;
        if (t == b2_kinematicBody) touch(r);  // it has moved by its velocity
        if (t == b2_dynamicBody && r.comp->constraints() != Constraints::None) {
            // The freeze joint holds the axis within the solver's slop; pin it exactly.
            const Constraints k = r.comp->constraints();
            b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
            const b2Vec2 p0 = p, v0 = v;
            if (has(k, Constraints::FreezePositionX)) p.x = r.frozenPos.x, v.x = 0;
            if (has(k, Constraints::FreezePositionY)) p.y = r.frozenPos.y, v.y = 0;
            if (p != p0) b->SetTransform(p, b->GetAngle());
            if (v != v0) b->SetLinearVelocity(v);
        }
        const Vec2 p = fromB2(b->GetPosition());
        const float a = turned ? turnedTo : b->GetAngle() / kDegToRad;
        if (p == r.pos && a == r.angle) continue;
        // While seen, the parents kept are the object's own (the tree does not change within a
        // step).
        GameObject& g = *r.go;
        writePose(g, r.seen ? (r.seenUp ? r.seenObjs[0] : nullptr) : g.parent().get(), p, a,
                  parentPose);
        ++r.poseStamp;
        r.worldKnown = false;
        if (r.seen && r.seenUp == 0) {
            // A root takes the pose as written: the next sync finds it agreed.
            r.seenOwn.pos.x = p.x;
            r.seenOwn.pos.y = p.y;
            r.seenOwn.angle = a;
        } else if (r.seen) {
            // Under parents the sync would make the world position and turn again from the
            // numbers written; made here once (the position as localToWorld makes it: the
            // parent's world applied to the local position; the turn summed as worldRotation
            // sums it), the numbers are kept if they agree with the body as the sync would find.
            // The world's turn and scale part is made only where a collider needs it.
            const Affine& pw = parentPose.world;  // of the parent writePose has just used
            const Vec3 lp = g.localPosition;
            const float wx = pw.a * lp.x + pw.c * lp.y + pw.tx;
            const float wy = pw.b * lp.x + pw.d * lp.y + pw.ty;
            float turn = g.localEuler.z;
            for (int i = 0; i < r.seenUp; ++i) turn += r.seenObjs[i]->localEuler.z;
            if (near(wx, p.x, kPoseTolerance) && near(wy, p.y, kPoseTolerance) &&
                near(turn, a, kAngleTolerance)) {
                r.seenOwn.keep(g);
            } else {
                r.seen = false;
            }
        }
        r.pos = p;
        r.angle = a;
        r.movedNow = true;
        movedNow_.push_back(&r);
    }
    // Bodies that are not dynamic ride along with a body above them that has just moved.
    if (!movedNow_.empty()) {
        const uint64_t tree = world_->structureVersion();
        if (ridersTree_ != tree || ridersBodies_ != fixturesVersion_) {
            ridersTree_ = tree;
            ridersBodies_ = fixturesVersion_;
            riders_.clear();
            for (size_t i = 0; i < bodies_.size(); ++i) {
                const BodyRec& r = bodies_[i];
                if (r.live && r.body && r.body->GetType() != b2_dynamicBody && r.go->parent() &&
                    findBody(r.go->parent().get()) >= 0)
                    riders_.push_back(int32_t(i));
            }
        }
        for (int32_t slot : riders_) {
            BodyRec& r = bodies_[size_t(slot)];
            if (belowAMovedBody(r)) syncBodyPose(r);
        }
    }
    for (BodyRec* r : movedNow_) r->movedNow = false;
    movedNow_.clear();
}

bool PhysicsSystem::belowAMovedBody(const BodyRec& r) const {
    for (GameObject* p = r.go->parent().get(); p; p = p->parent().get()) {
        const ObjId id = p->handle().id();
        if (id.index < bodyByObject_.size() && bodyByObject_[id.index].gen == id.gen &&
            bodyByObject_[id.index].body >= 0 &&
            bodies_[size_t(bodyByObject_[id.index].body)].movedNow)
            return true;
    }
    return false;
}

// Box2D pairs no kinematic or static body with another one; trigger entries between them come
// from this test, after the step, for colliders on kinematic bodies. Such a pair needs a trigger
// on one side: a kinematic trigger asks the broad phase for what it overlaps, a kinematic solid
// only looks at the few triggers on bodies that are not dynamic (most scenes have none).
// A kinematic collider keeps the pairs it found while nothing its answer depends on moved or
// changed (most of them are waiting balls that sit still for many steps).
void PhysicsSystem::touch(BodyRec& r) {
    if (r.touched) return;
    r.touched = true;
    touched_.push_back(int32_t(&r - bodies_.data()));
}

void PhysicsSystem::rebuildOverlapLists() {
    listsVersion_ = fixturesVersion_;
    kinematic_.clear();
    kinematicTriggers_.clear();
    stillTriggers_.clear();
    stillBodies_.clear();
    for (int32_t slot : touched_) bodies_[size_t(slot)].touched = false;
    touched_.clear();
    for (int32_t slot : movedStill_) bodies_[size_t(slot)].movedSinceTest = false;
    movedStill_.clear();
    for (BodyRec& r : bodies_) {
        r.kin.clear();
        r.still = false;
    }
    for (size_t i = 0; i < colliders_.size(); ++i) {
        ColliderRec& c = colliders_[i];
        if (!c.live || c.fixtures.empty()) continue;
        const b2BodyType t = c.fixtures.front()->GetBody()->GetType();
        if (t == b2_dynamicBody) continue;
        if (t == b2_kinematicBody) {
            kinematic_.push_back(int32_t(i));
            bodies_[size_t(c.body)].kin.push_back(int32_t(i));
            if (c.trigger) kinematicTriggers_.push_back(int32_t(i));
        }
        if (c.trigger)
            for (b2Fixture* f : c.fixtures)
                if (f->IsSensor()) stillTriggers_.push_back(f);
    }
    // Every body that is not dynamic and holds fixtures, with the pose the tests last saw (the
    // scene body never moves).
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyRec& r = bodies_[i];
        if (!r.live || !r.body || r.body->GetType() == b2_dynamicBody || !r.body->GetFixtureList())
            continue;
        stillBodies_.push_back(int32_t(i));
        r.still = true;
        static_assert(sizeof(b2Transform) == sizeof r.testedPose);
        std::memcpy(r.testedPose, &r.body->GetTransform(), sizeof r.testedPose);
        r.movedSinceTest = false;
    }
    ++stillEpoch_;
}

void PhysicsSystem::stillTriggerBounds() {
    // Their boxes as four runs (lower x, lower y, upper x, upper y), each padded to a multiple
    // of four so the test takes four triggers at a time.
    const size_t nt = stillTriggers_.size(), padded = (nt + 3) & ~size_t(3);
    triggerBounds_.assign(4 * padded, 0.0f);
    float* const lxs = triggerBounds_.data();
    float* const lys = lxs + padded;
    float* const uxs = lys + padded;
    float* const uys = uxs + padded;
    for (size_t i = 0; i < nt; ++i) {
        const b2AABB& tb = stillTriggers_[i]->GetAABB(0);
        lxs[i] = tb.lowerBound.x, lys[i] = tb.lowerBound.y;
        uxs[i] = tb.upperBound.x, uys[i] = tb.upperBound.y;
    }
}

namespace {
// Whether two fixtures' filters let them meet.
bool filtersPair(const b2Fixture* a, const b2Fixture* b) {
    const b2Filter& fa = a->GetFilterData();
    const b2Filter& fb = b->GetFilterData();
    return (fa.categoryBits & fb.maskBits) && (fb.categoryBits & fa.maskBits);
}
bool boxesMeet(const b2AABB& a, const b2AABB& b) {
    return !(b.lowerBound.x - a.upperBound.x > b2_linearSlop ||
             b.lowerBound.y - a.upperBound.y > b2_linearSlop ||
             a.lowerBound.x - b.upperBound.x > b2_linearSlop ||
             a.lowerBound.y - b.upperBound.y > b2_linearSlop);
}
}  // namespace

void PhysicsSystem::findKinematicOverlaps() {
    const bool rebuilt = listsVersion_ != fixturesVersion_;
    if (rebuilt) rebuildOverlapLists();
    // Which still bodies moved since the last test (only those we moved or that have a velocity
    // can have); still triggers that moved change every solid's answer.
    for (int32_t slot : movedStill_) bodies_[size_t(slot)].movedSinceTest = false;
    movedStill_.clear();
    bool triggersMoved = rebuilt;
    for (int32_t slot : touched_) {
        BodyRec& r = bodies_[size_t(slot)];
        r.touched = false;
        if (!r.still) continue;
        // The same bits: the same pose (a zero of the other sign counts as a move).
        const b2Transform& xf = r.body->GetTransform();
        if (std::memcmp(&xf, r.testedPose, sizeof r.testedPose) == 0) continue;
        std::memcpy(r.testedPose, &xf, sizeof r.testedPose);
        r.movedSinceTest = true;
        movedStill_.push_back(slot);
        for (const b2Fixture* f = r.body->GetFixtureList(); f && !triggersMoved; f = f->GetNext())
            triggersMoved = f->IsSensor();
    }
    touched_.clear();
    if (triggersMoved) {
        ++stillEpoch_;
        stillTriggerBounds();
    }
    changedFound_ = rebuilt || overlapsReset_;
    overlapsReset_ = false;
    if (triggersMoved) {
        for (int32_t slot : kinematic_) retest(colliders_[size_t(slot)]);
    } else if (!movedStill_.empty()) {
        // Only colliders on the bodies that moved, and triggers beside what moved, can answer
        // otherwise.
        for (int32_t b : movedStill_)
            for (int32_t slot : bodies_[size_t(b)].kin) retest(colliders_[size_t(slot)]);
        for (int32_t slot : kinematicTriggers_) {
            ColliderRec& k = colliders_[size_t(slot)];
            if (!bodies_[size_t(k.body)].movedSinceTest) retest(k);
        }
    }
    // The same pairs as last step: none enters, and the overlapping set stays.
    if (!changedFound_) return;
    std::vector<Candidate>& found = candidates_;
    found.clear();
    for (int32_t slot : kinematic_) {
        const auto& mine = colliders_[size_t(slot)].found;
        found.insert(found.end(), mine.begin(), mine.end());
    }
    // By pair, and for a pair found twice (from either side), the one found first.
    for (size_t i = 0; i < found.size(); ++i) found[i].order = uint32_t(i);
    std::sort(found.begin(), found.end(), [](const Candidate& x, const Candidate& y) {
        return x.key < y.key || (x.key == y.key && x.order < y.order);
    });
    overlapScratch_.clear();
    for (const Candidate& c : found) {
        if (!overlapScratch_.empty() && overlapScratch_.back() == c.key) continue;
        overlapScratch_.push_back(c.key);
        const bool before = std::binary_search(overlaps_.begin(), overlaps_.end(), c.key) ||
                            touching_.count(c.key) || inLimbo(c.key, false);
        if (before) continue;
        Entry e;
        e.a = sideOf(*c.a, c.fa);
        e.b = sideOf(*c.b, c.fb);
        e.trigger = true;
        e.point = (e.a.centre + e.b.centre) * 0.5f;
        e.normal = (e.b.centre - e.a.centre).normalized();
        triggerEntries_.push_back(e);
    }
    overlaps_.swap(overlapScratch_);
}

// Asks again what k overlaps, unless nothing its last answer depends on has changed.
void PhysicsSystem::retest(ColliderRec& k) {
    bool valid = k.foundVersion == listsVersion_ && k.foundEpoch == stillEpoch_ &&
                 !bodies_[size_t(k.body)].movedSinceTest;
    if (valid && k.trigger && !movedStill_.empty()) {
        // A trigger's answer also holds the static bodies it overlaps: one of them that moved
        // near it, or away from it, makes it ask again.
        for (const Candidate& f : k.found) {
            const ColliderRec& o = f.a == &k ? *f.b : *f.a;
            if (o.body >= 0 && bodies_[size_t(o.body)].movedSinceTest) valid = false;
        }
        for (size_t m = 0; valid && m < movedStill_.size(); ++m) {
            const b2Body* moved = bodies_[size_t(movedStill_[m])].body;
            if (moved->GetType() != b2_staticBody) continue;
            for (const b2Fixture* f = moved->GetFixtureList(); f && valid; f = f->GetNext())
                for (const b2Fixture* fk : k.fixtures)
                    if (filtersPair(f, fk) && boxesMeet(f->GetAABB(0), fk->GetAABB(0)))
                        valid = false;
        }
    }
    if (valid) return;
    k.foundVersion = listsVersion_;
    k.foundEpoch = stillEpoch_;
    scratchFound_.clear();
    findOverlapsOf(k, scratchFound_);
    if (scratchFound_.size() != k.found.size() ||
        !std::equal(scratchFound_.begin(), scratchFound_.end(), k.found.begin(),
                    [](const Candidate& x, const Candidate& y) {
                        return x.key == y.key && x.a == y.a && x.b == y.b && x.fa == y.fa &&
                               x.fb == y.fb;
                    })) {
        k.found.swap(scratchFound_);
        changedFound_ = true;
    }
}

// What one kinematic collider overlaps now, in the order the test meets it.
void PhysicsSystem::findOverlapsOf(ColliderRec& k, std::vector<Candidate>& found) {
    std::vector<b2Fixture*>& hits = hits_;
    FixtureQuery query;
    query.found = &hits;
    // One kinematic fixture against what may pair with it. A kinematic trigger leaves the
    // kinematic solids to their own test, which finds the pair as the trigger's when the trigger
    // comes first (as the trigger's own test would have found it first): so a trigger's answer
    // holds only static bodies and other triggers, and the turning ring beside it changes nothing.
    auto pairUp = [&](b2Fixture* fk, b2Fixture* f) {
        b2Body* kb = fk->GetBody();
        b2Body* ob = f->GetBody();
        if (ob == kb || ob->GetType() == b2_dynamicBody) return;
        if (!fk->IsSensor() && !f->IsSensor()) return;
        if (fk->IsSensor() && ob->GetType() == b2_kinematicBody && !f->IsSensor()) return;
        const b2Filter& ka = fk->GetFilterData();
        const b2Filter& kb2 = f->GetFilterData();
        if (!(ka.categoryBits & kb2.maskBits) || !(kb2.categoryBits & ka.maskBits)) return;
        ColliderRec* o = recOf(f);
        if (!o) return;
        if (!b2TestOverlap(fk->GetShape(), 0, f->GetShape(), 0, kb->GetTransform(),
                           ob->GetTransform()))
            return;
        if (!fk->IsSensor() && ob->GetType() == b2_kinematicBody && o < &k)
            found.push_back({pairKey(k.id, o->id), 0, o, &k, f, fk});
        else
            found.push_back({pairKey(k.id, o->id), 0, &k, o, fk, f});
    };
    // A solid is tested against the still triggers' boxes (measured: cheaper than asking the
    // broad phase around each trigger, whose boxes are large, even for a full wave).
    const size_t nt = stillTriggers_.size(), padded = (nt + 3) & ~size_t(3);
    const float* const lxs = triggerBounds_.data();
    const float* const lys = lxs + padded;
    const float* const uxs = lys + padded;
    const float* const uys = uxs + padded;
    for (b2Fixture* fk : k.fixtures) {
        hits.clear();
        if (fk->IsSensor()) {
            b2_->QueryAABB(&query, fk->GetAABB(0));
        } else {
            b2AABB box = fk->GetAABB(0);
            box.lowerBound -= b2Vec2(b2_linearSlop, b2_linearSlop);
            box.upperBound += b2Vec2(b2_linearSlop, b2_linearSlop);
            // b2TestOverlap of the two boxes against every still trigger, in trigger order
            // (a - b > 0 is a > b for floats, NaN included).
            const float lx = box.lowerBound.x, ly = box.lowerBound.y;
            const float ux = box.upperBound.x, uy = box.upperBound.y;
#if defined(__SSE2__)
            const __m128 vlx = _mm_set1_ps(lx), vly = _mm_set1_ps(ly);
            const __m128 vux = _mm_set1_ps(ux), vuy = _mm_set1_ps(uy);
            for (size_t i = 0; i < nt; i += 4) {
                const __m128 apart = _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(_mm_loadu_ps(lxs + i), vux),
                                                         _mm_cmpgt_ps(_mm_loadu_ps(lys + i), vuy)),
                                               _mm_or_ps(_mm_cmpgt_ps(vlx, _mm_loadu_ps(uxs + i)),
                                                         _mm_cmpgt_ps(vly, _mm_loadu_ps(uys + i))));
                unsigned meet = ~unsigned(_mm_movemask_ps(apart)) & 0xFu;
                if (nt - i < 4) meet &= (1u << (nt - i)) - 1;  // the padding meets nothing
                for (; meet; meet &= meet - 1)
                    hits.push_back(stillTriggers_[i + size_t(__builtin_ctz(meet))]);
            }
#else
            for (size_t i = 0; i < nt; ++i) {
                const bool apart = (lxs[i] > ux) | (lys[i] > uy) | (lx > uxs[i]) | (ly > uys[i]);
                if (!apart) hits.push_back(stillTriggers_[i]);
            }
#endif
        }
        for (b2Fixture* f : hits) pairUp(fk, f);
    }
}

PhysicsSystem::Side PhysicsSystem::sideOf(const ColliderRec& c, const b2Fixture* f) const {
    Side s;
    s.object = c.go->handle();
    s.bodyObject = c.body >= 0 ? bodies_[size_t(c.body)].go->handle() : s.object;
    s.serial = c.comp->serial();
    s.centre = shapeCentre(f);
    s.velocity = fromB2(f->GetBody()->GetLinearVelocity());
    return s;
}

void PhysicsSystem::beginContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    ColliderRec* ra = recOf(fa);
    ColliderRec* rb = recOf(fb);
    if (!ra || !rb) return;
    const uint64_t key = pairKey(ra->id, rb->id);
    if (touching_[key]++ > 0) return;  // another fixture of the same pair touches already
    if (inLimbo(key, true)) return;    // touching on through a rebuild or a type switch
    if (std::binary_search(overlaps_.begin(), overlaps_.end(), key)) return;
    Entry e;
    e.a = sideOf(*ra, fa);
    e.b = sideOf(*rb, fb);
    e.trigger = fa->IsSensor() || fb->IsSensor();
    const int n = contact->GetManifold()->pointCount;
    if (!e.trigger && n > 0) {
        b2WorldManifold wm;
        contact->GetWorldManifold(&wm);
        e.normal = fromB2(wm.normal);
        e.point = n == 2 ? fromB2(0.5f * (wm.points[0] + wm.points[1])) : fromB2(wm.points[0]);
    } else {
        e.point = (e.a.centre + e.b.centre) * 0.5f;
        e.normal = (e.b.centre - e.a.centre).normalized();
    }
    (e.trigger ? triggerEntries_ : contactEntries_).push_back(e);
}

void PhysicsSystem::endContact(b2Contact* contact) {
    ColliderRec* ra = recOf(contact->GetFixtureA());
    ColliderRec* rb = recOf(contact->GetFixtureB());
    if (!ra || !rb) return;
    const uint64_t key = pairKey(ra->id, rb->id);
    auto it = touching_.find(key);
    if (it == touching_.end()) return;
    if (--it->second > 0) return;
    touching_.erase(it);
    if (suppressEnds_) limbo_.push_back({key, stepCount_});
}

bool PhysicsSystem::inLimbo(uint64_t key, bool take) {
    auto it = std::find_if(limbo_.begin(), limbo_.end(), [&](auto& l) { return l.first == key; });
    if (it == limbo_.end()) return false;
    if (take) limbo_.erase(it);
    return true;
}

// ------------------------------------------------------------------ entries

namespace {
void send(Obj o, const Contact2D& c, bool trigger) {
    GameObject* g = o.get();
    if (!g || !g->activeInHierarchy()) return;
    const size_t n = g->components().size();  // components added by a callback wait
    for (size_t i = 0; i < n; ++i) {
        g = o.get();
        if (!g || i >= g->components().size()) return;
        Component& comp = *g->components()[i];
        if (trigger)
            comp.onTriggerEnter2D(c);
        else
            comp.onCollisionEnter2D(c);
    }
}
}  // namespace

void PhysicsSystem::dispatch() {
    if (triggerEntries_.empty() && contactEntries_.empty()) return;
    // Callbacks may change the physics (disable, destroy, new bodies); entries of this step are
    // delivered from copies, and what the callbacks change takes effect at the next sync.
    std::vector<Entry> triggers, contacts;
    triggers.swap(triggerEntries_);
    contacts.swap(contactEntries_);
    for (const Entry& e : triggers) deliver(e);
    for (const Entry& e : contacts) deliver(e);
    // Give the storage back for the next step.
    triggers.clear();
    contacts.clear();
    if (triggerEntries_.empty()) triggerEntries_.swap(triggers);
    if (contactEntries_.empty()) contactEntries_.swap(contacts);
}

void PhysicsSystem::deliver(const Entry& e) {
    Contact2D ca;
    ca.other = e.b.object;
    ca.otherBody = e.b.bodyObject;
    ca.otherCollider = e.b.serial;
    ca.ownCollider = e.a.serial;
    ca.point = e.trigger ? e.b.centre : e.point;
    ca.normal = e.normal;
    ca.relativeVelocity = e.b.velocity - e.a.velocity;
    Contact2D cb;
    cb.other = e.a.object;
    cb.otherBody = e.a.bodyObject;
    cb.otherCollider = e.a.serial;
    cb.ownCollider = e.b.serial;
    cb.point = e.trigger ? e.a.centre : e.point;
    cb.normal = -e.normal;
    cb.relativeVelocity = e.a.velocity - e.b.velocity;
    send(e.a.object, ca, e.trigger);
    if (!(e.a.bodyObject == e.a.object)) send(e.a.bodyObject, ca, e.trigger);
    send(e.b.object, cb, e.trigger);
    if (!(e.b.bodyObject == e.b.object)) send(e.b.bodyObject, cb, e.trigger);
}

// ------------------------------------------------------------------ debug overlay

std::vector<DebugShape> PhysicsSystem::debugShapes() const {
    std::vector<DebugShape> out;
    for (const auto& c : colliders_) {
        if (!c.live) continue;
        for (const b2Fixture* f : c.fixtures) {
            const b2Transform& xf = f->GetBody()->GetTransform();
            DebugShape d;
            d.trigger = f->IsSensor();
            d.object = c.go->handle();
            switch (f->GetShape()->GetType()) {
                case b2Shape::e_circle: {
                    auto* s = static_cast<const b2CircleShape*>(f->GetShape());
                    d.kind = DebugShape::Kind::Circle;
                    d.center = fromB2(b2Mul(xf, s->m_p));
                    d.radius = s->m_radius;
                    break;
                }
                case b2Shape::e_polygon: {
                    auto* s = static_cast<const b2PolygonShape*>(f->GetShape());
                    d.kind = DebugShape::Kind::Polygon;
                    for (int i = 0; i < s->m_count; ++i)
                        d.points.push_back(fromB2(b2Mul(xf, s->m_vertices[i])));
                    break;
                }
                case b2Shape::e_edge: {
                    auto* s = static_cast<const b2EdgeShape*>(f->GetShape());
                    d.kind = DebugShape::Kind::Edge;
                    d.points = {fromB2(b2Mul(xf, s->m_vertex1)), fromB2(b2Mul(xf, s->m_vertex2))};
                    break;
                }
                default:
                    continue;
            }
            out.push_back(std::move(d));
        }
    }
    return out;
}

}  // namespace gf
