#include "platform/ui/control_cache.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/event_system.hpp"

namespace gf {

Button* ControlCache::find(std::string_view method, std::optional<int> arg) {
    if (structure_ != world_.structureVersion()) {
        structure_ = world_.structureVersion();
        bound_.clear();
    }
    const Bound* list = nullptr;
    for (const Bound& b : bound_)
        if (b.method == method && b.arg == arg) {
            list = &b;
            break;
        }
    if (!list)
        list = &bound_.emplace_back(
            Bound{std::string(method), arg, controlsBoundTo(world_, method, arg)});
    for (Button* b : list->controls)
        if (b->pressable() && isShown(b->object())) return b;
    return nullptr;
}

}  // namespace gf
