#pragma once
// Where the field and the canvas land in a window. A viewport that the camera fitter made for
// this window is the picture itself, bars outside it: what the fitter sets is what is drawn. A
// viewport made for no screen is the part of the window the camera may use, with the game's
// 9:16 picture letterboxed inside it. When the window later takes another size, a taller fitted
// screen keeps its whole shape (bands included) letterboxed in the window, and any other fitted
// viewport is let go so that the picture is as large as the window allows.
// The canvas (1080 x 1920 units, origin at the centre) covers the same picture. Window positions
// are pixels with the origin at the bottom-left, as in gf::InputState.
#include "platform/core/math.hpp"
#include "platform/render/camera.hpp"

namespace gf {

class World;

inline constexpr float kPictureAspect = 9.0f / 16.0f;

struct PixelRect {
    float x = 0, y = 0, w = 0, h = 0;  // bottom-left corner and size, window pixels
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    Vec2 center() const { return {x + w / 2, y + h / 2}; }
};

// The camera the field is drawn with: the first active, enabled Camera of the world.
const Camera* mainCamera(const World& world);

class ViewMapping {
  public:
    struct View {
        Vec2 center;                    // world position at the middle of the picture
        float orthographicSize = 5.0f;  // half the picture's height in world units
        ViewRect viewport;              // fractions of the window
        Vec2 viewportScreen;            // the screen the viewport was chosen for; zero: any
        Vec2 canvasSize{1080, 1920};    // canvas units that span the picture
    };

    ViewMapping() = default;
    ViewMapping(Vec2 screen, const View& view);
    // The mapping of the world's main camera (or a camera at the origin when there is none).
    static ViewMapping of(const World& world, Vec2 screen);

    Vec2 screen() const { return screen_; }
    const PixelRect& picture() const { return picture_; }
    // Where the interface may draw: the picture, and on a screen taller than the picture (bars
    // above and below) the picture's columns from the frame's bottom to its top, so that rows
    // the layout moves out to a taller screen's edges stay in view. Bars at the sides stay
    // empty: panels rest beside the picture there.
    PixelRect interfaceArea() const;
    // The part of the window that stands for the screen the scene was fitted to: the whole
    // window, or a taller fitted screen's shape letterboxed in it.
    const PixelRect& frame() const { return frame_; }

    float pixelsPerUnit() const { return ppu_; }
    Vec2 worldToScreen(Vec2 world) const;
    Vec2 screenToWorld(Vec2 pixel) const;

    float pixelsPerCanvasUnit() const { return cpu_; }
    Vec2 canvasToScreen(Vec2 canvas) const;
    Vec2 screenToCanvas(Vec2 pixel) const;

  private:
    Vec2 screen_;
    View view_;
    PixelRect frame_;
    PixelRect picture_;
    float ppu_ = 1;
    float cpu_ = 1;
};

}  // namespace gf
