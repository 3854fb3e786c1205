#include "platform/ui/control_cache.hpp"

#include "platform/core/world.hpp"
#include "platform/ui/event_system.hpp"

namespace gf {

Button* ControlCache::find(std::string_view method, std::optional<int> arg) {
    if (world_.structureVersion() != version_) {
        version_ = world_.structureVersion();
        entries_.clear();
    }
    Entry* entry = nullptr;
    for (Entry& e : entries_)
        if (e.method == method && e.arg == arg) entry = &e;
    if (!entry) {
        Entry e{std::string(method), arg, {}};
        for (Button* b : controlsInDrawOrder(world_))
            for (auto& binding : b->onClick)
                if (binding.method == method && (!arg || binding.arg == arg)) {
                    e.controls.push_back(b->ref<Button>());
                    break;
                }
        entries_.push_back(std::move(e));
        entry = &entries_.back();
    }
    for (auto it = entry->controls.rbegin(); it != entry->controls.rend(); ++it)
        if (Button* b = it->get(); b && b->pressable() && isShown(b->object())) return b;
    return nullptr;
}

}  // namespace gf
