#pragma once
// The orthographic 2D camera. `viewport` is the part of the window it draws into, in fractions
// of the window (x, y from the bottom-left, width, height); the camera fitter sets it so the
// 9:16 picture keeps its shape with bars around it.
#include "platform/core/component.hpp"

namespace gf {

struct ViewRect {
    float x = 0, y = 0, w = 1, h = 1;
};

class Camera : public Component {
    GF_COMPONENT(Camera)
  public:
    float orthographicSize = 5.0f;  // half the visible height in world units
    ViewRect viewport;
    // The screen (pixels) the viewport was chosen for, when it was chosen for one: on a screen
    // of another size the picture is letterboxed in the whole window instead. Zero: any screen.
    Vec2 viewportScreen;
    Color background = Color::rgba8(16, 18, 32);

    // Window pixels (origin bottom-left) to world units and back, for a window of `screen` pixels.
    Vec2 worldToScreen(Vec2 world, Vec2 screen) const;
    Vec2 screenToWorld(Vec2 pixel, Vec2 screen) const;
    float pixelsPerUnit(Vec2 screen) const;
    Vec2 worldCenter() const;

    // The viewport reads as its corner (x, y) and its size (x: width, y: height).
    void visitFields(FieldVisitor& v) override;
};

// A viewport of the given aspect (width / height) centred in a window, with bars on two sides.
ViewRect letterbox(float aspect, Vec2 screen);

}  // namespace gf
