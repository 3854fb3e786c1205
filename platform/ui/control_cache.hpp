#pragma once
// Finds controls by the operation they run, as findControl does, but keeps each operation's
// candidates in drawing order until the world's tree changes shape. Whoever asks every frame
// (the autoplay bot) walks the interface once per change, not once per question.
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
    struct Entry {
        std::string method;
        std::optional<int> arg;
        std::vector<Ref<Button>> controls;  // bound to the operation, in drawing order
    };
    World& world_;
    uint64_t version_ = ~uint64_t(0);
    std::vector<Entry> entries_;
};

}  // namespace gf
