#include "game/fitting/camera_aspect.hpp"

#include <string>

#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"

namespace glassfall {

void Camera_aspect::start() {
    const gf::Vec2 screen = world().screenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    world().log().debug(std::to_string(w));
    world().log().debug(std::to_string(h));
    gf::Camera* camera = object().get<gf::Camera>();
    if (!camera) {
        world().log().error("camera fitter: '" + object().get()->name +
                            "' has no camera; the viewport is left as it is");
        return;
    }
    // A screen without an area (a window not yet shown) has no ratio: the viewport stays.
    if (w <= 0 || h <= 0) return;

    // The screen's ratio relative to the 9:16 the game is drawn for.
    const float a = (static_cast<float>(w) / static_cast<float>(h)) / 0.5625f;
    gf::ViewRect rect = camera->viewport;
    if (a < 1) {  // narrower: the whole width, bars above and below
        rect.w = 1;
        rect.h = a;
        rect.x = 0;
        rect.y = (1 - a) * 0.5f;
    } else {  // wider: the whole height, bars left and right
        rect.w = 1 / a;
        rect.h = 1;
        rect.x = (1 - 1 / a) * 0.5f;
        rect.y = 0;
    }
    camera->viewport = rect;
    // Made for this screen: a window that changes shape later letterboxes in the whole window.
    camera->viewportScreen = {static_cast<float>(w), static_cast<float>(h)};
}

}  // namespace glassfall
