// Contact entries: Box2D's begin and end of touching (heard while it steps, kept until it is
// done), and after the step the step's trigger entries, then its contact entries, delivered to
// every component of both objects.
#include <algorithm>

#include "platform/physics/physics_records.hpp"

namespace gf {

namespace {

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

// The object is the world's own (entries are made from its objects): its handle is looked up
// inline, again after each callback, which may destroy it.
void send(const World& world, ObjId o, const Contact2D& c, bool trigger) {
    GameObject* g = world.get(o);
    if (!g || !g->activeInHierarchy()) return;
    const size_t n = g->components().size();  // components added by a callback wait
    for (size_t i = 0; i < n; ++i) {
        g = world.get(o);
        if (!g || i >= g->components().size()) return;
        Component& comp = *g->components()[i];
        if (trigger)
            comp.onTriggerEnter2D(c);
        else
            comp.onCollisionEnter2D(c);
    }
}

}  // namespace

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
    if (touching_.add(key) > 0) return;  // another fixture of the same pair touches already
    if (inLimbo(key, true)) return;      // touching on through a rebuild or a type switch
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
    if (touching_.remove(key) != 0) return;  // not there, or another fixture pair touches on
    if (suppressEnds_) limbo_.push_back({key, stepCount_});
}

bool PhysicsSystem::inLimbo(uint64_t key, bool take) {
    auto it = std::find_if(limbo_.begin(), limbo_.end(), [&](auto& l) { return l.first == key; });
    if (it == limbo_.end()) return false;
    if (take) limbo_.erase(it);
    return true;
}

// A body type switch finds its new contacts only at the end of the step after it, so a pair
// stays excused for two steps.
void PhysicsSystem::endLimbo() {
    std::erase_if(limbo_, [&](auto& l) { return l.second + 1 < stepCount_; });
}

// ------------------------------------------------------------------ entries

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
    send(*world_, e.a.object.id(), ca, e.trigger);
    if (!(e.a.bodyObject == e.a.object)) send(*world_, e.a.bodyObject.id(), ca, e.trigger);
    send(*world_, e.b.object.id(), cb, e.trigger);
    if (!(e.b.bodyObject == e.b.object)) send(*world_, e.b.bodyObject.id(), cb, e.trigger);
}

}  // namespace gf
