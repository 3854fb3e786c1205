#pragma once
// The World owns every scene object and runs the frame. It outlives scene loads: loading a
// scene destroys what the old scene made (but objects kept on load) and builds the new one.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/input.hpp"
#include "platform/core/log.hpp"
#include "platform/core/object.hpp"
#include "platform/core/random.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/settings.hpp"

namespace gf {

// The simulation always advances in frames of exactly this much real time.
inline constexpr float kFrameDt = 1.0f / 60.0f;
// Physics steps one frame may run; game time beyond them is dropped (with a debug line), so a
// frame always ends. The time scale is bounded so that the steps keep up with it.
inline constexpr int kMaxPhysicsStepsPerFrame = 10;
inline constexpr float kMaxTimeScale = 8;

// Engine modules beside the core (physics, tweens) hook into the frame through this.
class System {
  public:
    virtual ~System() = default;
    virtual void fixedStep(World&, float /*dt*/) {}     // phase 2, once per physics step
    virtual void lateStep(World&, float /*gameDt*/) {}  // phase 6 (tweens)
    virtual void sceneUnloaded(World&) {}
};

using SceneBuilder = std::function<void(World&)>;

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- objects
    Obj create(std::string name, Obj parent = {});
    template <class T, class... Args>
    T& add(Obj o, Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->setTypeId(typeIdOf<T>());
        T& ref = *c;
        attach(o, std::move(c));
        return ref;
    }
    // Deep copy of a template's subtree at a world position with no rotation. Wake and enable
    // run inside this call; start runs before the copy's first update.
    Obj instantiate(Obj tmpl, Vec3 position, Obj parent = {});
    void destroy(Obj o, float delay = 0);  // at the end of the frame, or after delay game seconds
    void setActive(Obj o, bool on);
    void setParent(Obj o, Obj parent, bool keepWorldPosition = true);
    void keepOnLoad(Obj o);
    GameObject* get(ObjId id) const;
    // The same as o.get() for a handle of this world, inline: for the engine's per-frame loops.
    GameObject* get(const Obj& o) const {
        if (o.world() == this) return get(o.id());
        return o.world() ? o.get() : nullptr;  // an empty handle (a root's parent) reads as none
    }
    Obj handle(ObjId id) { return Obj(this, id); }
    Obj find(std::string_view name) const;  // first live object by that name, active or not
    std::vector<Obj> findAllWithTag(std::string_view tag) const;
    std::vector<Obj> objects() const;  // live objects in creation order
    size_t objectCount() const;
    // Every component of type T on live objects, in the objects' creation order. Read from the
    // world's list for T: costs in proportion to the T's, not to the objects.
    template <class T>
    std::vector<T*> all() const {
        const auto& list = listOf(typeIdOf<T>(), &isKind<T>);
        std::vector<T*> out;
        out.reserve(list.size());
        for (const Indexed& e : list) out.push_back(static_cast<T*>(e.component));
        return out;
    }
    template <class T>
    T* first() const {  // the first of all<T>(), or nullptr
        const auto& list = listOf(typeIdOf<T>(), &isKind<T>);
        return list.empty() ? nullptr : static_cast<T*>(list.front().component);
    }
    template <class T>
    size_t count() const {
        return listOf(typeIdOf<T>(), &isKind<T>).size();
    }
    // Changes whenever a component that is a T joins or leaves the world's list for T: while it
    // stays, all<T>() answers the same components in the same order.
    template <class T>
    uint64_t listVersion() const {
        listOf(typeIdOf<T>(), &isKind<T>);
        return byType_[typeIdOf<T>()].changed;
    }
    // Goes up whenever an object or component is made or destroyed or an object changes parent:
    // what is cached from the tree's shape stays true while this stays the same.
    uint64_t structureVersion() const { return structureVersion_; }
    // Goes up whenever an object's active flag or parent is set: an object's activeInHierarchy
    // stays the same while this does (a new object has no answer kept).
    uint64_t activityVersion() const { return activity_; }

