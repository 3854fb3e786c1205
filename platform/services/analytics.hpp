/*
 * Declares the interface through which the game sends named events, each with an ordered list of
 * text or integer parameters.
 */
#pragma once
// The app-events analytics service.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace gf {

using EventValue = std::variant<std::string, int>;
using EventParams = std::vector<std::pair<std::string, EventValue>>;  // kept in order

class AnalyticsService {
  public:
    virtual ~AnalyticsService() = default;
    virtual bool isInitialized() const = 0;
    virtual void initialize(std::function<void()> done) = 0;
    virtual void activateApp() = 0;
    // An empty valueToSum means the event has no sum, which is not the same as 0.
    virtual void logEvent(const std::string& name, std::optional<float> valueToSum,
                          const EventParams& params) = 0;
};

}  // namespace gf
