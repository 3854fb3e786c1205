/*
 * Activates the analytics service at wake-up and on each return from pause, and sends the game's
 * events through it. Both public log methods go through send, which gives them one common form.
 */
#include "game/services/facebook_handler.hpp"

#include "game/flow/behaviour_refs.hpp"
#include "platform/services/analytics.hpp"

namespace glassfall {

void FacebookHandler::awake() {
    if (!instance) instance = ref<FacebookHandler>();
    // Runs even when another handler already holds the instance.
    activate();
}

void FacebookHandler::onApplicationPause(bool paused) {
    if (!paused) activate();
}

void FacebookHandler::activate() {
    auto* s = world().service<gf::AnalyticsService>();
    if (!s) return;
    // Activation has to follow initialization, so on first use it waits in the callback. That
    // callback captures the service, not this component, and so does not depend on the handler
    // still existing.
    if (s->isInitialized())
        s->activateApp();
    else
        s->initialize([s] { s->activateApp(); });
}

void FacebookHandler::send(const char* event, int value) {
    auto* s = world().service<gf::AnalyticsService>();
    if (!s) {
        world().log().error(std::string(event) + ": no analytics service");
        return;
    }
    // The event name travels twice: LogScoreEvent(12) sends "Score" with Type "Score" and Value
    // 12.
    s->logEvent(event, std::nullopt, {{"Type", std::string(event)}, {"Value", value}});
}

void FacebookHandler::LogScoreEvent(int value) {
    send("Score", value);
}

void FacebookHandler::LogPowerupEvent(int value) {
    send("CollectedPowerUp", value);
}

const gf::MethodTable& FacebookHandler::methods() const {
    static const gf::MethodTable table{{"LogScoreEvent", &FacebookHandler::LogScoreEvent},
                                       {"LogPowerupEvent", &FacebookHandler::LogPowerupEvent}};
    return table;
}

void FacebookHandler::visitStatics(gf::FieldVisitor& v) {
    visitRef(v, "instance", instance);
}

void FacebookHandler::resetStatics() {
    instance = {};
}

}  // namespace glassfall
