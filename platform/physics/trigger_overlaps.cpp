// Box2D pairs no kinematic or static body with another one; trigger entries between them come
// from this test, after the step, for colliders on kinematic bodies. Such a pair needs a trigger
// on one side: a kinematic trigger asks the broad phase for what it overlaps, a kinematic solid
// only looks at the few triggers on bodies that are not dynamic (most scenes have none).
// A kinematic collider keeps the pairs it found while nothing its answer depends on moved or
// changed (most of them are waiting balls that sit still for many steps).
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/physics/physics_records.hpp"

namespace gf {

namespace {

// Whether two fixtures' filters let them meet.
bool filtersPair(const b2Fixture* a, const b2Fixture* b) {
    const b2Filter& fa = a->GetFilterData();
    const b2Filter& fb = b->GetFilterData();
    return (fa.categoryBits & fb.maskBits) && (fb.categoryBits & fa.maskBits);
}

// Whether two boxes meet or lie within margin of each other.
bool boxesMeet(const b2AABB& a, const b2AABB& b, float margin = b2_linearSlop) {
    return !(b.lowerBound.x - a.upperBound.x > margin || b.lowerBound.y - a.upperBound.y > margin ||
             a.lowerBound.x - b.upperBound.x > margin || a.lowerBound.y - b.upperBound.y > margin);
}

struct FixtureQuery final : b2QueryCallback {
    std::vector<b2Fixture*>* found;
    bool ReportFixture(b2Fixture* f) override {
        found->push_back(f);
        return true;
    }
};

void insertSorted(std::vector<int32_t>& v, int32_t x) {
    v.insert(std::lower_bound(v.begin(), v.end(), x), x);
}
bool eraseSorted(std::vector<int32_t>& v, int32_t x) {
    auto it = std::lower_bound(v.begin(), v.end(), x);
    if (it == v.end() || *it != x) return false;
    v.erase(it);
    return true;
}

}  // namespace

void PhysicsSystem::rebuildOverlapLists() {
    listsVersion_ = 1;
    for (int32_t slot : relisted_) relistMark_[size_t(slot)] = 0;
    relisted_.clear();
    relistedBodies_.clear();
    switchedBodies_.clear();
    retestSoon_.clear();
    kinematic_.clear();
    kinematicTriggers_.clear();
    stillTriggers_.clear();
    stillTriggerOwners_.clear();
    kinBodyOf_.assign(colliders_.size(), -1);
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
            kinBodyOf_[i] = c.body;
            if (c.trigger) kinematicTriggers_.push_back(int32_t(i));
        }
        if (c.trigger)
            for (b2Fixture* f : c.fixtures)
                if (f->IsSensor()) {
                    stillTriggers_.push_back(f);
                    stillTriggerOwners_.push_back(int32_t(i));
                }
    }
    // Every body that is not dynamic and holds fixtures, with the pose the tests last saw (the
    // scene body never moves).
    for (BodyRec& r : bodies_) keepStill(r);
    ++stillEpoch_;
}

void PhysicsSystem::keepStill(BodyRec& r) {
    const bool still =
        r.live && r.body && r.body->GetType() != b2_dynamicBody && r.body->GetFixtureList();
    if (still && !r.still) {
        static_assert(sizeof(b2Transform) == sizeof r.testedPose);
        std::memcpy(r.testedPose, &r.body->GetTransform(), sizeof r.testedPose);
        r.movedSinceTest = false;
    }
    r.still = still;
}

void PhysicsSystem::relist(const ColliderRec& c) {
    const size_t slot = size_t(&c - colliders_.data());
    if (relistMark_.size() <= slot) relistMark_.resize(slot + 1, 0);
    if (relistMark_[slot]) return;
    relistMark_[slot] = 1;
    relisted_.push_back(int32_t(slot));
}

void PhysicsSystem::relistBody(int32_t slot) {
    relistedBodies_.push_back(slot);
}

