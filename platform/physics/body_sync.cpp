// Body sync before the step (new bodies, settings, the transforms of moved objects into Box2D)
// and the write-back after it (moved bodies into their transforms, and the bodies that ride on
// them).
#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/physics/format.hpp"
#include "platform/physics/physics_records.hpp"

namespace gf {

namespace {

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
        g.setLocalPosition(pp.inverse.apply({p.x, p.y, g.localPosition().z + pp.world.tz}));
        g.setLocalEuler({g.localEuler().x, g.localEuler().y, degrees - pp.degrees});
    } else {
        g.setLocal2D(p, degrees);
        // The parent kept may be under g (under parents it is g's own parent, which is not).
        if (!g.children().empty()) kept.moved(g);
    }
}

void writePose(GameObject& g, Vec2 p, float degrees) {
    ParentPose once;
    writePose(g, g.parent().get(), p, degrees, once);
}

}  // namespace

// ------------------------------------------------------------------ before the step

// Whether a body seen under one root is under it still, and the root's numbers are as seen.
GF_ALWAYS_INLINE bool PhysicsSystem::underKeptRoot(const BodyRec& r) {
    const GameObject* p = r.seenObjs[0];
    return r.go->parent().id() == r.seenIds[0] && r.seenChain[0].same(*p) && !p->parent().id();
}

GF_ALWAYS_INLINE bool PhysicsSystem::poseUnchanged(const BodyRec& r) {
    if (!r.seen) return false;
    const GameObject* g = r.go;
    if (!r.seenOwn.same(*g)) return false;
    if (r.seenUp == 1) return underKeptRoot(r);  // the usual case: under a root (the wave balls)
    for (int i = 0; i < r.seenUp; ++i) {
        if (!(g->parent().id() == r.seenIds[i])) return false;
        g = r.seenObjs[i];  // that parent: a live object's parent is alive
        if (!r.seenChain[i].same(*g)) return false;
    }
    return !g->parent().id();
}

GF_ALWAYS_INLINE void PhysicsSystem::visitBody(BodyRec& r, float dt, const GameObject*& root,
                                               Affine& rootWorld) {
    // Most bodies are left alone between steps: the same transform numbers (its own and those
    // above it) and the same settings as last time.
    const GameObject& g = *r.go;
    const bool same =
        r.seen && r.seenUp == 0 ? !g.parent().id() && r.seenOwn.same(g) : poseUnchanged(r);
    if (!same) {
        if (r.seen && r.seenUp == 1 && underKeptRoot(r)) {
            // Moved under the same root as before (a tween moving a ball under its parent):
            // only its own numbers changed.
            if (root != r.seenObjs[0]) {
                root = r.seenObjs[0];
                rootWorld = root->localMatrix();  // a root's world transform
            }
            syncBodyPose(r, &rootWorld);
        } else {
            syncBodyPose(r);
        }
    }
    if (!r.body) return;
    const Rigidbody2D& rb = *r.comp;
    // No setter since the settings were last found applied: nothing to look at.
    if (r.settingsSeen && rb.settingsVersion_ == r.settingsVersion) return;
    const uint32_t apart =
        (uint32_t(uint8_t(r.appliedType)) ^ uint32_t(rb.type_)) |
        (uint32_t(rb.constraints_) ^ uint32_t(r.appliedConstraints)) |
        uint32_t(rb.pendingVelocity_.has_value()) |
        uint32_t(rb.pendingAngularVelocity_.has_value()) | uint32_t(rb.pendingAngle_.has_value()) |
        bitsApart(rb.gravityScale_, r.appliedGravity) | bitsApart(rb.linearDrag_, r.appliedDrag) |
        bitsApart(rb.angularDrag_, r.appliedAngularDrag) | bitsApart(rb.mass_, r.appliedMass) |
        uint32_t(r.badSettings);
    const bool settingsSame = apart == 0;
    if (!settingsSame) {
        applyBodySettings(r, dt);
    } else {
        r.settingsSeen = true;
        r.settingsVersion = rb.settingsVersion_;
    }
}

