#pragma once
// A small shake of the picture when a ball is lost: the camera trembles about where it stands
// and settles within `duration`. Off with reduced motion (a stored setting). The tremble is a
// fixed pattern, not a draw of the random source, so a replay's draws stay as they were.
#include "platform/core/component.hpp"

namespace glassfall {

class ScreenShake : public gf::Behaviour {
    GF_COMPONENT(ScreenShake)
  public:
    static inline gf::Ref<ScreenShake> instance;

    float amplitude = 0.09f;  // world units at the start
    float duration = 0.35f;   // s
    bool shaking = false;
    float age = 0;

    void awake() override;
    void update() override;
    void Shake();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    gf::Vec3 rest_;
};

}  // namespace glassfall
