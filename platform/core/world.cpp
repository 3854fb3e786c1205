#include "platform/core/world.hpp"

#include <algorithm>
#include <cmath>

#include "platform/core/memory_settings.hpp"

namespace gf {

namespace {
// Game time is a double summed from float steps; deadlines compare with this much slack so that
// 0.2 s after a call lands on frame 12, not 13.
constexpr double kTimeSlack = 1e-6;
}  // namespace

World::World() : settings_(std::make_unique<MemorySettings>()) {}

World::~World() {
    // Objects go before the systems that may hold their physics bodies.
    for (auto& r : routines_)
        if (r.h) r.h.destroy();
    routines_.clear();
    timers_.clear();
    for (auto& s : slots_)
        if (s.obj) {
            unindexObject(*s.obj);
            s.obj.reset();
        }
    systems_.clear();
}

void World::setSettings(std::unique_ptr<Settings> s) {
    if (s) settings_ = std::move(s);
}

// ------------------------------------------------------------------ objects

Obj World::create(std::string name, Obj parent) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = uint32_t(slots_.size());
        slots_.push_back({});
    }
    Slot& slot = slots_[index];
    if (!spareObjects_.empty()) {
        // The storage of a released object, its lists' room kept, made as new.
        slot.obj = std::move(spareObjects_.back());
        spareObjects_.pop_back();
        slot.obj->renew();
    } else {
        slot.obj = std::make_unique<GameObject>();
    }
    Obj h(this, ObjId{index, slot.gen});
    slot.obj->self_ = h;
    slot.obj->activity_ = &activity_;
    slot.obj->name = std::move(name);
    slot.obj->seq_ = nextSeq_++;
    order_.push_back(h.id());
    ++liveCount_;
    ++structureVersion_;
    if (parent) setParent(h, parent, false);
    return h;
}

void World::attach(Obj o, std::unique_ptr<Component> c) {
    GameObject* g = get(o);
    if (!g) {
        log_.error(std::string("add component ") + c->typeName() + ": object is destroyed");
        return;
    }
    // Per-frame updates go through the world's list of behaviours.
    if (c->wantsUpdate() && !componentAs<Behaviour>(c.get()))
        log_.error(std::string("add component ") + c->typeName() +
                   ": only a Behaviour gets update calls; derive it from Behaviour");
    c->bind(o, nextSerial_++);
    Component& ref = *c;
    g->components_.push_back(std::move(c));
    indexComponent(*g, uint32_t(g->components_.size() - 1));
    if (building_ || !g->activeInHierarchy()) return;
    ref.state().awoken = true;
    ref.awake();
    if (ref.enabled() && !ref.state().enabledCalled && g->activeInHierarchy()) {
        ref.state().enabledCalled = true;
        ref.onEnable();
    }
    startQueue_.push_back({o.id(), ref.serial()});
}

void World::activateTree(GameObject& o) {
    Obj self = o.self_;
    for (size_t i = 0; i < o.components_.size(); ++i) {
        if (!o.activeInHierarchy()) return;  // a wake step turned the object off again
        Component& c = *o.components_[i];
        if (!c.state().awoken) {
            c.state().awoken = true;
            c.awake();
        }
    }
    for (size_t i = 0; i < o.components_.size(); ++i) {
        if (!o.activeInHierarchy()) return;
        Component& c = *o.components_[i];
        if (c.enabled() && !c.state().enabledCalled) {
            c.state().enabledCalled = true;
            c.onEnable();
        }
        if (!c.state().started) startQueue_.push_back({self.id(), c.serial()});
    }
    // The children as they are now: a wake or enable step may move them.
    const size_t from = pushChildren(o), to = childStack_.size();
    for (size_t k = from; k < to; ++k)
        if (GameObject* g = get(childStack_[k]); g && g->active_ && o.activeInHierarchy())
            activateTree(*g);
    childStack_.resize(from);
}

