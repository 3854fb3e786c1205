#pragma once
// Generational handles. An object's handle reads as null once the object is destroyed; a slot
// that is reused gets a new generation, so an old handle never reaches the new object.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"

namespace gf {

class World;
class GameObject;
class Component;

struct ObjId {
    uint32_t index = 0;
    uint32_t gen = 0;  // 0 is never a live generation
    constexpr bool operator==(const ObjId&) const = default;
    constexpr explicit operator bool() const { return gen != 0; }
};

// A handle to a scene object. Every call through a dead handle does nothing (or answers a
// neutral value) and writes one error line that names the call.
class Obj {
  public:
    Obj() = default;
    Obj(World* w, ObjId id) : world_(w), id_(id) {}

    GameObject* get() const;  // nullptr once destroyed
    bool alive() const { return get() != nullptr; }
    explicit operator bool() const { return alive(); }
    bool operator==(const Obj& o) const { return id_ == o.id_; }
    ObjId id() const { return id_; }
    World* world() const { return world_; }

    // Checked forwarding calls: the common actions behaviours take on other objects.
    std::string name() const;
    std::string tag() const;
    bool activeSelf() const;
    bool activeInHierarchy() const;
    void setActive(bool on) const;
    Vec3 position() const;  // world
    void setPosition(Vec3 p) const;
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p) const;
    Vec3 localScale() const;
    void setLocalScale(Vec3 s) const;
    Vec3 localEuler() const;
    void setLocalEuler(Vec3 e) const;
    Obj parent() const;
    Obj child(int index) const;
    int childCount() const;
    void setParent(Obj parent) const;  // keeps the world position
    void destroy(float delay = 0) const;
    template <class T>
    T* get() const;  // first component of type T, or nullptr (with an error line when dead)
    template <class T>
    T* find() const;  // like get<T>() but silent when missing

  private:
    GameObject* checked(std::string_view call) const {
        GameObject* g = get();
        return g ? g : missing(call);
    }
    GameObject* missing(std::string_view call) const;  // writes the error line; answers null
    World* world_ = nullptr;
    ObjId id_{};
};

// A handle to one component of an object.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(Obj o, uint32_t serial) : obj_(o), serial_(serial) {}
    T* get() const;
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    Obj object() const { return obj_; }
    uint32_t serial() const { return serial_; }
    bool operator==(const Ref& o) const { return obj_ == o.obj_ && serial_ == o.serial_; }
    template <class U>
    Ref<U> as() const {
        return Ref<U>(obj_, serial_);
    }

  private:
    Obj obj_;
    uint32_t serial_ = 0;
};

}  // namespace gf
