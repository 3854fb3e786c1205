/*
 * Hands out class ids, keeps the table of which class derives from which, and links components to
 * their world. A behaviour's named calls run at once through its method table, while timed calls
 * and routines are passed on to the world. Those go through world(), which dereferences the
 * owner's world pointer, so the behaviour must be bound to a world's object first.
 */
#include "platform/core/component.hpp"

#include "platform/core/world.hpp"

namespace gf {

namespace detail {
TypeId nextTypeId() {
    static TypeId next = 0;
    return ++next;
}
// Grows only the row it needs, filling new cells with 0, unknown. On an empty table, set(3, 5,
// true) makes four rows, and only row 3 gets cells, six of them.
void KindTable::set(TypeId have, TypeId want, bool yes) {
    if (rows.size() <= have) rows.resize(have + 1);
    auto& row = rows[have];
    if (row.size() <= want) row.resize(want + 1, 0);
    row[want] = yes ? 1 : -1;
}
}  // namespace detail

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already changed when the world is told; without a world only the flag changes.
    if (owner_.world()) owner_.world()->componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    const World* w = owner_.world();
    GameObject* g = w ? w->get(owner_.id()) : nullptr;
    return g && enabled_ && g->activeInHierarchy();
}

const MethodEntry* MethodTable::find(std::string_view name) const {
    for (auto& e : entries_)
        if (e.name == name) return &e;
    return nullptr;
}

const MethodTable& Behaviour::methods() const {
    static const MethodTable none{};
    return none;
}

bool Behaviour::call(std::string_view method, std::optional<int> arg) {
    const MethodEntry* e = methods().find(method);
    if (!e) {
        world().log().error(std::string("call: ") + typeName() + " has no method '" +
                            std::string(method) + "'");
        return false;
    }
    e->run(*this, arg);
    return true;
}

void Behaviour::invoke(std::string_view method, float delay) {
    world().schedule(*this, method, delay, -1);
}
void Behaviour::invokeRepeating(std::string_view method, float firstDelay, float interval) {
    world().schedule(*this, method, firstDelay, interval);
}
void Behaviour::cancelInvoke(std::string_view method) {
    // An empty name is dropped here because the world gets "" as the request to cancel everything.
    if (!method.empty()) world().cancel(*this, method);
}
void Behaviour::cancelInvoke() {
    world().cancel(*this, "");
}
bool Behaviour::isInvoking(std::string_view method) const {
    return world().isScheduled(*this, method);
}
uint64_t Behaviour::startRoutine(Routine r) {
    return world().startRoutine(*this, std::move(r));
}
void Behaviour::stopRoutine(uint64_t id) {
    world().stopRoutine(id);
}
void Behaviour::stopAllRoutines() {
    world().stopRoutines(*this);
}

}  // namespace gf