// Whether a look at the body would find nothing to do while no write reaches it: its transform
// numbers and those above it kept, and every setting found applied.
GF_ALWAYS_INLINE bool PhysicsSystem::bodySettled(const BodyRec& r) {
    return r.live && r.seen && r.body && r.settingsSeen &&
           r.comp->settingsVersion_ == r.settingsVersion;
}

void PhysicsSystem::syncBodies(float dt) {
    // The world transform of the root that the bodies last looked at sit under (the tweened and
    // waiting wave balls share theirs).
    const GameObject* root = nullptr;
    Affine rootWorld;
    if (everyOne_) {
        // Every body is looked at (and so is every collider in this step, so the writes so far
        // need no marks).
        bodyMarks_.clear();
        forgetWritten();
        for (auto& r : bodies_) {
            if (!r.live) continue;
            visitBody(r, dt, root, rootWorld);
            // A write by the settings pass (a turn) reaches the bodies before it at the next
            // sync, as a look at every body would.
            if (!watch_.written.empty()) drainWritten();
        }
        for (size_t i = 0; i < bodies_.size(); ++i)
            if (bodies_[i].live && !bodySettled(bodies_[i])) noteBodyChanged(int32_t(i));
        return;
    }
    drainWritten();
    if (!bodyMarks_.any()) return;
    // In slot order, once each; a write by the settings pass (a turn) marks the bodies under it,
    // and those after it in slot order are looked at in this sync, as a look at every body would
    // meet them.
    bodyMarks_.take([&](int32_t slot) {
        BodyRec& r = bodies_[size_t(slot)];
        if (!r.live) return;
        visitBody(r, dt, root, rootWorld);
        if (!watch_.written.empty()) drainWritten();
        if (!bodySettled(r)) noteBodyChanged(slot);
    });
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

void PhysicsSystem::syncBodyPose(BodyRec& r, const Affine* rootWorld) {
    GameObject& g = *r.go;
    Affine w;
    float a;
    // A live object's parent is alive (children go with their parent), so its id tells.
    r.isRoot = !g.parent().id();
    const bool keptRoot = rootWorld;  // seen under that root, which keeps its numbers
    const bool wasSeen = r.seen;
    r.seen = false;
    if (keptRoot) {
        // As localToWorld and worldRotation make them, from the root's world transform. Its turn
        // and scale part is the one kept while the object's own turn and scale keep their bits
        // (the root keeps its numbers, or the sync would not come this way); the position is
        // brought under the root as the product makes it. Checking makes the product every time.
        const Vec3 lp = g.localPosition(), ls = g.localScale();
        const float la = g.localEuler().z;
        if (r.keptValid && sameBits(la, r.keptAngle) && sameBits(ls, r.keptScale) && !everyOne_) {
            const Affine& R = *rootWorld;
            w = r.keptWorld;
            w.tx = R.a * lp.x + R.c * lp.y + R.tx;
            w.ty = R.b * lp.x + R.d * lp.y + R.ty;
            w.tz = lp.z + R.tz;
        } else {
            w = *rootWorld * g.localMatrix();
            r.keptWorld = w;
            r.keptAngle = la;
            r.keptScale = ls;
            r.keptValid = true;
        }
        a = la + r.seenObjs[0]->localEuler().z;
    } else if (r.isRoot) {
        r.keptValid = false;
        // A root's world transform is its local one; its turn and scale part is made again only
        // when its angle or scale changed (most bodies keep both for many steps).
        a = g.localEuler().z;
        const Vec3 s = g.localScale();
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
        w.tx = g.localPosition().x;
        w.ty = g.localPosition().y;
        w.tz = g.localPosition().z;
    } else {
        r.keptValid = false;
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
        if (wasSeen) recheckRider(r);
        return;
    }
    r.badPose = false;
    r.world = w;
    r.worldKnown = true;
    if (keptRoot) {
        // The same root: only its own numbers to keep, and its scale down the chain is the same
        // while its own scale is.
        const Vec2 scale = r.seenOwn.scale;
        r.seenOwn.keep(g);
        r.seen = true;
        ++r.poseStamp;
        if (!sameBits(scale, r.seenOwn.scale)) noteOwnScale(r);
    } else {
        // The riders' list is of the objects above each body: it is made again when they differ.
        const uint8_t up = r.seenUp;
        ObjId ids[BodyRec::kChain];
        std::copy(r.seenIds, r.seenIds + BodyRec::kChain, ids);
        r.seen = keepChain(r);
        if (r.seen != wasSeen || r.seenUp != up || !std::equal(ids, ids + up, r.seenIds)) {
            recheckRider(r);
            // Other objects above it: their writes move it, and it may sit under a body.
            watchUp(&g);
            noteBodiesBelow(g);
        } else if (!r.seen) {
            watchUp(&g);  // more above it than are kept: any of them may be new
            noteBodiesBelow(g);
        }
        ++r.poseStamp;
        noteOwnScale(r);
    }
    // Colliders that follow the body's pose look again (a rider moves with no write of its own).
    if (r.poseFollowed) markColliders(r.objId);
    if (!r.body) {
        b2BodyDef def;
        def.type = effectiveType(*r.comp);
        def.position = toB2(p);
        def.angle = a * kDegToRad;
        r.body = b2_->CreateBody(&def);
        ++fixturesVersion_;
        recheckRider(r);
        r.pos = r.frozenPos = p;
        r.angle = a;
        r.appliedConstraints = Constraints::None;
        r.appliedType = -1;
        r.massDirty = r.jointDirty = true;
        passDue(r);
    } else if (!near(p.x, r.pos.x, kPoseTolerance) || !near(p.y, r.pos.y, kPoseTolerance) ||
               !near(a, r.angle, kAngleTolerance)) {
        r.body->SetTransform(toB2(p), a * kDegToRad);
        touch(r);
        if (r.body->GetType() == b2_dynamicBody) r.body->SetAwake(true);
        r.pos = r.frozenPos = p;
        r.angle = a;
        if (r.joint) {
            r.jointDirty = true;
            passDue(r);
        }
    }
}

void PhysicsSystem::noteOwnScale(BodyRec& r) {
    const GameObject* g = r.go;
    Vec2 s = g->localScale().xy();
    bool diagonal = true;
    if (!r.isRoot)
        for (const GameObject* p = g->parent().get(); p; p = p->parent().get()) {
            // As chainScale multiplies them.
            s = {s.x * p->localScale().x, s.y * p->localScale().y};
            diagonal = diagonal && p->localScale().x == p->localScale().y;
        }
    if (!sameBits(s, r.ownScale) || diagonal != r.ownDiagonal) {
        r.ownScale = s;
        r.ownDiagonal = diagonal;
        ++r.scaleStamp;
        // The colliders on its object made from its scale look again (a write of the object
        // leaves them unmarked: only this tells them).
        markColliders(r.objId);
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
        recheckRider(r);
        ++fixturesVersion_;
        relistBody(int32_t(&r - bodies_.data()));
        switchedBodies_.push_back(int32_t(&r - bodies_.data()));
        r.massDirty = r.jointDirty = true;
        passDue(r);
        if (want == b2_kinematicBody && rb.bodyType() == BodyType::Dynamic) {
            b->SetLinearVelocity({0, 0});  // frozen on every axis
            b->SetAngularVelocity(0);
        }
    }
    if (rb.constraints() != r.appliedConstraints) {
        r.appliedConstraints = rb.constraints();
        b->SetFixedRotation(has(rb.constraints(), Constraints::FreezeRotation));
        r.frozenPos = r.pos;
        r.jointDirty = true;
        passDue(r);
    }
    // Settings equal to the applied ones (finite, drags of zero or more) need no look.
    const bool unchanged = rb.gravityScale_ == r.appliedGravity &&
                           rb.linearDrag_ == r.appliedDrag &&
                           rb.angularDrag_ == r.appliedAngularDrag;
    const bool settingsOk = unchanged || (std::isfinite(rb.gravityScale_) &&
                                          std::isfinite(rb.linearDrag_) && rb.linearDrag_ >= 0 &&
                                          std::isfinite(rb.angularDrag_) && rb.angularDrag_ >= 0);
    if (unchanged) {
        r.badSettings = false;
    } else if (!settingsOk) {
        if (!r.badSettings)
            log().error("physics: Rigidbody2D on '" + r.go->name + "' has gravity scale " +
                        formatNumber(rb.gravityScale_) + ", drag " + formatNumber(rb.linearDrag_) +
                        ", angular drag " + formatNumber(rb.angularDrag_) +
                        "; give it finite numbers and drags of zero or more");
        r.badSettings = true;
    } else {
        r.badSettings = false;
        if (rb.gravityScale_ != r.appliedGravity)
            b->SetGravityScale(r.appliedGravity = rb.gravityScale_);
        if (rb.linearDrag_ != r.appliedDrag) b->SetLinearDamping(r.appliedDrag = rb.linearDrag_);
        if (rb.angularDrag_ != r.appliedAngularDrag)
            b->SetAngularDamping(r.appliedAngularDrag = rb.angularDrag_);
    }
    if (rb.mass_ != r.appliedMass) {
        r.massDirty = true;
        passDue(r);
    }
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
            if (r.seen) recheckRider(r);
            r.seen = false;
            ++r.poseStamp;
            r.world = r.go->localToWorld();
            r.worldKnown = true;
            if (r.joint) {
                r.jointDirty = true;
                passDue(r);
            }
        }
    }
    noteWrites(r);
}

