/*
 * Forwards calls on a handle to the object it names, looked up afresh by id each time. The
 * accessors go through checked(), which falls back to missing() to write the error line, and then
 * answer with a neutral value. That value can equal a real one, so callers that must tell the two
 * apart test alive() first. Changes to activity, parent and lifetime go to the world, the rest
 * straight to the object.
 */
#include "platform/core/handle.hpp"

#include <cstdio>

#include "platform/core/world.hpp"

namespace gf {

GameObject* Obj::get() const {
    return world_ ? world_->get(id_) : nullptr;
}

// Answers null so that checked() can return it directly. A handle with no world has no log to
// write to, so its line goes to stderr.
GameObject* Obj::missing(std::string_view call) const {
    if (world_)
        world_->log().error(std::string(call) + ": object is destroyed or missing");
    else
        std::fprintf(stderr, "%.*s: object reference is not set\n", int(call.size()), call.data());
    return nullptr;
}

std::string Obj::name() const {
    GameObject* g = checked("name");
    return g ? g->name : std::string();
}
std::string Obj::tag() const {
    GameObject* g = checked("tag");
    return g ? g->tag : std::string();
}
bool Obj::activeSelf() const {
    GameObject* g = checked("activeSelf");
    return g && g->activeSelf();
}
bool Obj::activeInHierarchy() const {
    GameObject* g = checked("activeInHierarchy");
    return g && g->activeInHierarchy();
}
void Obj::setActive(bool on) const {
    // A non-null result also proves world_ is set, since get() finds nothing without it.
    if (checked("setActive")) world_->setActive(*this, on);
}
Vec3 Obj::position() const {
    GameObject* g = checked("position");
    return g ? g->worldPosition() : Vec3{};
}
void Obj::setPosition(Vec3 p) const {
    if (GameObject* g = checked("setPosition")) g->setWorldPosition(p);
}
Vec3 Obj::localPosition() const {
    GameObject* g = checked("localPosition");
    return g ? g->localPosition() : Vec3{};
}
void Obj::setLocalPosition(Vec3 p) const {
    if (GameObject* g = checked("setLocalPosition")) g->setLocalPosition(p);
}
Vec3 Obj::localScale() const {
    GameObject* g = checked("localScale");
    return g ? g->localScale() : Vec3{};
}
void Obj::setLocalScale(Vec3 s) const {
    if (GameObject* g = checked("setLocalScale")) g->setLocalScale(s);
}
Vec3 Obj::localEuler() const {
    GameObject* g = checked("localEuler");
    return g ? g->localEuler() : Vec3{};
}
void Obj::setLocalEuler(Vec3 e) const {
    if (GameObject* g = checked("setLocalEuler")) g->setLocalEuler(e);
}
Obj Obj::parent() const {
    GameObject* g = checked("parent");
    return g ? g->parent() : Obj();
}
Obj Obj::child(int index) const {
    GameObject* g = checked("child");
    if (!g) return {};
    // With three children, 0 to 2 are valid; -1 or 3 logs an error and gives an empty handle.
    if (index < 0 || size_t(index) >= g->children().size()) {
        world_->log().error("child: '" + g->name + "' has no child " + std::to_string(index));
        return {};
    }
    return g->children()[size_t(index)];
}
int Obj::childCount() const {
    GameObject* g = checked("childCount");
    // A dead object counts 0 children, so a loop over them simply doesn't run.
    return g ? int(g->children().size()) : 0;
}
void Obj::setParent(Obj parent) const {
    if (checked("setParent")) world_->setParent(*this, parent, true);
}
void Obj::destroy(float delay) const {
    // Liveness is checked now, not when the delay runs out.
    if (checked("destroy")) world_->destroy(*this, delay);
}

}  // namespace gf
