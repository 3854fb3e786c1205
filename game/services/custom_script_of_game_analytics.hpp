#pragma once
// The game's one entry point for analytics events.
#include "platform/core/component.hpp"

namespace glassfall {

class CustomScriptOfGameAnalytics : public gf::Behaviour {
    GF_COMPONENT(CustomScriptOfGameAnalytics)
  public:
    static inline gf::Ref<CustomScriptOfGameAnalytics> instance;

    void awake() override;
    void start() override;
    // A hook at every game start; sends nothing.
    void gameStartEvent() {}
    // "Score" with the game's score.
    void gameEndsEvent();
    // "CollectedPowerUp" with the power-ups of this game.
    void CollectedPowerUpEvent();

    const gf::MethodTable& methods() const override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();
};

}  // namespace glassfall