void World::deactivateTree(GameObject& o) {
    for (auto& cp : o.components_) {
        Component& c = *cp;
        if (c.state().enabledCalled) {
            c.state().enabledCalled = false;
            c.onDisable();
        }
        if (auto* b = componentAs<Behaviour>(&c)) stopRoutines(*b);
    }
    const size_t from = pushChildren(o), to = childStack_.size();
    for (size_t k = from; k < to; ++k)
        if (GameObject* g = get(childStack_[k]); g && g->active_) deactivateTree(*g);
    childStack_.resize(from);
}

size_t World::pushChildren(const GameObject& o) {
    // A stack shared by the tree walks: each walk reads its own part by index (a nested walk
    // pushes above it and takes its part off again), so no walk copies a list of its own.
    const size_t from = childStack_.size();
    for (const Obj& ch : o.children_) childStack_.push_back(ch.id());
    return from;
}

void World::setActive(Obj o, bool on) {
    GameObject* g = get(o);
    if (!g) {
        log_.error("setActive: object is destroyed");
        return;
    }
    if (g->active_ == on) return;
    bool wasActive = g->activeInHierarchy();
    g->active_ = on;
    ++activity_;
    if (building_) return;
    bool nowActive = g->activeInHierarchy();
    if (!wasActive && nowActive) activateTree(*g);
    if (wasActive && !nowActive) {
        g->active_ = true;  // disable callbacks see the object as it was
        ++activity_;
        deactivateTree(*g);
        g->active_ = false;
        ++activity_;
    }
}

void World::componentEnabledChanged(Component& c) {
    GameObject* g = get(c.object());
    if (!g || building_ || !g->activeInHierarchy()) return;
    if (c.enabled() && !c.state().enabledCalled) {
        if (!c.state().awoken) {
            c.state().awoken = true;
            c.awake();
        }
        c.state().enabledCalled = true;
        c.onEnable();
        if (!c.state().started) startQueue_.push_back({g->self_.id(), c.serial()});
    } else if (!c.enabled() && c.state().enabledCalled) {
        c.state().enabledCalled = false;
        c.onDisable();
        if (auto* b = componentAs<Behaviour>(&c)) stopRoutines(*b);
    }
}

void World::setParent(Obj o, Obj parent, bool keepWorldPosition) {
    GameObject* g = get(o);
    if (!g) {
        log_.error("setParent: object is destroyed");
        return;
    }
    for (GameObject* p = get(parent); p; p = get(p->parent_))
        if (p == g) {
            log_.error("setParent: '" + g->name + "' cannot go under its own child");
            return;
        }
    Vec3 worldPos = g->worldPosition();
    float worldRot = g->worldRotation();
    Vec3 worldScale = g->chainScale();
    bool wasActive = g->activeInHierarchy();
    // Everything under the moved object answers activeInHierarchy as before unless the chain
    // above it turns from active to not or back (the new parent's own chain does not move).
    const GameObject* oldParent = get(g->parent_);
    const bool aboveWas = !oldParent || oldParent->activeInHierarchy();
    if (GameObject* old = get(g->parent_)) std::erase(old->children_, o);
    g->parent_ = get(parent) ? parent : Obj();
    if (GameObject* np = get(g->parent_)) np->children_.push_back(o);
    ++structureVersion_;
    const GameObject* newParent = get(g->parent_);
    if (aboveWas != (!newParent || newParent->activeInHierarchy())) ++activity_;
    g->parentChanged();
    if (keepWorldPosition) {
        g->setWorldPosition(worldPos);
        const GameObject* np = get(g->parent_);
        Vec3 e = g->localEuler();
        e.z = worldRot - (np ? np->worldRotation() : 0.0f);
        g->setLocalEuler(e);
        // Each axis keeps its world scale; an axis the new parents flatten to 0 keeps its local
        // value, since no local scale could undo that.
        Vec3 ps = np ? np->chainScale() : Vec3{1, 1, 1};
        auto keep = [](float world, float parent, float local) {
            return parent != 0 ? world / parent : local;
        };
        const Vec3 s = g->localScale();
        g->setLocalScale({keep(worldScale.x, ps.x, s.x), keep(worldScale.y, ps.y, s.y),
                          keep(worldScale.z, ps.z, s.z)});
    }
    if (building_) return;
    bool nowActive = g->activeInHierarchy();
    if (!wasActive && nowActive) activateTree(*g);
    if (wasActive && !nowActive) deactivateTree(*g);
}

