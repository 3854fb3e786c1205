#pragma once
// Finds controls by the operation they run for whoever asks every frame (the autoplay bot). The
// controls bound to an operation, in drawing order, are kept until the tree changes shape (an
// object or component made or destroyed, or a new parent: World::structureVersion); each
// question then looks only at those few, topmost first, for the first that is shown and
// pressable now, so a control shown or hidden since counts at once. A control's bindings are
// read as they stand when the list is made (the scene binds its controls as it builds them).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/button.hpp"

namespace gf {

class World;

class ControlCache {
  public:
    explicit ControlCache(World& world) : world_(world) {}
    // The topmost shown, pressable control bound to the operation (and to the argument, when
    // one is given), or nullptr: the same answer as findControl.
    Button* find(std::string_view method, std::optional<int> arg = std::nullopt);

  private:
    struct Bound {
        std::string method;
        std::optional<int> arg;
        std::vector<Button*> controls;  // topmost first; alive while the tree keeps its shape
    };
    World& world_;
    uint64_t structure_ = ~uint64_t(0);  // the tree's version the lists below hold for
    std::vector<Bound> bound_;
};

}  // namespace gf
