#include "platform/core/object.hpp"

#include <cmath>

#include "platform/core/world.hpp"

namespace gf {

namespace {
// The parent, looked up inline (a parent is always of the object's own world).
[[gnu::always_inline]] inline const GameObject* parentOf(const Obj& parent) {
    const World* w = parent.world();
    return w ? w->get(parent.id()) : nullptr;
}
}  // namespace

void GameObject::listWrite() {
    watchListed_ = true;
    watch_->written.push_back(self_.id());
}

void GameObject::renew() {
    auto children = std::move(children_);
    auto components = std::move(components_);
    *this = GameObject();
    children.clear();
    components.clear();
    children_ = std::move(children);
    components_ = std::move(components);
}

Affine Affine::trs(Vec3 t, float degrees, Vec3 s) {
    const float r = degrees * kDegToRad;
    return trsCosSin(t, std::cos(r), std::sin(r), s);
}

Affine Affine::inverse() const {
    float det = a * d - b * c;
    // A zero scale has no inverse; answer the identity rather than NaN.
    if (std::fabs(det) < 1e-20f) {
        Affine m;
        m.tx = -tx;
        m.ty = -ty;
        m.tz = -tz;
        return m;
    }
    float id = 1.0f / det;
    Affine m;
    m.a = d * id;
    m.b = -b * id;
    m.c = -c * id;
    m.d = a * id;
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    m.tz = -tz;
    return m;
}

bool GameObject::findActiveInHierarchy() const {
    // Kept while no active flag or parent is set anywhere (the update phase asks this of every
    // behaviour, every frame); otherwise up the parents, each looked up inline.
    const World* world = self_.world();
    bool active = false;
    for (const GameObject* g = this; g->active_;) {
        g = parentOf(g->parent_);
        if (!g) {
            active = true;
            break;
        }
    }
    if (world) {
        activeAt_ = world->activityVersion();
        activeIn_ = active;
    }
    return active;
}

void GameObject::turnTrig() const {
    const float r = localEuler_.z * kDegToRad;
    cos_ = std::cos(r);
    sin_ = std::sin(r);
    trigDegrees_ = localEuler_.z;
}

Affine GameObject::localToWorld() const {
    // The parents' transforms times this one's, multiplied from the root down (the order the
    // numbers have always been rounded in), without a call per parent.
    constexpr int kDepth = 16;
    const GameObject* chain[kDepth];
    int n = 0;
    for (const GameObject* p = parentOf(parent_); p; p = parentOf(p->parent_)) {
        if (n == kDepth) return parentOf(parent_)->localToWorld() * localMatrix();  // deep
        chain[n++] = p;
    }
    if (n == 0) return localMatrix();
    Affine m = chain[n - 1]->localMatrix();
    for (int i = n - 2; i >= 0; --i) m = m * chain[i]->localMatrix();
    return m * localMatrix();
}

void GameObject::setWorldPosition(Vec3 p) {
    if (const GameObject* par = parentOf(parent_))
        setLocalPosition(par->localToWorld().inverse().apply(p));
    else
        setLocalPosition(p);
}

float GameObject::worldRotation() const {
    float r = localEuler_.z;
    for (const GameObject* p = parentOf(parent_); p; p = parentOf(p->parent_))
        r += p->localEuler_.z;
    return r;
}

Vec2 Affine::axisScales() const {
    return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)};
}

Vec2 GameObject::lossyScale() const {
    return localToWorld().axisScales();
}

Vec3 GameObject::chainScale() const {
    Vec3 s = localScale_;
    for (const GameObject* p = parentOf(parent_); p; p = parentOf(p->parent_))
        s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    return s;
}

Component* GameObject::componentBySerial(uint32_t serial) const {
    for (auto& c : components_)
        if (c->serial() == serial) return c.get();
    return nullptr;
}

}  // namespace gf