void World::keepOnLoad(Obj o) {
    GameObject* g = get(o);
    if (!g) return;
    // Only a root can be kept; a child goes up to the root first, as engines do.
    if (g->parent_) setParent(o, {}, true);
    g->keepOnLoad_ = true;
}

void World::copyTree(const GameObject& src, Obj parent, Obj& outRoot) {
    Obj h = create(src.name, {});
    GameObject* g = get(h);
    g->tag = src.tag;
    g->layer = src.layer;
    g->active_ = src.active_;
    g->setLocalPosition(src.localPosition());
    g->setLocalEuler(src.localEuler());
    g->setLocalScale(src.localScale());
    if (parent) {
        g->parent_ = parent;
        get(parent)->children_.push_back(h);
    }
    g->components_.reserve(src.components_.size());
    for (auto& c : src.components_) {
        auto copy = c->clone();
        copy->setTypeId(c->typeId());  // the clone is of the template's own class
        copy->bind(h, nextSerial_++);
        g->components_.push_back(std::move(copy));
        indexComponent(*g, uint32_t(g->components_.size() - 1));
    }
    if (!outRoot) outRoot = h;
    // Nothing runs while a copy is made, so the template's children stay as they are.
    for (size_t k = 0; k < src.children_.size(); ++k)
        if (GameObject* cg = get(src.children_[k])) copyTree(*cg, h, outRoot);
}

Obj World::instantiate(Obj tmpl, Vec3 position, Obj parent) {
    GameObject* src = get(tmpl);
    if (!src) {
        log_.error("instantiate: template is destroyed");
        return {};
    }
    Obj root;
    bool wasBuilding = building_;
    building_ = true;  // no lifecycle while the copy is half made
    copyTree(*src, {}, root);
    GameObject* g = get(root);
    g->setLocalEuler({});
    if (parent) setParent(root, parent, false);
    g->setWorldPosition(position);
    building_ = wasBuilding;
    if (!building_ && g->activeInHierarchy()) activateTree(*g);
    return root;
}

void World::destroy(Obj o, float delay) {
    GameObject* g = get(o);
    if (!g) {
        log_.error("destroy: object is destroyed already");
        return;
    }
    if (delay > 0) {
        delayedDestroys_.push_back({o.id(), time_ + delay});
        return;
    }
    if (!g->pendingDestroy_) {
        g->pendingDestroy_ = true;
        destroyQueue_.push_back(o.id());
    }
}

void World::destroyNow(ObjId id) {
    GameObject* g = get(id);
    if (!g) return;
    if (g->activeInHierarchy()) deactivateTree(*g);
    // Destroy callbacks, parents before children, for what was ever woken. The tree is listed on
    // the shared stack (a callback's own walks go above it).
    const size_t from = childStack_.size();
    childStack_.push_back(id);
    for (size_t i = from; i < childStack_.size(); ++i)
        if (GameObject* t = get(childStack_[i]))
            for (const Obj& ch : t->children_) childStack_.push_back(ch.id());
    const size_t to = childStack_.size();
    for (size_t k = from; k < to; ++k)
        if (GameObject* tg = get(childStack_[k]))
            for (size_t i = 0; i < tg->components_.size(); ++i) {
                Component& c = *tg->components_[i];
                if (auto* b = componentAs<Behaviour>(&c)) {
                    stopRoutines(*b);
                    cancel(*b, "");
                }
                if (c.state().awoken) c.onDestroy();
            }
    childStack_.resize(from);
    if (GameObject* p = get(g->parent_)) std::erase(p->children_, g->self_);
    releaseTree(id);
}

