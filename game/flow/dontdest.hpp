#pragma once
// Remembers, for the life of the process, that the start sequence has waited for the splash
// screen once; its object is kept across scene loads.
#include "platform/core/component.hpp"

namespace glassfall {

class dontdest : public gf::Behaviour {
    GF_COMPONENT(dontdest)
  public:
    static inline bool splece = false;

    void awake() override;
    bool wantsUpdate() const override { return false; }
    static void visitStatics(gf::FieldVisitor& v) { v.field("splece", splece); }
    static void resetStatics() { splece = false; }
};

}  // namespace glassfall
