#pragma once
// The camera fitter: keeps the game's 9:16 picture whole on any screen by shrinking the
// camera's viewport, with equal bars above and below or left and right. It sits on the camera
// object and sets that camera's viewport once, when the scene starts.
#include "platform/core/component.hpp"

namespace glassfall {

class Camera_aspect : public gf::Behaviour {
    GF_COMPONENT(Camera_aspect)
  public:
    void start() override;
    bool wantsUpdate() const override { return false; }
};

}  // namespace glassfall
