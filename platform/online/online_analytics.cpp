/*
 * Passes each call to the device's own service first, then turns it into a JSON event for the
 * leaderboard sender's queue. Start-up and activation become events too, with no value or
 * parameters. The time is stamped at the call, so an event sent much later still tells when it
 * happened.
 */
#include "platform/online/online_analytics.hpp"

#include <chrono>
#include <cmath>
#include <ctime>

#include <nlohmann/json.hpp>

namespace gf {

std::string serverEventJson(const std::string& name, std::optional<float> valueToSum,
                            const EventParams& params) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char when[40];
    const size_t n = std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &tm);
    // strftime has no milliseconds, so they are written over its closing null: 5,042 ms since the
    // epoch leaves 42, which gives ".042Z".
    std::snprintf(when + n, sizeof when - n, ".%03dZ", int(ms));
    nlohmann::ordered_json p = nlohmann::ordered_json::object();
    for (const auto& param : params) {
        const auto& key = param.first;
        std::visit([&p, &key](const auto& v) { p[key] = v; }, param.second);
    }
    nlohmann::ordered_json j{{"name", name}, {"time", when}};
    // JSON has no NaN or infinity, so such a value is left out as if none was given.
    if (valueToSum && std::isfinite(*valueToSum)) j["value"] = *valueToSum;
    j["params"] = std::move(p);
    // Invalid UTF-8 becomes the replacement character; the default handler would throw.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void OnlineAnalytics::initialize(std::function<void()> done) {
    local_->initialize(std::move(done));
    queue("initialize", std::nullopt, {});
}

void OnlineAnalytics::activateApp() {
    local_->activateApp();
    queue("activate_app", std::nullopt, {});
}

void OnlineAnalytics::logEvent(const std::string& name, std::optional<float> valueToSum,
                               const EventParams& params) {
    local_->logEvent(name, valueToSum, params);
    queue(name, valueToSum, params);
}

void OnlineAnalytics::queue(const std::string& name, std::optional<float> valueToSum,
                            const EventParams& params) {
    sender_->queueEvent(serverEventJson(name, valueToSum, params));
}

}  // namespace gf
