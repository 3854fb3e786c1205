#pragma once
// A touch area that follows the first touch: while a touch that went down on it (or on anything
// drawn inside it) moves, each frame of movement runs its drag operations, and lifting that touch
// runs its up operations. What covers the area (a pop-up's backdrop) takes the touch instead.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/ui/button.hpp"

namespace gf {

class DragArea : public Behaviour {
    GF_COMPONENT(DragArea)
  public:
    std::vector<Button::Binding> onDrag;  // every frame in which the touch moved
    std::vector<Button::Binding> onUp;    // when the touch is lifted

    DragArea& bindDrag(Obj target, std::string method) {
        onDrag.push_back({target, std::move(method), std::nullopt});
        return *this;
    }
    DragArea& bindUp(Obj target, std::string method) {
        onUp.push_back({target, std::move(method), std::nullopt});
        return *this;
    }
    bool tracking() const { return tracking_; }

    void update() override;
    void onDisable() override { tracking_ = false; }

  private:
    bool tracking_ = false;
};

}  // namespace gf
