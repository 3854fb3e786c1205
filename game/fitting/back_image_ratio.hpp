#pragma once
// The background chooser: out of several prepared backgrounds it shows the ones made for the
// screen's aspect ratio (to two decimal places), or the default background when none is.
#include <vector>

#include "platform/core/component.hpp"

namespace Torvane::Gaming::Engine {

// One prepared background and the aspect ratio it is made for, as (width, height), e.g. (9, 16).
struct ScreeRatioSetting {
    gf::Obj DisplayObject;
    gf::Vec2 ScreenRatio;
};

class _BackImageRatio : public gf::Behaviour {
    GF_COMPONENT(_BackImageRatio)
  public:
    std::vector<ScreeRatioSetting> Background;
    gf::Obj DefaultBG;

    void start() override;
    bool wantsUpdate() const override { return false; }
    void visitFields(gf::FieldVisitor& v) override;

  private:
    bool isActive = false;  // an entry matched
};

}  // namespace Torvane::Gaming::Engine

// The class the scene uses.
class BackImageRatio : public Torvane::Gaming::Engine::_BackImageRatio {
    GF_COMPONENT(BackImageRatio)
};
