#pragma once
// Static fields of the game's classes (shared counters, flags, singletons) listed under their
// class's name, so that state dumps and scenarios reach them as they reach instance fields.
// Static values outlive scene loads; `resetAll` puts them back to their program-start values
// for a fresh World.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_visitor.hpp"

namespace gf {

class StaticFields {
  public:
    using Visit = std::function<void(FieldVisitor&)>;
    using Reset = std::function<void()>;

    void add(std::string className, Visit visit, Reset reset = {});
    // False when no class of that name listed statics.
    bool visit(std::string_view className, FieldVisitor& v) const;
    void resetAll() const;
    std::vector<std::string> classes() const;

  private:
    struct Entry {
        std::string className;
        Visit visit;
        Reset reset;
    };
    std::vector<Entry> entries_;
};

}  // namespace gf
