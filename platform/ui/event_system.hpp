#pragma once
// Turns touches into control presses. A touch that goes down and comes up again over the same
// control presses it, as phone interfaces do. What a touch hits is the topmost visible raycast
// target under it (an image or a control, in drawing order); the press goes to the nearest
// control at or above that target, so a pop-up's backdrop shields the controls under it.
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/ui/button.hpp"

namespace gf {

// Touch positions (pixels of the 1080 x 1920 reference screen, origin bottom-left) to canvas
// units of the 9:16 picture, and back.
Vec2 screenToCanvas(World& world, Vec2 pixel);
Vec2 canvasToScreen(World& world, Vec2 canvasPoint);

// Shown: active in the hierarchy and not faded out by a group opacity of 0.
bool isShown(Obj o);

// Every control under a canvas, in drawing order (the last is on top).
std::vector<Button*> controlsInDrawOrder(World& world);

// The topmost shown raycast target (an image or a control) at this canvas point, or a null handle.
Obj targetAt(World& world, Vec2 canvasPoint);

// The control that a touch at this canvas point would press, or nullptr.
Button* controlAt(World& world, Vec2 canvasPoint);

// The topmost shown, pressable control bound to the operation (and to the argument, when one is
// given), or nullptr.
Button* findControl(World& world, std::string_view method, std::optional<int> arg = std::nullopt);

// Every control bound to the operation (and to the argument, when one is given) that has a
// canvas above it, topmost first, shown or not: the first of them that is shown and pressable is
// findControl's answer. Holds while the tree keeps its shape (World::structureVersion).
std::vector<Button*> controlsBoundTo(World& world, std::string_view method,
                                     std::optional<int> arg = std::nullopt);

class EventSystem : public Behaviour {
    GF_COMPONENT(EventSystem)
  public:
    void update() override;

  private:
    Ref<Button> downOn_;
    bool down_ = false;
};

// Shows or hides its own object: lets a control close the pop-up it sits on.
class ObjectSwitch : public Behaviour {
    GF_COMPONENT(ObjectSwitch)
  public:
    void Show();
    void Hide();
    const MethodTable& methods() const override;
};

}  // namespace gf
