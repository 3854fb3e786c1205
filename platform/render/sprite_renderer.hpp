#pragma once
// A sprite drawn at its object's world transform. Sprites are named entries of the art catalogue
// made by our own code at start; `size` is the sprite's size in world units at scale 1.
#include <string>

#include "platform/core/component.hpp"

namespace gf {

class SpriteRenderer : public Component {
    GF_COMPONENT(SpriteRenderer)
  public:
    std::string sprite = "circle";
    Color color;
    Vec2 size{1, 1};
    int sortingLayer = 0;  // drawn in layer order, then `order`
    int order = 0;
    void visitFields(FieldVisitor& v) override {
        v.field("sprite", sprite);
        v.field("color", color);
        v.field("enabled", enabled_);
    }
};

// World-space text (a label that lives in the field, not on the canvas).
class WorldText : public Component {
    GF_COMPONENT(WorldText)
  public:
    std::string text;
    float size = 0.4f;  // letter height in world units
    Color color;
    int sortingLayer = 0;
    int order = 0;
    void visitFields(FieldVisitor& v) override {
        v.field("text", text);
        v.field("color", color);
    }
};

}  // namespace gf
