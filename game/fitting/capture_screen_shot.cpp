#include "game/fitting/capture_screen_shot.hpp"

#include <string>

#include "platform/core/saturating.hpp"
#include "platform/core/world.hpp"
#include "platform/services/screenshot.hpp"

namespace glassfall {

void CaptureScreenShot::update() {
    if (!world().input().key(gf::Key::C)) return;
    // Whether the file could be written is the screenshot service's to report.
    if (auto* shots = world().service<gf::ScreenshotService>())
        shots->saveJpeg("Demo" + std::to_string(i) + ".jpeg");
    i = gf::saturatingAdd(i, 1);
}

}  // namespace glassfall
