#pragma once
// An interface text label, drawn with DejaVu Sans in its rectangle.
#include <string>

#include "platform/core/component.hpp"

namespace gf {

class TextLabel : public Component {
    GF_COMPONENT(TextLabel)
  public:
    enum class Align { Left, Center, Right };
    std::string text;
    float fontSize = 56;  // canvas units
    Color color;
    Align align = Align::Center;
    bool bold = false;
    void visitFields(FieldVisitor& v) override {
        v.field("text", text);
        v.field("color", color);
    }
};

}  // namespace gf
