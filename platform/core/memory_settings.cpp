/*
 * Integer settings sit in a map sorted by key, the order in which all() copies them out.
 */
#include "platform/core/memory_settings.hpp"

namespace gf {

int32_t MemorySettings::get(std::string_view key) const {
    const auto it = values_.find(key);
    // A key never set reads as 0, just like one set to 0.
    return it == values_.end() ? 0 : it->second;
}

void MemorySettings::set(std::string_view key, int32_t value) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
}

std::vector<std::pair<std::string, int32_t>> MemorySettings::all() const {
    return {values_.begin(), values_.end()};
}

}  // namespace gf
