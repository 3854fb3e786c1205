#pragma once
// Finds controls by the operation they run for whoever asks every frame (the autoplay bot). It
// answers as findControl does, which reads the world's list of controls rather than walking the
// interface, so it keeps nothing between questions.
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
    World& world_;
};

}  // namespace gf