    // ---- the frame
    void step();
    uint64_t frame() const { return frame_; }
    double time() const { return time_; }
    double unscaledTime() const { return unscaledTime_; }
    float deltaTime() const { return kFrameDt * timeScale_; }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s > 0 ? (s < kMaxTimeScale ? s : kMaxTimeScale) : 0; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool splashFinished() const { return splashFinished_; }
    void setSplashFinished(bool done) { splashFinished_ = done; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    void sendApplicationPause(bool paused);

    // ---- scenes
    void registerScene(std::string name, SceneBuilder builder);
    void loadScene(std::string name);     // at the end of this frame
    bool loadSceneNow(std::string name);  // outside a frame: start-up and tests
    const std::string& sceneName() const { return sceneName_; }

    // ---- services and modules
    Log& log() { return log_; }
    Random& random() { return random_; }
    Settings& settings() { return *settings_; }
    void setSettings(std::unique_ptr<Settings> s);
    InputState& input() { return input_; }
    const InputState& input() const { return input_; }
    void setInputSource(std::shared_ptr<InputSource> src) { inputSource_ = std::move(src); }
    Vec2 screenSize() const { return screenSize_; }
    void setScreenSize(Vec2 pixels) { screenSize_ = pixels; }

    template <class T>
    T& addSystem(std::unique_ptr<T> s) {
        T& ref = *s;
        systems_.push_back(std::move(s));
        systemById_.clear();
        return ref;
    }
    template <class T>
    T* system() const {  // looked for once per type, then remembered
        const TypeId id = typeIdOf<T>();
        if (id < systemById_.size() && systemById_[id].known)
            return static_cast<T*>(systemById_[id].system);
        T* found = nullptr;
        for (auto& s : systems_)
            if (auto* t = dynamic_cast<T*>(s.get())) {
                found = t;
                break;
            }
        if (systemById_.size() <= id) systemById_.resize(id + 1);
        systemById_[id] = {found, true};
        return found;
    }
    template <class T>
    void provide(std::shared_ptr<T> service) {
        services_[std::type_index(typeid(T))] = std::move(service);
    }
    template <class T>
    std::shared_ptr<T> sharedService() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // ---- timed calls and routines (behaviours call these through their own members)
    void schedule(Behaviour& b, std::string_view method, double delay, double interval);
    void cancel(const Behaviour& b, std::string_view method);  // empty name: all of b's calls
    bool isScheduled(const Behaviour& b, std::string_view method) const;
    uint64_t startRoutine(Behaviour& b, Routine r);
    void stopRoutine(uint64_t id);
    void stopRoutines(const Behaviour& b);
    size_t pendingTimedCalls() const { return timers_.size(); }
    size_t runningRoutines() const { return routines_.size(); }

    // Engine use: a component's enable flag changed.
    void componentEnabledChanged(Component& c);

  private:
    // One entry of a per-type list; (seq, slot) orders the list as the objects were made and
    // the components added.
    struct Indexed {
        uint64_t seq;
        uint32_t slot;  // the component's place on its object
        Component* component;
        ObjId object;
    };
    using KindTest = bool (*)(Component*);
    struct TypeList {
        KindTest test = nullptr;  // null until some caller first asks for the type
        std::vector<Indexed> items;
        uint64_t changed = 0;  // listChanges_ when items last changed
    };
    struct CachedSystem {
        void* system = nullptr;
        bool known = false;
    };
    template <class T>
    static bool isKind(Component* c) {
        return componentAs<T>(c) != nullptr;
    }
    const std::vector<Indexed>& listOf(TypeId id, KindTest test) const;
    void indexComponent(GameObject& g, uint32_t slot);
    void unindexObject(const GameObject& g);
    void unindexFrom(TypeList& list, uint64_t seq);

    struct Slot {
        uint32_t gen = 1;
        std::unique_ptr<GameObject> obj;
    };
    struct Timer {
        ObjId obj;
        uint32_t serial;
        std::string method;
        double due;
        double interval;  // < 0: once
        bool cancelled = false;
    };
    struct RoutineSlot {
        ObjId obj;
        uint32_t serial;
        Routine::Handle h;
        uint64_t id;
        uint64_t suspendedFrame;
        double deadline;
        bool dead = false;
    };
    struct DelayedDestroy {
        ObjId id;
        double due;
    };

    void attach(Obj o, std::unique_ptr<Component> c);
    void activateTree(GameObject& o);
    void deactivateTree(GameObject& o);
    void destroyNow(ObjId id);
    void releaseTree(ObjId id);
    size_t pushChildren(const GameObject& o);  // onto childStack_; answers where they start
    void copyTree(const GameObject& src, Obj parent, Obj& outRoot);
    void resumeRoutine(size_t index);
    bool routineReady(const RoutineSlot& r) const;
    void sweepRoutines();
    Behaviour* resolve(ObjId id, uint32_t serial) const;
    void unloadScene();
    void buildScene(const std::string& name);

    // phases of one frame
    void samplePhase();
    void physicsPhase(float gameDt);
    void startPhase();
    void updatePhase();
    void timedPhase();
    void tweenPhase(float gameDt);
    void destroyPhase();

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    std::vector<ObjId> order_;
    std::vector<std::pair<ObjId, uint32_t>> startQueue_;
    std::vector<ObjId> destroyQueue_;
    std::vector<std::pair<ObjId, uint32_t>> startTaken_;  // the start queue being run
    std::vector<ObjId> destroyTaken_;                     // the destroy queue being run
    std::vector<ObjId> childStack_;                       // the tree walks' lists of children
    // Released objects' storage, reused by create: a wave ball's objects come and go all game.
    static constexpr size_t kSpareObjects = 1024;
    std::vector<std::unique_ptr<GameObject>> spareObjects_;
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Timer> timers_;
    std::vector<RoutineSlot> routines_;
    uint64_t nextRoutineId_ = 1;
    uint32_t nextSerial_ = 1;
    size_t liveCount_ = 0;
    uint64_t nextSeq_ = 1;
    uint64_t structureVersion_ = 0;
    uint64_t activity_ = 1;
    mutable uint64_t listChanges_ = 0;  // changes made to the per-type lists so far
    // The per-type lists (indexes into byType_) a component of each class joins, as they were
    // when listsMade_ lists had been made.
    struct ClassLists {
        uint64_t made = ~uint64_t(0);
        std::vector<uint32_t> lists;
    };
    mutable uint64_t listsMade_ = 0;
    std::vector<ClassLists> listsOfClass_;  // by the component's TypeId
    std::vector<uint32_t> unindexLists_;    // the lists a released object is taken off
    mutable std::vector<TypeList> byType_;  // by the TypeId asked for
    mutable std::vector<CachedSystem> systemById_;
    std::vector<Indexed> updateScratch_;
    uint64_t updateScratchOf_ = 0;  // the updating list's `changed` when it was copied
    uint64_t releases_ = 0;         // objects released so far
    uint64_t orderSwept_ = 0;       // releases_ when the order last dropped released objects

    uint64_t frame_ = 0;
    double time_ = 0;
    double unscaledTime_ = 0;
    float timeScale_ = 1;
    double physicsDebt_ = 0;  // game time the physics still owes, in s
    int targetFrameRate_ = -1;
    bool splashFinished_ = true;
    bool quitRequested_ = false;
    bool building_ = false;
    bool inTimedPhase_ = false;
    Vec2 screenSize_{1080, 1920};

    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingScene_;

    Log log_;
    Random random_;
    std::unique_ptr<Settings> settings_;
    InputState input_;
    std::shared_ptr<InputSource> inputSource_;
    std::vector<std::unique_ptr<System>> systems_;
    std::map<std::type_index, std::shared_ptr<void>> services_;
};

// Every handle lookup passes here: inline, so that Obj::get is one call.
inline GameObject* World::get(ObjId id) const {
    if (!id || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.gen == id.gen ? s.obj.get() : nullptr;
}

// ---- handle templates need the World

template <class T>
T* Obj::get() const {
    GameObject* g = checked("get component");
    return g ? g->template get<T>() : nullptr;
}
template <class T>
T* Obj::find() const {
    GameObject* g = get();
    return g ? g->template get<T>() : nullptr;
}
template <class T>
T* Ref<T>::get() const {
    GameObject* g = obj_.get();
    if (!g) return nullptr;
    return componentAs<T>(g->componentBySerial(serial_));
}

}  // namespace gf