void World::releaseTree(ObjId id) {
    GameObject* g = get(id);
    if (!g) return;
    const size_t from = pushChildren(*g), to = childStack_.size();
    for (size_t k = from; k < to; ++k) releaseTree(childStack_[k]);
    childStack_.resize(from);
    Slot& s = slots_[id.index];
    unindexObject(*g);
    ++releases_;
    // The slot reads as empty while the components go, as when the object is deleted; the
    // storage is kept for a later object (as many as were ever released, at most kSpareObjects).
    std::unique_ptr<GameObject> released = std::move(s.obj);
    released->components_.clear();
    if (spareObjects_.size() < kSpareObjects) spareObjects_.push_back(std::move(released));
    released.reset();
    ++structureVersion_;
    if (++s.gen == 0) s.gen = 1;
    free_.push_back(id.index);
    --liveCount_;
}

// ------------------------------------------------------------------ per-type lists

const std::vector<World::Indexed>& World::listOf(TypeId id, KindTest test) const {
    if (byType_.size() <= id) byType_.resize(id + 1);
    TypeList& list = byType_[id];
    if (!list.test) {
        // The first question about a type builds its list; adds and destroys keep it after.
        list.test = test;
        list.changed = ++listChanges_;
        ++listsMade_;
        for (ObjId oid : order_)
            if (GameObject* g = get(oid))
                for (size_t i = 0; i < g->components_.size(); ++i)
                    if (test(g->components_[i].get()))
                        list.items.push_back(
                            {g->seq_, uint32_t(i), g->components_[i].get(), g->self_.id()});
    }
    return list.items;
}

void World::indexComponent(GameObject& g, uint32_t slot) {
    Component* c = g.components_[slot].get();
    ++structureVersion_;
    const auto before = [](const Indexed& e, std::pair<uint64_t, uint32_t> key) {
        return std::pair(e.seq, e.slot) < key;
    };
    // The lists a component joins depend on its class alone: asked of the tests once per class
    // (again after a list is made), then read.
    const TypeId cls = c->typeId();
    if (listsOfClass_.size() <= cls) listsOfClass_.resize(cls + 1);
    ClassLists& joins = listsOfClass_[cls];
    if (cls == 0 || joins.made != listsMade_) {
        joins.lists.clear();
        for (uint32_t i = 0; i < byType_.size(); ++i)
            if (byType_[i].test && byType_[i].test(c)) joins.lists.push_back(i);
        joins.made = cls == 0 ? 0 : listsMade_;  // a class of no id is asked every time
    }
    for (uint32_t i : joins.lists) {
        TypeList& list = byType_[i];
        auto& v = list.items;
        list.changed = ++listChanges_;
        const Indexed e{g.seq_, slot, c, g.self_.id()};
        if (v.empty() || std::pair(v.back().seq, v.back().slot) < std::pair(g.seq_, slot))
            v.push_back(e);  // the usual case: the newest object
        else
            v.insert(std::lower_bound(v.begin(), v.end(), std::pair(g.seq_, slot), before), e);
    }
}

void World::unindexObject(const GameObject& g) {
    if (g.components_.empty()) return;  // on no list
    // The lists its components joined, when every one of their classes' lists is known as it
    // stands (a list made since their last add may hold them too): only those are looked at.
    unindexLists_.clear();
    bool known = true;
    for (const auto& c : g.components_) {
        const TypeId cls = c->typeId();
        if (cls == 0 || cls >= listsOfClass_.size() || listsOfClass_[cls].made != listsMade_) {
            known = false;
            break;
        }
        for (uint32_t i : listsOfClass_[cls].lists)
            if (std::find(unindexLists_.begin(), unindexLists_.end(), i) == unindexLists_.end())
                unindexLists_.push_back(i);
    }
    if (known) {
        for (uint32_t i : unindexLists_) unindexFrom(byType_[i], g.seq_);
        return;
    }
    for (TypeList& list : byType_) unindexFrom(list, g.seq_);
}

