#include "platform/physics/physics_system.hpp"

#include <algorithm>
#include <cassert>

#include "platform/physics/format.hpp"
#include "platform/physics/physics_records.hpp"

namespace gf {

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
    // It may ride on a body above it, and the bodies under it may start their rides on it.
    recheckRider(r);
    recheckRidersBelow(*g);
    rb.slot_.system = this;
    rb.slot_.index = slot;
    watchUp(g);
    noteBodiesBelow(*g);
    // It and the colliders on and under its object (which it may now hold) are looked at.
    markBelow(*g);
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
            relist(c);
            noteColliderChanged(int32_t(&c - colliders_.data()));
        }
    relistBody(slot);
    if (r.joint) b2_->DestroyJoint(r.joint);
    if (r.body) b2_->DestroyBody(r.body);
    // The object may be half torn down here; only its id is read.
    const ObjId id = r.objId;
    if (id.index < bodyByObject_.size() && bodyByObject_[id.index].body == slot)
        bodyByObject_[id.index] = {};
    r = BodyRec{};
    ++bodiesVersion_;
    // Removing a body ends its own ride, and the rides of any under it (only when some ride).
    if (riders_.empty())
        recheckRider(r);
    else
        ridersDirty_ = true;
    if (const auto at = std::lower_bound(writers_.begin(), writers_.end(), slot);
        at != writers_.end() && *at == slot)
        writers_.erase(at);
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
    if (auto* e = componentAs<EdgeCollider2D>(&c)) r.points = &e->points();
    if (auto* q = componentAs<PolygonCollider2D>(&c)) r.points = &q->points();
    ++fixturesVersion_;  // the records may have moved
    c.slot_.system = this;
    c.slot_.index = slot;
    const ObjId id = g->handle().id();
    r.objId = id;
    if (collidersByObject_.size() <= id.index) collidersByObject_.resize(id.index + 1);
    ObjColliders& oc = collidersByObject_[id.index];
    if (oc.gen != id.gen) oc = {id.gen, -1};
    r.nextOnObject = oc.first;
    oc.first = slot;
    watchUp(g);
    noteColliderChanged(slot);
}

void PhysicsSystem::removeCollider(Collider2D& c) {
    if (!c.slot_.registered()) return;
    const int32_t slot = c.slot_.index;
    ColliderRec& r = colliders_[size_t(slot)];
    destroyFixtures(r, false);
    relist(r);
    // Off its object's list (only its id is read: the object may be half torn down).
    const ObjId id = r.objId;
    if (id.index < collidersByObject_.size() && collidersByObject_[id.index].gen == id.gen) {
        int32_t* link = &collidersByObject_[id.index].first;
        while (*link >= 0 && *link != slot) link = &colliders_[size_t(*link)].nextOnObject;
        if (*link == slot) *link = r.nextOnObject;
    }
    r = ColliderRec{};
    ++fixturesVersion_;
    freeColliders_.push_back(slot);
    c.slot_.reset();
}

b2Body* PhysicsSystem::box2dBody(const Rigidbody2D& rb) const {
    if (!rb.slot_.registered()) return nullptr;
    return bodies_[size_t(rb.slot_.index)].body;
}

// ------------------------------------------------------------------ what the sync looks at

void PhysicsSlot::bodyChanged() const {
    system->noteBodyChanged(index);
}

void PhysicsSlot::colliderChanged() const {
    system->noteColliderChanged(index);
}

void PhysicsSystem::noteBodyChanged(int32_t slot) {
    bodyMarks_.mark(slot);
}

void PhysicsSystem::noteColliderChanged(int32_t slot) {
    colliderMarks_.mark(slot);
}

// Watches the object and every one above it (a write on any of them moves what is on it).
void PhysicsSystem::watchUp(GameObject* g) {
    g->setTransformWatch(&watch_);
    for (g = g->parent().get(); g; g = g->parent().get()) {
        g->setTransformWatch(&watch_);
        g->watchChildren();
    }
}

// Marks the bodies and colliders on and under the objects written since the last look.
void PhysicsSystem::drainWritten() {
    std::vector<ObjId>& written = watch_.written;
    // Marking writes nothing, so the list does not grow while it is read.
    for (const ObjId id : written)
        if (GameObject* g = world_->get(id)) {
            g->takeWritten();
            markBelow(*g);
        }
    written.clear();
}

