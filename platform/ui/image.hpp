#pragma once
// An interface image: a sprite of the art catalogue tinted by `color`, filling its rectangle.
#include <string>

#include "platform/core/component.hpp"

namespace gf {

class Image : public Component {
    GF_COMPONENT(Image)
  public:
    enum class Fill { Simple, Horizontal, Vertical, Radial };
    std::string sprite = "panel";
    Color color;
    Fill fill = Fill::Simple;
    float fillAmount = 1;  // 0..1 of the image shown, for the filled kinds
    bool raycastTarget = true;
    void visitFields(FieldVisitor& v) override {
        v.field("sprite", sprite);
        v.field("color", color);
        v.field("fillAmount", fillAmount);
        v.field("enabled", enabled_);
    }
};

}  // namespace gf
