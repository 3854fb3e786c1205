#include "platform/ui/button.hpp"

#include "platform/core/world.hpp"

namespace gf {

bool Button::bindsTo(std::string_view method) const {
    for (auto& b : onClick)
        if (b.method == method) return true;
    return false;
}

bool Button::pressable() const {
    return interactable && isActiveAndEnabled();
}

bool Button::press() {
    if (!pressable()) return false;
    auto bindings = onClick;  // an operation may rebuild the scene under us
    runBindings(world(), object().name(), bindings);
    return true;
}

void runBindings(World& world, const std::string& owner, const std::vector<Button::Binding>& list) {
    for (auto& b : list) {
        GameObject* g = b.target.get();
        if (!g) {
            world.log().error("button '" + owner + "': target of '" + b.method + "' is missing");
            continue;
        }
        // The first behaviour on the target that has the operation runs it (read in place: a
        // drag runs its bindings every frame).
        bool found = false;
        for (size_t i = 0; i < g->components().size() && !found; ++i)
            if (auto* beh = componentAs<Behaviour>(g->components()[i].get()))
                if (const MethodEntry* e = beh->methods().find(b.method)) {
                    found = true;
                    e->run(*beh, b.arg);
                }
        if (!found)
            world.log().error("button '" + owner + "': nothing on '" + g->name +
                              "' has the operation '" + b.method + "'");
    }
}

}  // namespace gf
