#pragma once
// Components live on scene objects. Behaviours are components with per-frame logic, physics
// callbacks and a method table through which timed calls and controls reach them by name.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/contact.hpp"
#include "platform/core/field_visitor.hpp"
#include "platform/core/handle.hpp"

namespace gf {

class World;
class Routine;

// A small number per class, given out once on first use. Components carry the id of their own
// class, so that finding one by type compares numbers instead of walking the type's RTTI.
using TypeId = uint32_t;
namespace detail {
TypeId nextTypeId();  // 1, 2, 3 ...; 0 is never a class
}
template <class T>
TypeId typeIdOf() {
    static const TypeId id = detail::nextTypeId();
    return id;
}

namespace detail {
// Whether the class with one id is (or derives from) the class with another: asked of the RTTI
// the first time a pair meets, then read from this table. 0 unknown, 1 yes, -1 no.
struct KindTable {
    std::vector<std::vector<int8_t>> rows;  // [component class][asked class]
    int8_t at(TypeId have, TypeId want) const {
        return have < rows.size() && want < rows[have].size() ? rows[have][want] : int8_t(0);
    }
    void set(TypeId have, TypeId want, bool yes);
};
inline KindTable& kindTable() {
    static KindTable table;
    return table;
}
}  // namespace detail

class Component {
  public:
    virtual ~Component() = default;
    virtual const char* typeName() const = 0;
    virtual std::unique_ptr<Component> clone() const = 0;

    Obj object() const { return owner_; }
    TypeId typeId() const { return typeId_; }  // of the most derived class; 0 until attached
    World& world() const { return *owner_.world(); }
    uint32_t serial() const { return serial_; }
    template <class T>
    Ref<T> ref() const {
        return Ref<T>(owner_, serial_);
    }

    bool enabled() const { return enabled_; }
    // Runs enable or disable when the object is active in the hierarchy.
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;

    // Lifecycle, in the order the engine calls them.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Whether update calls come: one answer for every object of a class (the world lists the
    // behaviours to update by it once, when they are added).
    virtual bool wantsUpdate() const { return false; }

    // Physics callbacks, after the step that produced them.
    virtual void onTriggerEnter2D(const Contact2D&) {}
    virtual void onCollisionEnter2D(const Contact2D&) {}
    virtual void onApplicationPause(bool) {}

    virtual void visitFields(FieldVisitor&) {}

    // Engine bookkeeping (not for game code).
    struct State {
        bool awoken = false;
        bool started = false;
        bool enabledCalled = false;  // onEnable ran and onDisable has not
    };
    State& state() { return state_; }
    void bind(Obj owner, uint32_t serial) {
        owner_ = owner;
        serial_ = serial;
    }
    void setTypeId(TypeId id) { typeId_ = id; }

  protected:
    Component() = default;
    // A copy is a fresh component of the same class.
    Component(const Component& o) : enabled_(o.enabled_), typeId_(o.typeId_) {}
    bool enabled_ = true;

  private:
    Obj owner_;
    uint32_t serial_ = 0;
    TypeId typeId_ = 0;
    State state_;
};

// One entry of a behaviour's method table: an operation name and the member it runs.
class Behaviour;
struct MethodEntry {
    std::string name;
    std::function<void(Behaviour&, std::optional<int>)> run;
    bool takesInt = false;

    template <class C>
    MethodEntry(std::string n, void (C::*f)())
        : name(std::move(n)),
          run([f](Behaviour& b, std::optional<int>) { (static_cast<C&>(b).*f)(); }) {}
    template <class C>
    MethodEntry(std::string n, void (C::*f)(int))
        : name(std::move(n)),
          run([f](Behaviour& b, std::optional<int> a) { (static_cast<C&>(b).*f)(a.value_or(0)); }),
          takesInt(true) {}
};

class MethodTable {
  public:
    MethodTable(std::initializer_list<MethodEntry> entries) : entries_(entries) {}
    const MethodEntry* find(std::string_view name) const;
    const std::vector<MethodEntry>& entries() const { return entries_; }

  private:
    std::vector<MethodEntry> entries_;
};

class Behaviour : public Component {
  public:
    bool wantsUpdate() const override { return true; }
    // The operations that timed calls and controls may name. Empty unless a class lists some.
    virtual const MethodTable& methods() const;

    // Runs the named operation now. An unknown name writes one error line and answers false.
    bool call(std::string_view method, std::optional<int> arg = std::nullopt);

    // Timed calls by method name, in game time.
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float firstDelay, float interval);
    void cancelInvoke(std::string_view method);  // every pending call of that name
    void cancelInvoke();                         // every pending call of this behaviour
    bool isInvoking(std::string_view method) const;

    // Routines: runs to the first wait at once; ends with deactivation or destruction.
    uint64_t startRoutine(Routine r);
    void stopRoutine(uint64_t id);
    void stopAllRoutines();

  protected:
    Behaviour() = default;
    Behaviour(const Behaviour& o) = default;
};

// The component as a T, or nullptr: a number compare when c is exactly a T, a table read when T
// is a base class it was asked about before, the RTTI only the first time.
template <class T>
T* componentAs(Component* c) {
    static_assert(std::is_base_of_v<Component, T>, "components are found by component class");
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const TypeId want = typeIdOf<std::remove_cv_t<T>>(), have = c->typeId();
        if (have == want) return static_cast<T*>(c);
        if (have == 0) return dynamic_cast<T*>(c);  // not made through the world
        detail::KindTable& kinds = detail::kindTable();
        int8_t known = kinds.at(have, want);
        if (known == 0) {
            known = dynamic_cast<T*>(c) ? 1 : -1;
            kinds.set(have, want, known > 0);
        }
        return known > 0 ? static_cast<T*>(c) : nullptr;
    }
}
template <class T>
const T* componentAs(const Component* c) {
    return componentAs<T>(const_cast<Component*>(c));
}

// Declares a component class's name and its copy for templates.
#define GF_COMPONENT(Type)                                    \
  public:                                                     \
    static constexpr const char* kTypeName = #Type;           \
    const char* typeName() const override {                   \
        return kTypeName;                                     \
    }                                                         \
    std::unique_ptr<::gf::Component> clone() const override { \
        return std::make_unique<Type>(*this);                 \
    }

}  // namespace gf
