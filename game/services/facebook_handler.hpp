#pragma once
// Starts the app-events analytics service, reports activations and sends the game's events.
#include "platform/core/component.hpp"

namespace glassfall {

class FacebookHandler : public gf::Behaviour {
    GF_COMPONENT(FacebookHandler)
  public:
    static inline gf::Ref<FacebookHandler> instance;

    void awake() override;
    void onApplicationPause(bool paused) override;
    void LogScoreEvent(int value);
    void LogPowerupEvent(int value);

    const gf::MethodTable& methods() const override;
    static void visitStatics(gf::FieldVisitor& v);
    static void resetStatics();

  private:
    void activate();
    void send(const char* event, int value);
};

}  // namespace glassfall