// Takes the objects written off the list unmarked, when every body and collider is looked at.
void PhysicsSystem::forgetWritten() {
    for (const ObjId id : watch_.written)
        if (GameObject* g = world_->get(id)) g->takeWritten();
    watch_.written.clear();
}

void PhysicsSystem::markBelow(const GameObject& g) {
    const ObjId id = g.handle().id();
    int32_t body = -1;
    if (id.index < bodyByObject_.size() && bodyByObject_[id.index].gen == id.gen &&
        bodyByObject_[id.index].body >= 0) {
        body = bodyByObject_[id.index].body;
        noteBodyChanged(body);
    }
    // A collider on its body's object made from the body's scale alone answers to the body's
    // scale, which the body's own look tells it of (noteOwnScale); the others look again.
    if (id.index < collidersByObject_.size() && collidersByObject_[id.index].gen == id.gen)
        for (int32_t slot = collidersByObject_[id.index].first; slot >= 0;
             slot = colliders_[size_t(slot)].nextOnObject) {
            const ColliderRec& c = colliders_[size_t(slot)];
            if (!(c.quick && c.made == ColliderRec::Made::OwnScale && c.body == body && body >= 0))
                noteColliderChanged(slot);
        }
    // Objects not watched hold no body or collider (as the tree stood when every one was last
    // looked at; a changed tree has every one looked at again).
    if (!g.childrenWatched()) return;
    for (const Obj& child : g.children())
        if (const GameObject* cg = world_->get(child.id()); cg && cg->transformWatch() == &watch_)
            markBelow(*cg);
}

void PhysicsSystem::markColliders(ObjId id) {
    if (id.index >= collidersByObject_.size() || collidersByObject_[id.index].gen != id.gen) return;
    for (int32_t slot = collidersByObject_[id.index].first; slot >= 0;
         slot = colliders_[size_t(slot)].nextOnObject)
        noteColliderChanged(slot);
}

void PhysicsSystem::markBodiesBelow(const GameObject& g) {
    if (!g.childrenWatched()) return;
    for (const Obj& child : g.children()) {
        const GameObject* cg = world_->get(child.id());
        if (!cg || cg->transformWatch() != &watch_) continue;
        const ObjId id = child.id();
        if (id.index < bodyByObject_.size() && bodyByObject_[id.index].gen == id.gen &&
            bodyByObject_[id.index].body >= 0)
            noteBodyChanged(bodyByObject_[id.index].body);
        markBodiesBelow(*cg);
    }
}

void PhysicsSystem::noteBodiesBelow(const GameObject& g) {
    for (const GameObject* p = g.parent().get(); p; p = p->parent().get()) {
        const ObjId id = p->handle().id();
        if (id.index < bodyByObject_.size() && bodyByObject_[id.index].gen == id.gen &&
            bodyByObject_[id.index].body >= 0)
            bodies_[size_t(bodyByObject_[id.index].body)].bodiesBelow = true;
    }
}

void PhysicsSystem::recheckRidersBelow(const GameObject& g) {
    for (const Obj& child : g.children())
        if (const GameObject* cg = world_->get(child.id())) {
            const ObjId id = child.id();
            if (id.index < bodyByObject_.size() && bodyByObject_[id.index].gen == id.gen &&
                bodyByObject_[id.index].body >= 0)
                recheckRider(bodies_[size_t(bodyByObject_[id.index].body)]);
            recheckRidersBelow(*cg);
        }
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
    // Bodies: new ones, settings, and the transforms of objects that moved, into Box2D.
    syncBodies(dt);
    // Colliders: fixtures made or made again where an outline or its place changed.
    syncColliders();
    // Freeze joints and masses that the two syncs left due.
    applyBodyPass();
    // Box2D's step; its contact listener only writes entries down.
    assert(!stepping_);
    stepping_ = true;
    b2_->Step(dt, kVelocityIterations, kPositionIterations);
    stepping_ = false;
    // Moved bodies into their transforms, and what rides on them.
    writeBack();
    // Our own test for trigger pairs Box2D does not pair.
    findKinematicOverlaps();
    endLimbo();
    ++stepCount_;
    // The step's trigger entries, then its contact entries, to both objects.
    dispatch();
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