// The lists as a rebuild would make them, by changing only the colliders noted since the last
// test (fixtures made or removed, a trigger flag, their body's type switched, a collider gone):
// each leaves the lists and comes back as it stands now, at its place in slot order. Answers
// whether the still triggers changed (every kinematic solid asks again then); the colliders whose
// answers may hold a changed one, or may now find it, are listed to ask again.
bool PhysicsSystem::updateOverlapLists() {
    if (!switchedBodies_.empty()) {
        // A body that switched type takes its colliders with it.
        std::sort(switchedBodies_.begin(), switchedBodies_.end());
        for (ColliderRec& c : colliders_)
            if (c.live && c.body >= 0 &&
                std::binary_search(switchedBodies_.begin(), switchedBodies_.end(), c.body))
                relist(c);
        switchedBodies_.clear();
    }
    if (kinBodyOf_.size() < colliders_.size()) kinBodyOf_.resize(colliders_.size(), -1);
    bool triggersChanged = false, solidStill = false;
    std::vector<const b2Fixture*>& newTriggers = newTriggers_;
    newTriggers.clear();
    std::sort(relisted_.begin(), relisted_.end());
    for (const int32_t slot : relisted_) {
        // Out of every list.
        const bool wasKinematic = eraseSorted(kinematic_, slot);
        eraseSorted(kinematicTriggers_, slot);
        if (int32_t& b = kinBodyOf_[size_t(slot)]; b >= 0) {
            std::erase(bodies_[size_t(b)].kin, slot);
            b = -1;
        }
        const auto owned =
            std::equal_range(stillTriggerOwners_.begin(), stillTriggerOwners_.end(), slot);
        if (owned.first != owned.second) {
            const auto from = owned.first - stillTriggerOwners_.begin();
            const auto to = owned.second - stillTriggerOwners_.begin();
            stillTriggers_.erase(stillTriggers_.begin() + from, stillTriggers_.begin() + to);
            stillTriggerOwners_.erase(owned.first, owned.second);
            triggersChanged = true;
        }
        // Back in, as it stands.
        ColliderRec& c = colliders_[size_t(slot)];
        const b2BodyType t = c.live && !c.fixtures.empty()
                                 ? c.fixtures.front()->GetBody()->GetType()
                                 : b2_dynamicBody;
        // An answer that goes with it changes the pairs found (one kept is asked again below).
        if (wasKinematic && (!c.live || (t != b2_kinematicBody && !c.found.empty())))
            answersDropped_ = true;
        if (t != b2_kinematicBody) c.found.clear();
        if (t == b2_dynamicBody) continue;
        if (t == b2_kinematicBody) {
            insertSorted(kinematic_, slot);
            insertSorted(bodies_[size_t(c.body)].kin, slot);
            kinBodyOf_[size_t(slot)] = c.body;
            if (c.trigger) insertSorted(kinematicTriggers_, slot);
            c.foundVersion = 0;  // asks again
            retestSoon_.push_back(slot);
        } else if (!c.trigger) {
            solidStill = true;  // a kinematic trigger may overlap it now
        }
        if (c.trigger) {
            auto at =
                std::upper_bound(stillTriggerOwners_.begin(), stillTriggerOwners_.end(), slot) -
                stillTriggerOwners_.begin();
            for (b2Fixture* f : c.fixtures)
                if (f->IsSensor()) {
                    stillTriggers_.insert(stillTriggers_.begin() + at, f);
                    stillTriggerOwners_.insert(stillTriggerOwners_.begin() + at, slot);
                    ++at;
                    triggersChanged = true;
                    newTriggers.push_back(f);
                }
        }
    }
    // Answers that hold a changed collider ask again (the changed ones are marked until here).
    const auto changed = [&](int32_t slot) {
        return size_t(slot) < relistMark_.size() && relistMark_[size_t(slot)];
    };
    for (const int32_t k : kinematic_) {
        ColliderRec& kc = colliders_[size_t(k)];
        for (const Candidate& f : kc.found)
            if (changed(f.a) || changed(f.b)) {
                kc.foundVersion = 0;
                retestSoon_.push_back(k);
                break;
            }
    }
    for (const int32_t slot : relisted_) relistMark_[size_t(slot)] = 0;
    // A kinematic trigger may find a new still solid or trigger; a kinematic solid only a new
    // trigger that its boxes meet (its answer lists the triggers it meets, in their order).
    if (solidStill || triggersChanged)
        for (const int32_t k : kinematicTriggers_) {
            colliders_[size_t(k)].foundVersion = 0;
            retestSoon_.push_back(k);
        }
    if (!newTriggers.empty()) {
        // A box that misses the box around every new trigger misses each of them.
        b2AABB around = newTriggers.front()->GetAABB(0);
        for (const b2Fixture* t : newTriggers) around.Combine(around, t->GetAABB(0));
        for (const int32_t k : kinematic_) {
            ColliderRec& kc = colliders_[size_t(k)];
            if (kc.trigger || kc.foundVersion == 0) continue;
            bool meets = false;
            for (const b2Fixture* fk : kc.fixtures) {
                // The test widens the solid's box by the slop; twice that leaves no doubt.
                const b2AABB& box = fk->GetAABB(0);
                if (!boxesMeet(box, around, 2 * b2_linearSlop)) continue;
                for (const b2Fixture* t : newTriggers)
                    meets = meets || boxesMeet(box, t->GetAABB(0), 2 * b2_linearSlop);
            }
            if (meets) {
                kc.foundVersion = 0;
                retestSoon_.push_back(k);
            }
        }
    }
    relisted_.clear();
    for (const int32_t b : relistedBodies_) keepStill(bodies_[size_t(b)]);
    relistedBodies_.clear();
    return triggersChanged;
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

// A kinematic solid's answer is the still triggers its boxes meet, in their order. When still
// triggers have moved and nothing else it depends on has, only a moved one can enter or leave it:
// one it held, or one whose box now meets its own (tested as the full test tests them, against
// the box around all of them first). Meeting neither, it keeps its answer through this step.
GF_ALWAYS_INLINE bool PhysicsSystem::keepsPastMovedTriggers(const ColliderRec& k,
                                                            const b2AABB& around) const {
    if (k.foundVersion != listsVersion_ || k.foundEpoch + 1 != stillEpoch_ ||
        bodies_[size_t(k.body)].movedSinceTest)
        return false;
    const int32_t self = int32_t(&k - colliders_.data());
    for (const Candidate& f : k.found) {
        const ColliderRec& o = colliders_[size_t(f.a == self ? f.b : f.a)];
        if (o.body >= 0 && bodies_[size_t(o.body)].movedSinceTest) return false;
    }
    auto apart = [](const b2AABB& box, const b2AABB& tb) {
        return (tb.lowerBound.x > box.upperBound.x) | (tb.lowerBound.y > box.upperBound.y) |
               (box.lowerBound.x > tb.upperBound.x) | (box.lowerBound.y > tb.upperBound.y);
    };
    for (const b2Fixture* fk : k.fixtures) {
        b2AABB box = fk->GetAABB(0);
        box.lowerBound -= b2Vec2(b2_linearSlop, b2_linearSlop);
        box.upperBound += b2Vec2(b2_linearSlop, b2_linearSlop);
        if (apart(box, around)) continue;
        for (const b2Fixture* t : movedTriggers_)
            if (!apart(box, t->GetAABB(0))) return false;
    }
    return true;
}

void PhysicsSystem::findKinematicOverlaps() {
    const bool rebuilt = listsVersion_ == 0;
    bool triggersChanged = false;
    if (rebuilt) {
        rebuildOverlapLists();
    } else if (!relisted_.empty() || !relistedBodies_.empty() || !switchedBodies_.empty()) {
        triggersChanged = updateOverlapLists();
    }
    // Which still bodies moved since the last test (only those we moved or that have a velocity
    // can have); still triggers that moved change every solid's answer.
    for (int32_t slot : movedStill_) bodies_[size_t(slot)].movedSinceTest = false;
    movedStill_.clear();
    bool triggersMoved = rebuilt;
    movedTriggers_.clear();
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
        for (const b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext())
            if (f->IsSensor()) {
                triggersMoved = true;
                movedTriggers_.push_back(f);
            }
    }
    touched_.clear();
    // Still triggers that moved change every answer; triggers that came or went only those
    // listed to ask again.
    if (triggersMoved) ++stillEpoch_;
    if (triggersMoved || triggersChanged) stillTriggerBounds();
    // The pairs found are gathered again when an answer changed (retest says so), went with its
    // collider, or the set kept was dropped; every step when every answer is asked anew.
    changedFound_ = rebuilt || answersDropped_ || overlapsReset_ || everyOne_;
    answersDropped_ = false;
    overlapsReset_ = false;
    if (everyOne_) {
        // Every answer is asked for again (for checking: the answers kept must be these).
        for (int32_t slot : kinematic_) {
            colliders_[size_t(slot)].foundVersion = 0;
            retest(colliders_[size_t(slot)]);
        }
    } else if (triggersMoved) {
        // The box around every moved trigger (there is one unless the lists were just made).
        b2AABB around;
        around.lowerBound.SetZero();
        around.upperBound.SetZero();
        if (!movedTriggers_.empty()) around = movedTriggers_.front()->GetAABB(0);
        for (const b2Fixture* t : movedTriggers_) around.Combine(around, t->GetAABB(0));
        for (int32_t slot : kinematic_) {
            ColliderRec& k = colliders_[size_t(slot)];
            if (!rebuilt && !k.trigger && keepsPastMovedTriggers(k, around))
                k.foundEpoch = stillEpoch_;
            else
                retest(k);
        }
    } else {
        // Colliders changed since the last test, and those whose answers held one or may find
        // one now.
        for (const int32_t slot : retestSoon_)
            if (colliders_[size_t(slot)].foundVersion == 0 &&
                std::binary_search(kinematic_.begin(), kinematic_.end(), slot))
                retest(colliders_[size_t(slot)]);
        if (!movedStill_.empty()) {
            // Only colliders on the bodies that moved, and triggers beside what moved, can
            // answer otherwise.
            for (int32_t b : movedStill_)
                for (int32_t slot : bodies_[size_t(b)].kin) retest(colliders_[size_t(slot)]);
            for (int32_t slot : kinematicTriggers_) {
                ColliderRec& k = colliders_[size_t(slot)];
                if (!bodies_[size_t(k.body)].movedSinceTest) retest(k);
            }
        }
    }
    retestSoon_.clear();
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
                            touching_.contains(c.key) || inLimbo(c.key, false);
        if (before) continue;
        Entry e;
        e.a = sideOf(colliders_[size_t(c.a)], c.fa);
        e.b = sideOf(colliders_[size_t(c.b)], c.fb);
        e.trigger = true;
        e.point = (e.a.centre + e.b.centre) * 0.5f;
        e.normal = (e.b.centre - e.a.centre).normalized();
        triggerEntries_.push_back(e);
    }
    overlaps_.swap(overlapScratch_);
}

