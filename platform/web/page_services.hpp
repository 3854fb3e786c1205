#pragma once
// The page's own side of three platform interfaces: the vibrator (navigator.vibrate), stored
// settings that reach IndexedDB after every commit that changed something, and screenshots that
// reach the player as a download.
#include <memory>

#include "platform/core/log.hpp"
#include "platform/core/settings.hpp"
#include "platform/services/device.hpp"
#include "platform/services/screenshot.hpp"

namespace gf {
class World;
}

namespace gf::web {

class PageVibrator final : public Vibrator {
  public:
    explicit PageVibrator(Log& log) : log_(log) {}
    void vibrate(int milliseconds) override;

  private:
    Log& log_;
};

// The data folder lives in the browser's memory and is copied to IndexedDB as a whole: after a
// commit that wrote something, the copy is asked for.
class FlushedSettings final : public Settings {
  public:
    explicit FlushedSettings(std::unique_ptr<Settings> inner) : inner_(std::move(inner)) {}
    int32_t get(std::string_view key) const override { return inner_->get(key); }
    void set(std::string_view key, int32_t value) override;
    void commit() override;
    std::vector<std::pair<std::string, int32_t>> all() const override { return inner_->all(); }

  private:
    std::unique_ptr<Settings> inner_;
    bool changed_ = false;
};

// Screenshots as downloads of the canvas ("Demo0.jpeg" ...). The game asks for one every frame
// while C is held; the player gets one for each press.
std::shared_ptr<ScreenshotService> downloadedScreenshots(World& world);

}  // namespace gf::web
