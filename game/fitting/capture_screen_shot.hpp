#pragma once
// The screenshot key: while C is held, every frame is saved as Demo0.jpeg, Demo1.jpeg, ... The
// count starts at 0 with each new object, so a later run writes over the earlier files.
#include "platform/core/component.hpp"

namespace glassfall {

class CaptureScreenShot : public gf::Behaviour {
    GF_COMPONENT(CaptureScreenShot)
  public:
    void update() override;
    void visitFields(gf::FieldVisitor& v) override { v.field("i", i); }

  private:
    int i = 0;  // number of the next screenshot
};

}  // namespace glassfall