void World::unindexFrom(TypeList& list, uint64_t seq) {
    auto& v = list.items;
    // Most lists hold nothing as new as a wave ball, or nothing at all.
    if (v.empty() || v.back().seq < seq || v.front().seq > seq) return;
    auto from = std::lower_bound(v.begin(), v.end(), seq,
                                 [](const Indexed& e, uint64_t s) { return e.seq < s; });
    auto to = from;
    while (to != v.end() && to->seq == seq) ++to;
    if (from == to) return;
    v.erase(from, to);
    list.changed = ++listChanges_;
}

Obj World::find(std::string_view name) const {
    for (ObjId id : order_)
        if (GameObject* g = get(id); g && g->name == name) return g->self_;
    return {};
}

std::vector<Obj> World::findAllWithTag(std::string_view tag) const {
    std::vector<Obj> out;
    for (ObjId id : order_)
        if (GameObject* g = get(id); g && g->tag == tag) out.push_back(g->self_);
    return out;
}

std::vector<Obj> World::objects() const {
    std::vector<Obj> out;
    for (ObjId id : order_)
        if (GameObject* g = get(id)) out.push_back(g->self_);
    return out;
}

size_t World::objectCount() const {
    return liveCount_;
}

void World::sendApplicationPause(bool paused) {
    for (ObjId id : std::vector<ObjId>(order_))
        if (GameObject* g = get(id); g && g->activeInHierarchy())
            for (size_t i = 0; i < g->components_.size(); ++i)
                if (g->components_[i]->state().enabledCalled)
                    g->components_[i]->onApplicationPause(paused);
}

// ------------------------------------------------------------------ timed calls and routines

Behaviour* World::resolve(ObjId id, uint32_t serial) const {
    GameObject* g = get(id);
    return g ? componentAs<Behaviour>(g->componentBySerial(serial)) : nullptr;
}

void World::schedule(Behaviour& b, std::string_view method, double delay, double interval) {
    if (!b.methods().find(method)) {
        log_.error(std::string("invoke: ") + b.typeName() + " has no method '" +
                   std::string(method) + "'");
        return;
    }
    timers_.push_back(
        {b.object().id(), b.serial(), std::string(method), time_ + std::max(0.0, delay), interval});
}

void World::cancel(const Behaviour& b, std::string_view method) {
    for (auto& t : timers_)
        if (t.obj == b.object().id() && t.serial == b.serial() &&
            (method.empty() || t.method == method))
            t.cancelled = true;
}

bool World::isScheduled(const Behaviour& b, std::string_view method) const {
    for (auto& t : timers_)
        if (!t.cancelled && t.obj == b.object().id() && t.serial == b.serial() &&
            t.method == method)
            return true;
    return false;
}

uint64_t World::startRoutine(Behaviour& b, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return 0;
    GameObject* g = get(b.object());
    if (!g || !g->activeInHierarchy()) {
        // An inactive object cannot run a routine.
        log_.error(std::string("startRoutine: ") + b.typeName() + " is on an inactive object");
        h.destroy();
        return 0;
    }
    uint64_t id = nextRoutineId_++;
    routines_.push_back({b.object().id(), b.serial(), h, id, frame_, 0});
    resumeRoutine(routines_.size() - 1);
    return id;
}

void World::resumeRoutine(size_t index) {
    Routine::Handle h = routines_[index].h;
    h.resume();
    // The vector may have grown during the resume; index stays valid, references may not.
    RoutineSlot& r = routines_[index];
    if (h.done()) {
        r.dead = true;
        return;
    }
    r.suspendedFrame = frame_;
    r.deadline = time_ + h.promise().seconds;
}

