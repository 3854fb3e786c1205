#pragma once
// A fading ribbon behind a moving object. The front end records the points it draws.
#include <deque>

#include "platform/core/component.hpp"

namespace gf {

class TrailRenderer : public Component {
    GF_COMPONENT(TrailRenderer)
  public:
    float time = 0.25f;  // seconds a point lives
    float startWidth = 0.18f;
    float endWidth = 0.0f;
    Color startColor;
    Color endColor{1, 1, 1, 0};
    int sortingLayer = 0;
    int order = -1;
    struct Point {
        Vec2 position;
        double born;
    };
    std::deque<Point> points;  // newest last; kept by the drawing side
    void clear() { points.clear(); }
    void visitFields(FieldVisitor& v) override { v.field("startColor", startColor); }
};

}  // namespace gf
