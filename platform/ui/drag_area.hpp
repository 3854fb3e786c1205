#pragma once
// A touch area that follows the first touch: a touch that goes down on it (or on anything drawn
// inside it) runs its down operations, each frame in which it moves runs its drag operations,
// and lifting it (or losing it, when the window loses the focus) runs its up operations. What
// covers the area (a pop-up's backdrop) takes the touch instead.
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/ui/button.hpp"

namespace gf {

class DragArea : public Behaviour {
    GF_COMPONENT(DragArea)
  public:
    std::vector<Button::Binding> onDown;  // when the touch goes down
    std::vector<Button::Binding> onDrag;  // every frame in which the touch moved
    std::vector<Button::Binding> onUp;    // when the touch is lifted

    DragArea& bindDown(Obj target, std::string method) {
        onDown.push_back({target, std::move(method), std::nullopt});
        return *this;
    }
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
