#pragma once
// Drawing in canvas units (the 1080 x 1920 picture, origin at its centre, y up) through the
// frame's painter, for the screens the front end puts over the game.
#include <string>

#include "platform/core/math.hpp"
#include "platform/raster/painter.hpp"
#include "platform/render/view_mapping.hpp"

namespace gf::sdl {

class ScreenDrawer;

enum class Align { Left, Center, Right };

class ServicePainter {
  public:
    explicit ServicePainter(ScreenDrawer& drawer);

    // The whole window, bars included.
    void fillScreen(Color c);
    void fillRect(Vec2 center, Vec2 size, Color c);
    // False when the sprite has no texture.
    bool sprite(const std::string& name, Vec2 center, Vec2 size, Color tint, float degrees = 0);
    // `size` is the em height in canvas units; `at` is the text's left, centre or right end.
    void text(const std::string& s, Vec2 at, float size, Color c, bool bold = false,
              Align align = Align::Center);
    // Pixels per canvas unit.
    float scale() const { return map_.pixelsPerCanvasUnit(); }

  private:
    ScreenDrawer& drawer_;
    raster::Painter& paint_;
    ViewMapping map_;
};

// The game's own look: panels, controls and text share these with the scene's screens.
namespace look {
inline constexpr Color kPanel = Color::rgba8(20, 24, 48);
inline constexpr Color kButton = Color::rgba8(64, 92, 230);
inline constexpr Color kText = Color::rgba8(240, 240, 255);
inline constexpr Color kAccent = Color::rgba8(255, 214, 90);
inline constexpr Color kDim = Color::rgba8(0, 0, 0, 170);
inline constexpr Color kFaint = Color::rgba8(150, 160, 200);
}  // namespace look

}  // namespace gf::sdl
