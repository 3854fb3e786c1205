#pragma once
// Finds controls by the operation they run for whoever asks every frame (the autoplay bot). The
// controls bound to an operation, in drawing order, are kept between questions; each question
// looks only at those few, topmost first, for the first that is shown and pressable now, so a
// control shown or hidden since counts at once. When the tree changes shape
// (World::structureVersion: wave balls come and go all the time) the lists stand as long as the
// same controls and canvases are there, the canvases keep their sorting orders and every kept
// control sits where it sat (the same parents, at the same places among their siblings);
// otherwise they are made again. A control's bindings are read as they stand when a list is made
// (the scene binds its controls as it builds them).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/handle.hpp"
#include "platform/ui/button.hpp"

namespace gf {

class World;
class Canvas;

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
        std::vector<Button*> controls;  // topmost first; alive while the checks below hold
    };
    // An object on a kept control's way up: its id and its place among its parent's children.
    struct Step {
        ObjId id;
        uint32_t place = 0;
    };
    bool standsAsKept();  // notes the lists found the same
    void keepWays(const std::vector<Button*>& controls);

    World& world_;
    uint64_t structure_ = ~uint64_t(0);  // the tree's version the lists were last checked at
    std::vector<Bound> bound_;
    // What the lists stand on, as they were made: every control and canvas (with its object's
    // id, so a new one in the old one's memory counts as new), each canvas's sorting order, and
    // the way up from each kept control, one after another.
    std::vector<std::pair<const Button*, ObjId>> buttons_;
    std::vector<std::pair<const Canvas*, ObjId>> canvases_;
    // The world's lists of controls and canvases as buttons_ and canvases_ were last found the
    // same (World::listVersion): while they stay, only the sorting orders need a look.
    uint64_t buttonList_ = 0, canvasList_ = 0;
    std::vector<int> canvasOrders_;
    std::vector<Step> ways_;
};

}  // namespace gf