void PhysicsSystem::applyBodyPass() {
    auto apply = [&](BodyRec& r) {
        if (r.live && r.body) {
            if (r.jointDirty) rebuildJoint(r);
            if (r.massDirty) applyMass(r);
        }
    };
    if (everyOne_) {
        // Every body at every step, as if every one had been marked.
        passMarks_.clear();
        for (auto& r : bodies_) apply(r);
        return;
    }
    // In slot order, as a look at every body makes joints and masses.
    if (!passMarks_.any()) return;
    passMarks_.take([&](int32_t slot) { apply(bodies_[size_t(slot)]); });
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
    r.appliedMass = r.comp->mass_;
    if (b->GetType() != b2_dynamicBody) return;
    float m = r.comp->mass_;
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

void PhysicsSystem::noteWrites(BodyRec& r) {
    const b2Body* b = r.body;
    const b2BodyType t = b->GetType();
    const bool writes =
        t == b2_dynamicBody ||
        (t == b2_kinematicBody && (r.turnTarget || b->GetLinearVelocity().LengthSquared() != 0 ||
                                   b->GetAngularVelocity() != 0));
    if (writes && !r.listedWriter) {
        // Into the write-back's list at its place in slot order.
        const int32_t slot = int32_t(&r - bodies_.data());
        writers_.insert(std::lower_bound(writers_.begin(), writers_.end(), slot), slot);
        r.listedWriter = true;
    }
    r.writes = writes;
}

// ------------------------------------------------------------------ after the step

void PhysicsSystem::writeBack() {
    ParentPose parentPose;
    // A static body, or a kinematic one with no velocity, stays where it is (a kinematic body's
    // velocity changes only through the settings pass and the turn below): the others are
    // listed, in slot order, as they start writing, and taken off when removed.
    // (A body that stops writing stays listed: the ring's turn makes it write for one step at a
    // time.)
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
        if (!r.writes) continue;  // listed, so live with a body (a removal takes it off)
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
        // A root seen: this step's sync left its kept numbers and version agreed.
        assert(!(r.seen && r.seenUp == 0) || r.seenOwn.version == g.transformVersion());
        // The write leaves the body agreeing with its object (kept below), and the colliders on
        // and under it in the body's space: only the bodies under it and the colliders that
        // follow the body's pose are marked for the next sync.
        g.setTransformWatch(nullptr);
        writePose(g, r.seen ? (r.seenUp ? r.seenObjs[0] : nullptr) : g.parent().get(), p, a,
                  parentPose);
        g.setTransformWatch(&watch_);
        if (r.poseFollowed) markColliders(r.objId);
        if (r.bodiesBelow) markBodiesBelow(g);
        ++r.poseStamp;
        r.worldKnown = false;
        if (r.seen && r.seenUp == 0) {
            // A root takes the pose as written: the next sync finds it agreed.
            r.seenOwn.pos.x = p.x;
            r.seenOwn.pos.y = p.y;
            r.seenOwn.angle = a;
            // The sync of this step left the numbers kept agreed with the object's (their
            // version refreshed or kept) and nothing writes a transform within the step, so the
            // version the write made goes with them.
            r.seenOwn.version = g.transformVersion();
        } else if (r.seen) {
            // Under parents the sync would make the world position and turn again from the
            // numbers written; made here once (the position as localToWorld makes it: the
            // parent's world applied to the local position; the turn summed as worldRotation
            // sums it), the numbers are kept if they agree with the body as the sync would find.
            // The world's turn and scale part is made only where a collider needs it.
            const Affine& pw = parentPose.world;  // of the parent writePose has just used
            const Vec3 lp = g.localPosition();
            const float wx = pw.a * lp.x + pw.c * lp.y + pw.tx;
            const float wy = pw.b * lp.x + pw.d * lp.y + pw.ty;
            float turn = g.localEuler().z;
            for (int i = 0; i < r.seenUp; ++i) turn += r.seenObjs[i]->localEuler().z;
            if (near(wx, p.x, kPoseTolerance) && near(wy, p.y, kPoseTolerance) &&
                near(turn, a, kAngleTolerance)) {
                r.seenOwn.keep(g);
            } else {
                r.seen = false;
                recheckRider(r);
                noteBodyChanged(int32_t(&r - bodies_.data()));
            }
        }
        r.pos = p;
        r.angle = a;
        r.movedNow = true;
        movedNow_.push_back(&r);
    }
    // Bodies that are not dynamic ride along with a body above them that has just moved.
    updateRiders();
    if (!movedNow_.empty()) {
        for (int32_t slot : riders_) {
            BodyRec& r = bodies_[size_t(slot)];
            if (belowAMovedBody(r)) {
                syncBodyPose(r);
                noteBodyChanged(slot);  // the next sync finds whether it agrees
            }
        }
    }
    for (BodyRec* r : movedNow_) r->movedNow = false;
    movedNow_.clear();
}