bool World::routineReady(const RoutineSlot& r) const {
    if (r.dead || frame_ <= r.suspendedFrame) return false;
    auto& p = r.h.promise();
    switch (p.kind) {
        case Routine::WaitKind::Seconds:
            return time_ + kTimeSlack >= r.deadline;
        case Routine::WaitKind::Until:
            return !p.until || p.until();
        default:
            return true;
    }
}

void World::stopRoutine(uint64_t id) {
    for (auto& r : routines_)
        if (r.id == id) r.dead = true;
}

void World::stopRoutines(const Behaviour& b) {
    for (auto& r : routines_)
        if (r.obj == b.object().id() && r.serial == b.serial()) r.dead = true;
}

void World::sweepRoutines() {
    std::erase_if(routines_, [](RoutineSlot& r) {
        if (!r.dead) return false;
        if (r.h) r.h.destroy();
        return true;
    });
}

// ------------------------------------------------------------------ scenes

void World::registerScene(std::string name, SceneBuilder builder) {
    scenes_[std::move(name)] = std::move(builder);
}

void World::loadScene(std::string name) {
    pendingScene_ = std::move(name);
}

bool World::loadSceneNow(std::string name) {
    if (!scenes_.count(name)) {
        log_.error("loadScene: no scene named '" + name + "'");
        return false;
    }
    unloadScene();
    buildScene(name);
    return true;
}

void World::unloadScene() {
    std::vector<ObjId> roots;
    for (ObjId id : order_)
        if (GameObject* g = get(id); g && !g->parent_ && !g->keepOnLoad_) roots.push_back(id);
    for (ObjId id : roots) destroyNow(id);
    std::erase_if(order_, [this](ObjId id) { return !get(id); });
    orderSwept_ = releases_;
    sweepRoutines();
    std::erase_if(timers_,
                  [this](const Timer& t) { return t.cancelled || !resolve(t.obj, t.serial); });
    for (auto& s : systems_) s->sceneUnloaded(*this);
}

void World::buildScene(const std::string& name) {
    size_t firstNew = order_.size();
    building_ = true;
    scenes_[name](*this);
    building_ = false;
    sceneName_ = name;
    std::vector<ObjId> made(order_.begin() + long(firstNew), order_.end());
    for (ObjId id : made)
        if (GameObject* g = get(id); g && !g->parent_ && g->activeInHierarchy()) activateTree(*g);
}

// ------------------------------------------------------------------ the frame

void World::step() {
    ++frame_;
    const float gameDt = kFrameDt * timeScale_;
    time_ += gameDt;
    unscaledTime_ += kFrameDt;

    samplePhase();         // 1. input
    physicsPhase(gameDt);  // 2. physics steps, then trigger and contact entries
    startPhase();          // 3. queued start calls
    updatePhase();         // 4. per-frame update of active behaviours
    timedPhase();          // 5. timed calls and routines that are due
    tweenPhase(gameDt);    // 6. tweens
    destroyPhase();        // 7. deferred destroys
    settings_->commit();   // 8. the frame's stored settings in one transaction
    // 9. rendering is the front end's, after this returns.

    if (!pendingScene_.empty()) {
        std::string next = std::exchange(pendingScene_, {});
        loadSceneNow(next);
    }
}

void World::samplePhase() {
    if (inputSource_) inputSource_->sample(input_);
}

void World::physicsPhase(float gameDt) {
    if (gameDt <= 0) return;
    physicsDebt_ += double(gameDt);
    int steps = 0;
    while (physicsDebt_ + 1e-6 >= double(kFrameDt) && steps < kMaxPhysicsStepsPerFrame) {
        physicsDebt_ -= double(kFrameDt);
        ++steps;
        for (auto& s : systems_) s->fixedStep(*this, kFrameDt);
    }
    if (physicsDebt_ + 1e-6 >= double(kFrameDt)) {
        log_.debug("physics: dropped " + std::to_string(physicsDebt_) + " s of game time beyond " +
                   std::to_string(kMaxPhysicsStepsPerFrame) + " steps this frame");
        physicsDebt_ = std::fmod(physicsDebt_, double(kFrameDt));
    }
    if (physicsDebt_ < 0) physicsDebt_ = 0;
}

