#pragma once
// The analytics service with a server: every event still goes to the device's own service (the
// events file, or the log headless), and is queued for the score server too, where it waits in
// the same outbox as the games and leaves in order with them (POST /v1/events, in batches).
#include <memory>

#include "platform/online/online_leaderboard.hpp"
#include "platform/services/analytics.hpp"

namespace gf {

class OnlineAnalytics final : public AnalyticsService {
  public:
    OnlineAnalytics(std::shared_ptr<AnalyticsService> local,
                    std::shared_ptr<OnlineLeaderboard> sender)
        : local_(std::move(local)), sender_(std::move(sender)) {}

    bool isInitialized() const override { return local_->isInitialized(); }
    void initialize(std::function<void()> done) override;
    void activateApp() override;
    void logEvent(const std::string& name, std::optional<float> valueToSum,
                  const EventParams& params) override;

  private:
    void queue(const std::string& name, std::optional<float> valueToSum, const EventParams& params);

    std::shared_ptr<AnalyticsService> local_;
    std::shared_ptr<OnlineLeaderboard> sender_;
};

// The event as the server takes it (docs/server.md), without its key: the name, the time in UTC,
// the value to sum when there is one and the parameters.
std::string serverEventJson(const std::string& name, std::optional<float> valueToSum,
                            const EventParams& params);

}  // namespace gf
