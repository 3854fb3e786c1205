#include "platform/ui/control_cache.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/event_system.hpp"

namespace gf {

Button* ControlCache::find(std::string_view method, std::optional<int> arg) {
    // Only what the world's list of controls holds is looked at, so nothing needs remembering.
    return findControl(world_, method, arg);
}

}  // namespace gf