void World::startPhase() {
    // What is queued from here on waits for the next frame; the two lists trade places so that
    // neither is made anew.
    startTaken_.swap(startQueue_);
    for (auto [id, serial] : startTaken_) {
        GameObject* g = get(id);
        if (!g) continue;
        Component* c = g->componentBySerial(serial);
        if (!c || c->state().started) continue;
        if (!g->activeInHierarchy() || !c->enabled()) continue;  // queued again on enable
        c->state().started = true;
        c->start();
    }
    startTaken_.clear();
}

namespace {
// The per-type list the update phase walks: behaviours whose class takes update calls (a class
// answers wantsUpdate the same for all its objects), so that the many that take none cost nothing
// in every frame.
struct UpdatingBehaviour {};
bool takesUpdates(Component* c) {
    return c->wantsUpdate() && componentAs<Behaviour>(c);
}
}  // namespace

void World::updatePhase() {
    // The behaviours as the objects were made and the components added; what comes during the
    // phase starts next frame, and an object released meanwhile is skipped.
    const TypeId id = typeIdOf<UpdatingBehaviour>();
    const auto& list = listOf(id, &takesUpdates);
    // Copied again only when the list changed since the last copy (most frames it did not).
    if (byType_[id].changed != updateScratchOf_) {
        updateScratch_.assign(list.begin(), list.end());
        updateScratchOf_ = byType_[id].changed;
    }
    const uint64_t releases = releases_;
    for (const Indexed& e : updateScratch_) {
        if (releases_ != releases && !get(e.object)) continue;
        Component& c = *e.component;
        if (!c.state().started || !c.state().enabledCalled) continue;  // the list takes updates
        GameObject* g = get(e.object);
        if (g && g->activeInHierarchy()) c.update();
    }
}

void World::timedPhase() {
    inTimedPhase_ = true;
    const size_t n = timers_.size();  // calls scheduled from here on wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        if (timers_[i].cancelled || timers_[i].due > time_ + kTimeSlack) continue;
        Behaviour* b = resolve(timers_[i].obj, timers_[i].serial);
        if (!b) {
            timers_[i].cancelled = true;
            continue;
        }
        std::string method = timers_[i].method;
        if (timers_[i].interval < 0)
            timers_[i].cancelled = true;
        else
            timers_[i].due += std::max(timers_[i].interval, 0.0);
        b->call(method);
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });

    const size_t m = routines_.size();
    for (size_t i = 0; i < m; ++i)
        if (routineReady(routines_[i])) resumeRoutine(i);
    sweepRoutines();
    inTimedPhase_ = false;
}

void World::tweenPhase(float gameDt) {
    for (auto& s : systems_) s->lateStep(*this, gameDt);
}

void World::destroyPhase() {
    for (auto& d : delayedDestroys_)
        if (d.due <= time_ + kTimeSlack && get(d.id)) {
            destroy(handle(d.id));
            d.id = {};
        }
    std::erase_if(delayedDestroys_, [this](const DelayedDestroy& d) { return !get(d.id); });
    // Destroy callbacks may destroy more; they go in the same frame.
    for (int round = 0; round < 8 && !destroyQueue_.empty(); ++round) {
        destroyTaken_.swap(destroyQueue_);
        for (ObjId id : destroyTaken_) destroyNow(id);
        destroyTaken_.clear();
    }
    // Only a release leaves a dead id in the order, and every reader of the order skips dead
    // ids: it is swept once they are a quarter of it, not in every frame that released a ball.
    if (const uint64_t dead = releases_ - orderSwept_; dead > 0 && dead * 4 >= order_.size()) {
        std::erase_if(order_, [this](ObjId id) { return !get(id); });
        orderSwept_ = releases_;
    }
    std::erase_if(timers_, [](const Timer& t) { return t.cancelled; });
    sweepRoutines();
}

}  // namespace gf
