#pragma once
// A scene object: name, tag, active flag, parent and ordered children, a transform and its
// components. Objects are owned by the World and reached through Obj handles.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/handle.hpp"
#include "platform/core/math.hpp"

namespace gf {

// A 2D affine map (rotation about the screen normal, non-uniform scale); z is carried along.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1;  // columns (a, b) and (c, d)
    float tx = 0, ty = 0, tz = 0;
    static Affine trs(Vec3 t, float degrees, Vec3 s);
    // The same from the cosine and sine of the rotation, where they are known already.
    static Affine trsCosSin(Vec3 t, float cs, float sn, Vec3 s);
    Affine operator*(const Affine& o) const {
        Affine m;
        m.a = a * o.a + c * o.b;
        m.b = b * o.a + d * o.b;
        m.c = a * o.c + c * o.d;
        m.d = b * o.c + d * o.d;
        m.tx = a * o.tx + c * o.ty + tx;
        m.ty = b * o.tx + d * o.ty + ty;
        m.tz = o.tz + tz;
        return m;
    }
    Vec3 apply(Vec3 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz}; }
    Affine inverse() const;
    // The lengths of the mapped x and y axes: the scale a sprite under this map shows.
    Vec2 axisScales() const;
};

inline Affine Affine::trsCosSin(Vec3 t, float cs, float sn, Vec3 s) {
    Affine m;
    m.a = cs * s.x;
    m.b = sn * s.x;
    m.c = -sn * s.y;
    m.d = cs * s.y;
    m.tx = t.x;
    m.ty = t.y;
    m.tz = t.z;
    return m;
}

// The objects a watcher (the physics, for the objects its bodies and colliders hang on) was told
// of: each watched object goes on the list at its first transform write, once, by its id, until
// the watcher takes it off again.
struct TransformWatch {
    std::vector<ObjId> written;
};

class GameObject {
  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const {
        if (activity_ && activeAt_ == *activity_) return activeIn_;
        return findActiveInHierarchy();
    }
    Obj handle() const { return self_; }
    Obj parent() const { return parent_; }
    const std::vector<Obj>& children() const { return children_; }

    // Transform. Rotation is Euler degrees; only z turns a 2D object. Every write goes through
    // a setter and counts in transformVersion, so a reader that kept the version with the numbers
    // (the physics does, for every body and collider) knows them unchanged while it stays.
    const Vec3& localPosition() const { return localPosition_; }
    const Vec3& localEuler() const { return localEuler_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        wrote();
    }
    void setLocalEuler(Vec3 e) {
        localEuler_ = e;
        wrote();
    }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        wrote();
    }
    // Moves and turns it in its plane (x, y and the turn about z), keeping the rest: one write.
    void setLocal2D(Vec2 p, float degrees) {
        localPosition_.x = p.x;
        localPosition_.y = p.y;
        localEuler_.z = degrees;
        wrote();
    }
    // The watch told of this object's writes (null: none). The objects a template's copy makes
    // start unwatched.
    TransformWatch* transformWatch() const { return watch_; }
    void setTransformWatch(TransformWatch* w) { watch_ = w; }
    // Taken off the watch's list: its next write puts it on again.
    void takeWritten() { watchListed_ = false; }
    // Put under another parent (or made a root): told to the watch as a write is, since it
    // moves what is on it as one does (the world calls this; the transform numbers stay).
    void parentChanged() {
        if (watch_ && !watchListed_) listWrite();
    }
    // Some object under it is watched (a write of it moves what is on them).
    bool childrenWatched() const { return childrenWatched_; }
    void watchChildren() { childrenWatched_ = true; }
    // Goes up with every write of the local transform above (wrapping after 2^32 writes).
    uint32_t transformVersion() const { return transformVersion_; }
    Affine localToWorld() const;
    // The local transform alone: localToWorld is the parent's localToWorld times this.
    // Inline: the physics asks it of every moved body each step.
    Affine localMatrix() const {
        if (localEuler_.z != trigDegrees_) turnTrig();
        return Affine::trsCosSin(localPosition_, cos_, sin_, localScale_);
    }
    Vec3 worldPosition() const { return localToWorld().apply({}); }
    void setWorldPosition(Vec3 p);
    float worldRotation() const;  // degrees about z, summed down the parents
    Vec2 lossyScale() const;
    // The scale down the parents, axis by axis and signed (z included): what re-parenting keeps.
    Vec3 chainScale() const;
    void translate(Vec3 d) { setLocalPosition(localPosition_ + d); }

    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (T* t = componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (T* t = componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    Component* componentBySerial(uint32_t serial) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool pendingDestroy() const { return pendingDestroy_; }
    bool keepOnLoad() const { return keepOnLoad_; }

  private:
    friend class World;
    Obj self_;
    Obj parent_;
    std::vector<Obj> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool active_ = true;
    bool pendingDestroy_ = false;
    bool keepOnLoad_ = false;
    uint64_t seq_ = 0;  // creation order, for the world's per-type lists
    Vec3 localPosition_;
    Vec3 localEuler_;
    Vec3 localScale_{1, 1, 1};
    uint32_t transformVersion_ = 0;
    TransformWatch* watch_ = nullptr;
    bool watchListed_ = false;  // on watch_'s list
    bool childrenWatched_ = false;
    void wrote() {
        ++transformVersion_;
        if (watch_ && !watchListed_) listWrite();
    }
    void listWrite();       // out of line: the setters stay a few instructions
    void turnTrig() const;  // the cosine and sine of the z rotation as it is now
    // Made as a new object again, keeping the room of its lists (the world reuses the storage of
    // released objects; their components are gone already).
    void renew();
    // The cosine and sine of the last z rotation turned into a transform: most objects keep
    // their rotation for many frames.
    mutable float trigDegrees_ = 0, cos_ = 1, sin_ = 0;
    // activeInHierarchy as it was at the world's activityVersion activeAt_ (0: not known), and
    // where the world counts that version (null for an object made outside a world).
    bool findActiveInHierarchy() const;
    const uint64_t* activity_ = nullptr;
    mutable uint64_t activeAt_ = 0;
    mutable bool activeIn_ = false;
};

}  // namespace gf