// Calls hit(i) for every still trigger i whose box meets a solid's box widened by the slop, in
// trigger order: b2TestOverlap of the two boxes (a - b > 0 is a > b for floats, NaN included).
template <class Hit>
GF_ALWAYS_INLINE void PhysicsSystem::triggersMeeting(const b2AABB& solid, Hit&& hit) const {
    const size_t nt = stillTriggers_.size(), padded = (nt + 3) & ~size_t(3);
    const float* const lxs = triggerBounds_.data();
    const float* const lys = lxs + padded;
    const float* const uxs = lys + padded;
    const float* const uys = uxs + padded;
    b2AABB box = solid;
    box.lowerBound -= b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound += b2Vec2(b2_linearSlop, b2_linearSlop);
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
        for (; meet; meet &= meet - 1) hit(i + size_t(__builtin_ctz(meet)));
    }
#else
    for (size_t i = 0; i < nt; ++i) {
        const bool apart = (lxs[i] > ux) | (lys[i] > uy) | (lx > uxs[i]) | (ly > uys[i]);
        if (!apart) hit(i);
    }
#endif
}

// Asks again what k overlaps, unless nothing its last answer depends on has changed.
void PhysicsSystem::retest(ColliderRec& k) {
    bool valid = k.foundVersion == listsVersion_ && k.foundEpoch == stillEpoch_ &&
                 !bodies_[size_t(k.body)].movedSinceTest;
    if (valid && k.trigger && !movedStill_.empty()) {
        // A trigger's answer also holds the static bodies it overlaps: one of them that moved
        // near it, or away from it, makes it ask again.
        const int32_t self = int32_t(&k - colliders_.data());
        for (const Candidate& f : k.found) {
            const ColliderRec& o = colliders_[size_t(f.a == self ? f.b : f.a)];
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
    if (!k.trigger && k.found.empty()) {
        // Most solids meet no trigger before or after: the boxes alone tell (the full test
        // below would find nothing either).
        bool none = true;
        for (const b2Fixture* fk : k.fixtures) {
            if (fk->IsSensor()) {
                none = false;
                break;
            }
            triggersMeeting(fk->GetAABB(0), [&](size_t) { none = false; });
        }
        if (none) return;
    }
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
    const int32_t self = int32_t(&k - colliders_.data());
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
        const int32_t os = int32_t(o - colliders_.data());
        if (!fk->IsSensor() && ob->GetType() == b2_kinematicBody && os < self)
            found.push_back({pairKey(k.id, o->id), 0, os, self, f, fk});
        else
            found.push_back({pairKey(k.id, o->id), 0, self, os, fk, f});
    };
    // A solid is tested against the still triggers' boxes (measured: cheaper than asking the
    // broad phase around each trigger, whose boxes are large, even for a full wave).
    for (b2Fixture* fk : k.fixtures) {
        hits.clear();
        if (fk->IsSensor())
            b2_->QueryAABB(&query, fk->GetAABB(0));
        else
            triggersMeeting(fk->GetAABB(0), [&](size_t i) { hits.push_back(stillTriggers_[i]); });
        for (b2Fixture* f : hits) pairUp(fk, f);
    }
}

}  // namespace gf
