#pragma once
// The screen-space canvas. Everything under a Canvas object is interface: its transforms are in
// canvas units (a 1080 x 1920 reference picture, origin at the centre, +y up), drawn over the
// field into the same letterboxed 9:16 viewport as the camera.
#include "platform/core/component.hpp"

namespace gf {

class Canvas : public Component {
    GF_COMPONENT(Canvas)
  public:
    Vec2 referenceSize{1080, 1920};
    int sortingOrder = 0;
};

// A rectangle on the canvas: its centre is the object's position (moved by the pivot), its size
// is `sizeDelta` times the object's world scale.
class RectTransform : public Component {
    GF_COMPONENT(RectTransform)
  public:
    Vec2 sizeDelta{100, 100};
    Vec2 pivot{0.5f, 0.5f};
    struct Rect {
        Vec2 min, max;
        bool contains(Vec2 p) const {
            return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
        }
        Vec2 size() const { return max - min; }
    };
    Rect canvasRect() const;
    void visitFields(FieldVisitor& v) override { v.field("sizeDelta", sizeDelta); }
};

// Opacity of a whole group of interface pieces (multiplies down the hierarchy).
class CanvasGroup : public Component {
    GF_COMPONENT(CanvasGroup)
  public:
    float alpha = 1;
    void visitFields(FieldVisitor& v) override { v.field("alpha", alpha); }
};

}  // namespace gf
