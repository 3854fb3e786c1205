#include "platform/web/page_services.hpp"

#include <filesystem>
#include <string>

#include "platform/core/world.hpp"
#include "platform/web/page_bridge.hpp"

namespace gf::web {

void PageVibrator::vibrate(int milliseconds) {
    log_.debug("vibrate " + std::to_string(milliseconds) + " ms");
    web::vibrate(milliseconds);
}

void FlushedSettings::set(std::string_view key, int32_t value) {
    if (inner_->get(key) != value) changed_ = true;
    inner_->set(key, value);
}

void FlushedSettings::commit() {
    inner_->commit();
    if (!changed_) return;
    changed_ = false;
    flushStorage();
}

namespace {

class DownloadedScreenshots final : public ScreenshotService {
  public:
    explicit DownloadedScreenshots(World& world) : world_(world) {}
    bool saveJpeg(const std::string& path) override {
        // The canvas holds the last frame shown, at the screen's full density: the player gets
        // it as a JPEG, once for each press of C.
        const long frame = long(world_.frame());
        const bool freshPress = frame > lastFrame_ + 1;
        lastFrame_ = frame;
        if (freshPress) downloadCanvas(std::filesystem::path(path).filename().string());
        return true;
    }

  private:
    World& world_;
    long lastFrame_ = -2;
};

}  // namespace

std::shared_ptr<ScreenshotService> downloadedScreenshots(World& world) {
    return std::make_shared<DownloadedScreenshots>(world);
}

}  // namespace gf::web
