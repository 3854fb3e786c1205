#pragma once
// Screenshots as JPEG files. The window's service draws the world into the window's renderer
// and reads it back; the offscreen one draws with SDL's software renderer into a surface of its
// own, so it needs no window and no display (headless runs). A relative file name is taken
// inside `folder` (made when missing); an empty folder means the working directory.
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/core/math.hpp"
#include "platform/services/screenshot.hpp"

namespace gf {
class World;
}

namespace gf::sdl {

class ScreenDrawer;

// For the window: `size` answers the window's drawable size in pixels at the time of the call.
std::shared_ptr<ScreenshotService> makeWindowScreenshots(World& world,
                                                         std::shared_ptr<ScreenDrawer> drawer,
                                                         std::function<Vec2()> size,
                                                         std::filesystem::path folder);

// For headless runs: frames of w x h pixels (the world's screen size is left as it is). Installs
// the trail recorder so that trails show. Answers null, after one line on standard error, when
// SDL cannot make the offscreen target.
std::shared_ptr<ScreenshotService> makeOffscreenScreenshots(World& world, int w, int h,
                                                            std::filesystem::path folder = {});

}  // namespace gf::sdl
