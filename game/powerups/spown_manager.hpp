#pragma once
// The power-up spawner: power-ups appear at random places of the field every SpwnTime seconds.
#include "platform/core/component.hpp"

namespace glassfall {

class Spown_manager : public gf::Behaviour {
    GF_COMPONENT(Spown_manager)
  public:
    static inline gf::Ref<Spown_manager> instance;

    float SpwnTime = 8;  // seconds between power-ups
    gf::Obj perentgb;    // holder of the power-ups on the field

    void awake() override;
    // Starts spawning (the power-up spawner's own rules).
    void creategb();
    // Stops spawning, removes every power-up on the field and stops the paddle's gun.
    void destroyperent();
    // Fresh holders for power-ups and for the wave spawner's balls, after a restart.
    void retrygame();
    // A fresh power-up holder, after a continue.
    void replay();

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
