/*
 * Turns a save request into a fresh drawing of the world, a read-back of its pixels and a JPEG at
 * a path resolved against the service's folder. One service draws through a drawer it shares with
 * its caller, the other through an offscreen frame it owns. Both keep the world by reference, so
 * it must outlive them.
 */
#include "platform/sdl/screenshots.hpp"

#include <system_error>

#include "platform/core/world.hpp"
#include "platform/render/trail_recorder.hpp"
#include "platform/sdl/offscreen_frame.hpp"
#include "platform/sdl/screen_drawer.hpp"

namespace gf::sdl {

namespace {

std::filesystem::path resolve(const std::filesystem::path& folder, const std::string& path) {
    std::filesystem::path p(path);
    // Folders are made only inside the service's own folder; a path elsewhere must exist.
    if (p.is_relative() && !folder.empty()) {
        // With folder "shots", the path "a/b.jpg" becomes "shots/a/b.jpg" and "shots/a" is made.
        p = folder / p;
        // The error is not looked at: if the folder is still missing, opening the file fails and
        // saveRendererJpeg logs why.
        std::error_code ec;
        std::filesystem::create_directories(p.parent_path(), ec);
    }
    return p;
}

// The game asks for a screenshot in the middle of its frame: the picture is the world as it
// stands at that call.
class WindowScreenshots final : public ScreenshotService {
  public:
    WindowScreenshots(World& world, std::shared_ptr<ScreenDrawer> drawer,
                      std::function<Vec2()> size, std::filesystem::path folder)
        : world_(world),
          drawer_(std::move(drawer)),
          size_(std::move(size)),
          folder_(std::move(folder)) {}
    bool saveJpeg(const std::string& path) override {
        // Asked again on every save, so the picture follows a window that was resized.
        Vec2 size = size_();
        drawer_->draw(world_, size);
        // Batches still held by the painter must reach the target before its pixels are read back.
        drawer_->finish();
        return saveRendererJpeg(world_, drawer_->renderer(), size, resolve(folder_, path));
    }

  private:
    World& world_;
    std::shared_ptr<ScreenDrawer> drawer_;
    std::function<Vec2()> size_;
    std::filesystem::path folder_;
};

class OffscreenScreenshots final : public ScreenshotService {
  public:
    OffscreenScreenshots(World& world, std::unique_ptr<OffscreenFrame> frame,
                         std::filesystem::path folder)
        : world_(world), frame_(std::move(frame)), folder_(std::move(folder)) {}
    bool saveJpeg(const std::string& path) override {
        frame_->draw(world_);
        return frame_->saveJpeg(world_, resolve(folder_, path));
    }

  private:
    World& world_;
    std::unique_ptr<OffscreenFrame> frame_;
    std::filesystem::path folder_;
};

}  // namespace

std::shared_ptr<ScreenshotService> makeWindowScreenshots(World& world,
                                                         std::shared_ptr<ScreenDrawer> drawer,
                                                         std::function<Vec2()> size,
                                                         std::filesystem::path folder) {
    return std::make_shared<WindowScreenshots>(world, std::move(drawer), std::move(size),
                                               std::move(folder));
}

std::shared_ptr<ScreenshotService> makeOffscreenScreenshots(World& world, int w, int h,
                                                            std::filesystem::path folder) {
    auto frame = OffscreenFrame::create(w, h);
    // Checked before the recorder is installed, so a failure here leaves the world as it was.
    if (!frame) return nullptr;
    TrailRecorder::install(world);
    return std::make_shared<OffscreenScreenshots>(world, std::move(frame), std::move(folder));
}

}  // namespace gf::sdl
