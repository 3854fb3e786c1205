/*
 * Keeps a flat list of visit and reset callbacks in the order added, which lookups by class name
 * and the reset scan from front to back.
 */
#include "platform/core/static_fields.hpp"

namespace gf {

void StaticFields::add(std::string className, Visit visit, Reset reset) {
    entries_.push_back({std::move(className), std::move(visit), std::move(reset)});
}

bool StaticFields::visit(std::string_view className, FieldVisitor& v) const {
    bool found = false;
    // No early exit: a name added twice has both entries visited.
    for (auto& e : entries_)
        if (e.className == className && e.visit) {
            e.visit(v);
            found = true;
        }
    return found;
}

void StaticFields::resetAll() const {
    // Entries added without a reset keep their current values.
    for (auto& e : entries_)
        if (e.reset) e.reset();
}

std::vector<std::string> StaticFields::classes() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.className);
    return out;
}

}  // namespace gf
