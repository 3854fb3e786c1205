#pragma once
// Short sound effects. Each plays once through the controller's click source, over whatever it
// plays, so muting that source silences them all.
#include <string>

#include "platform/core/component.hpp"

namespace glassfall {

class Audiomanager : public gf::Behaviour {
    GF_COMPONENT(Audiomanager)
  public:
    static inline gf::Ref<Audiomanager> instance;

    std::string Starcollect = "star";
    std::string Powerupsound = "powerup";
    std::string Sticksound = "paddle";
    std::string Throwsound = "throw";

    void awake() override;
    bool wantsUpdate() const override { return false; }
    void SortsoundPlay(const std::string& clip);
    void Starsound();
    void Powerupsetsound();
    void Sticksoundplay();
    void Throwsoundplay();  // the ball leaves the paddle

    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
