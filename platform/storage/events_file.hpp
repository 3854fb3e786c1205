#pragma once
// The local analytics service: every app event is one JSON object on a line of
// dataDir/events.jsonl, flushed as it is written, so that a crash loses at most the line being
// written. Past a size limit the file rolls over to events.jsonl.1 (replacing the older one), so
// the two together never hold much more than twice the limit.
//
//   {"time":"2026-12-24T05:20:01.250Z","event":"Score","params":{"Type":"Score","Value":12}}
//
// Initialisation and app activations are lines of their own, with the events "initialize" and
// "activate_app" and no parameters.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/log.hpp"
#include "platform/services/analytics.hpp"
#include "platform/storage/store_space.hpp"

namespace gf {

class EventsFile final : public AnalyticsService {
  public:
    // Receives the one line that says the file cannot be written (without one, it goes to the
    // log as an error).
    using Report = std::function<void(std::string_view)>;
    static constexpr uint64_t kDefaultLimit = 4 * 1024 * 1024;  // bytes

    EventsFile(Log& log, std::filesystem::path dataDir, Report report,
               uint64_t limitBytes = kDefaultLimit);
    ~EventsFile() override;
    EventsFile(const EventsFile&) = delete;
    EventsFile& operator=(const EventsFile&) = delete;

    bool isInitialized() const override { return initialized_; }
    void initialize(std::function<void()> done) override;
    void activateApp() override;
    void logEvent(const std::string& name, std::optional<float> valueToSum,
                  const EventParams& params) override;

    const std::filesystem::path& file() const { return file_; }
    // The small-disk policy shared with the stores: events give way to them.
    void setSpace(std::shared_ptr<StoreSpace> space);

  private:
    void write(const std::string& line);
    bool openFile(std::string& why);
    void fail(const std::string& why);
    void say(const std::string& text);
    bool giveBack();

    Log& log_;
    std::filesystem::path file_;
    Report report_;
    uint64_t limit_;
    std::FILE* out_ = nullptr;
    uint64_t size_ = 0;
    bool initialized_ = false;
    bool failed_ = false;
    bool reportedGivingWay_ = false;
    std::shared_ptr<StoreSpace> space_;
};

}  // namespace gf