void PhysicsSystem::updateRiders() {
    // The list holds while the bodies, their Box2D bodies and types and the objects kept
    // above each seen body stay; a body whose own answer may have changed is asked again
    // (the sync, the write-back and registration say which), and a change that may reach the
    // bodies under one makes the list again. A body not seen is found through the tree,
    // which then has to stay too.
    const uint64_t tree = world_->structureVersion();
    if (ridersDirty_ || (ridersNeedTree_ && ridersTree_ != tree)) {
        ridersDirty_ = false;
        ridersNeedTree_ = false;
        ridersTree_ = tree;
        riders_.clear();
        for (size_t i = 0; i < bodies_.size(); ++i) {
            const BodyRec& r = bodies_[i];
            if (!(r.live && r.body && r.body->GetType() != b2_dynamicBody)) continue;
            ridersNeedTree_ = ridersNeedTree_ || !r.seen;
            if (bodyAbove(r)) riders_.push_back(int32_t(i));
        }
    } else {
        for (const int32_t slot : ridersRecheck_) {
            const BodyRec& r = bodies_[size_t(slot)];
            const bool candidate = r.live && r.body && r.body->GetType() != b2_dynamicBody;
            if (candidate && !r.seen) ridersNeedTree_ = true;
            const bool rides = candidate && bodyAbove(r);
            // In slot order, as a new list would have it.
            const auto at = std::lower_bound(riders_.begin(), riders_.end(), slot);
            const bool listed = at != riders_.end() && *at == slot;
            if (rides && !listed) riders_.insert(at, slot);
            if (!rides && listed) riders_.erase(at);
        }
    }
    ridersRecheck_.clear();
}

void PhysicsSystem::recheckRider(const BodyRec& r) {
    ridersRecheck_.push_back(int32_t(&r - bodies_.data()));
}

// Whether an object above the body's own holds a body. While seen, the objects above it are the
// ones kept (the tree does not change within a step), and their ids are all it takes.
bool PhysicsSystem::bodyAbove(const BodyRec& r) const {
    if (!r.seen) return r.go->parent() && findBody(r.go->parent().get()) >= 0;
    for (int i = 0; i < r.seenUp; ++i) {
        const ObjId id = r.seenIds[i];
        if (id.index < bodyByObject_.size() && bodyByObject_[id.index].gen == id.gen &&
            bodyByObject_[id.index].body >= 0)
            return true;
    }
    return false;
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

}  // namespace gf
