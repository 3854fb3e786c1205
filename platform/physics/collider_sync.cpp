// Collider sync before the step: each collider's fixtures on its body (or the scene body), made
// again only when its outline, its material or its place in the body's space changed.
#include <algorithm>
#include <string>

#include "platform/physics/physics_records.hpp"

namespace gf {

namespace {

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

}  // namespace

GF_ALWAYS_INLINE void PhysicsSystem::visitCollider(ColliderRec& c, uint64_t tree) {
    if (c.quick) {
        bool space;
        if (c.made == ColliderRec::Made::SceneRoot) {
            const GameObject& g = *c.go;
            space = c.placedTree == tree && c.placedBodies == bodiesVersion_ && !g.parent().id() &&
                    sameRoot(c, g);
        } else if (c.made == ColliderRec::Made::SceneChain) {
            space = chainKept(c, tree, ObjId{});
        } else if (c.made == ColliderRec::Made::BodyChain) {
            const BodyRec& b = bodies_[size_t(c.body)];
            space = b.scaleStamp == c.quickStamp && chainKept(c, tree, b.objId);
        } else {
            // On its body's own object: made from the body's scale alone, the same scale;
            // otherwise the body's pose as it was.
            const BodyRec& b = bodies_[size_t(c.body)];
            space = (c.made == ColliderRec::Made::OwnScale ? b.scaleStamp : b.poseStamp) ==
                    c.quickStamp;
        }
        if (space && sameShapeAndMaterial(c)) return;
        c.quick = false;
    }
    if (!c.live) return;
    // The long way: its object may be under other objects than when it was last watched.
    watchUp(c.go);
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
    if (br && (!br->body || br->badPose)) return;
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
    } else if (c.hasBuilt && c.made == ColliderRec::Made::SceneRoot && !br && !g.parent().id()) {
        // Built from these very local numbers: the same numbers make the same space.
        lSame = sameRoot(c, g);
    }
    if (lSame) {
        if (sameShapeAndMaterial(c)) {
            // Back on the quick path (a change of the tree or the bodies took it off).
            c.quick = quickable(c, br);
            return;
        }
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
        const Vec3 sc = br->go->localScale();
        const Affine m =
            Affine::trs(c.go->localPosition(), c.go->localEuler().z, c.go->localScale());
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
        return;
    }
    if (lSame && c.comp->describes(c.built)) {
        // Same geometry: only flags and material may have changed.
        const bool trig = c.comp->isTrigger();
        if (trig != c.trigger) {
            c.inputsSeen = false;
            c.trigger = trig;
            for (b2Fixture* f : c.fixtures) f->SetSensor(trig);
            ++fixturesVersion_;
            relist(c);
            body->SetAwake(true);
        }
        if (c.comp->bounciness() != c.bounciness || c.comp->friction() != c.friction) {
            c.inputsSeen = false;
            c.bounciness = c.comp->bounciness();
            c.friction = c.comp->friction();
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
        return;
    }
    if (!lFinite) {
        destroyFixtures(c, false);  // the body's own pose error line has said it
        return;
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
        return;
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

void PhysicsSystem::syncColliders() {
    const uint64_t tree = world_->structureVersion();
    // No collider comes or goes while they are synced.
    if (everyOne_) {
        colliderMarks_.clear();
        for (ColliderRec *it = colliders_.data(), *end = it + colliders_.size(); it != end; ++it)
            visitCollider(*it, tree);
        for (size_t i = 0; i < colliders_.size(); ++i)
            if (colliders_[i].live && !colliders_[i].quick) noteColliderChanged(int32_t(i));
        return;
    }
    // In slot order, once each (the fixtures are made in the order a look at every one makes
    // them); one left off the quick path is looked at again at the next sync.
    if (!colliderMarks_.any()) return;
    colliderMarks_.take([&](int32_t slot) {
        ColliderRec& c = colliders_[size_t(slot)];
        visitCollider(c, tree);
        if (c.live && !c.quick) noteColliderChanged(slot);
    });
}

// Whether a root object keeps the local numbers a collider on the scene body was built from: the
// same transform version, or (written since) the same bits, which then take the new version.
GF_ALWAYS_INLINE bool PhysicsSystem::sameRoot(ColliderRec& c, const GameObject& g) {
    const uint32_t v = g.transformVersion();
    if (v == c.madeVersion) return true;
    if (!(sameBits(g.localPosition(), c.madePos) && sameBits(g.localEuler().z, c.madeAngle) &&
          sameBits(g.localScale(), c.madeScale)))
        return false;
    c.madeVersion = v;
    return true;
}

// Whether the collider's outline, trigger flag and material are still the ones built, as the
// long way below would find them.
GF_ALWAYS_INLINE bool PhysicsSystem::sameShapeAndMaterial(const ColliderRec& c) const {
    const Collider2D& comp = *c.comp;
    // No setter since they were last found the ones built: one compare.
    if (c.inputsSeen && comp.inputsVersion_ == c.inputsVersion) return true;
    bool shape;
    if (!c.inputsKnown) {
        shape = comp.describes(c.built);
    } else if (c.circle) {
        shape = sameBits(comp.offset_, c.madeOffset) && sameBits(c.circle->radius(), c.madeRadius);
    } else if (c.box) {
        shape = sameBits(comp.offset_, c.madeOffset) && sameBits(c.box->size(), c.madeSize);
    } else {
        shape = sameBits(comp.offset_, c.madeOffset) && c.points->size() == c.madePoints.size() &&
                std::memcmp(c.points->data(), c.madePoints.data(),
                            c.madePoints.size() * sizeof(Vec2)) == 0;
    }
    const bool same = shape && comp.isTrigger() == c.trigger &&
                      sameBits(comp.bounciness_, c.bounciness) &&
                      sameBits(comp.friction_, c.friction);
    if (same) {
        c.inputsSeen = true;
        c.inputsVersion = comp.inputsVersion_;
    }
    return same;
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
        keepChainUpTo(c, nullptr);
        return true;
    }
    if (!br || !br->body || br->badPose) return false;
    if (br->go != c.go) {
        // Under its body's object: while every object above the body's is scaled alike, the
        // space is the scale and the numbers between the two (composed from the body's pose it
        // differs by rounding alone).
        if (!br->ownDiagonal || !keepChainUpTo(c, br->go)) return false;
        c.made = ColliderRec::Made::BodyChain;
        c.quickStamp = br->scaleStamp;
        return true;
    }
    // Its space is the body's scale alone while the objects above stay scaled alike (the long
    // way has just found the space built agreeing with it); otherwise it follows the body's pose.
    const bool scaleOnly = br->ownDiagonal;
    c.made = scaleOnly ? ColliderRec::Made::OwnScale : ColliderRec::Made::Other;
    c.quickStamp = scaleOnly ? br->scaleStamp : br->poseStamp;
    if (!scaleOnly) br->poseFollowed = true;
    return true;
}

// Keeps the scene values describe has just made c.built from.
void PhysicsSystem::noteInputs(ColliderRec& c) {
    c.inputsKnown = c.circle || c.box || c.points;
    c.inputsSeen = false;
    c.madeOffset = c.comp->offset();
    if (c.circle) c.madeRadius = c.circle->radius();
    if (c.box) c.madeSize = c.box->size();
    if (c.points) c.madePoints = *c.points;
}

void PhysicsSystem::noteMade(ColliderRec& c, const BodyRec* br) {
    const GameObject& g = *c.go;
    c.made = ColliderRec::Made::Other;
    if (br && br->go == c.go && br->ownDiagonal) {
        c.made = ColliderRec::Made::OwnScale;
    } else if (!br && !g.parent().id()) {
        c.made = ColliderRec::Made::SceneRoot;
        c.madePos = g.localPosition();
        c.madeAngle = g.localEuler().z;
        c.madeScale = g.localScale();
        c.madeVersion = g.transformVersion();
    } else if (!br) {
        c.made = ColliderRec::Made::SceneChain;
    } else if (br->go != c.go) {
        c.made = ColliderRec::Made::BodyChain;
    }
}

// Keeps the collider's object and each one above it up to top (all of them for none); false
// when top is not above it.
bool PhysicsSystem::keepChainUpTo(ColliderRec& c, const GameObject* top) {
    c.chain.clear();
    for (const GameObject* g = c.go; g != top; g = g->parent().get()) {
        if (!g) return false;
        ColliderRec::Link& l = c.chain.emplace_back();
        l.id = g->handle().id();
        l.obj = g;
        l.local.keep(*g);
    }
    return true;
}

// Whether a collider sits in its body's space as the long way last found it: its object and
// every one above it that was kept keep their transform numbers, and (when the tree or the
// bodies have changed since) the same parents up to top (the body's object, or none for the
// scene body), none of them with a body.
GF_ALWAYS_INLINE bool PhysicsSystem::chainKept(ColliderRec& c, uint64_t tree, ObjId top) const {
    const bool placed = c.placedTree == tree && c.placedBodies == bodiesVersion_;
    const ColliderRec::Link* const links = c.chain.data();
    const size_t n = c.chain.size();
    for (size_t i = 0; i < n; ++i) {
        // The collider's own object is alive; each one above it was checked by its id below.
        const GameObject& g = *links[i].obj;
        if (!links[i].local.same(g)) return false;
        if (placed) continue;
        const ObjId up = g.parent().id();
        if (!(up == (i + 1 < n ? links[i + 1].id : top))) return false;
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
    relist(c);
    if (c.body >= 0) relistBody(c.body);
    b2Body* body = c.body >= 0 ? bodies_[size_t(c.body)].body : sceneBody_;
    c.trigger = c.comp->isTrigger();
    c.inputsSeen = false;
    c.bounciness = c.comp->bounciness();
    c.friction = c.comp->friction();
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
    if (c.body >= 0) {
        bodies_[size_t(c.body)].massDirty = true;
        passDue(bodies_[size_t(c.body)]);
    }
}

void PhysicsSystem::destroyFixtures(ColliderRec& c, bool suppressEnds) {
    if (c.fixtures.empty()) return;
    ++fixturesVersion_;
    relist(c);
    if (c.body >= 0) relistBody(c.body);
    b2Body* body = c.fixtures.front()->GetBody();
    suppressEnds_ = suppressEnds;
    for (b2Fixture* f : c.fixtures) body->DestroyFixture(f);
    suppressEnds_ = false;
    c.fixtures.clear();
    if (c.body >= 0) {
        bodies_[size_t(c.body)].massDirty = true;
        passDue(bodies_[size_t(c.body)]);
    }
}

}  // namespace gf
