#pragma once
// Puts its message into its own label each time the label comes on screen: the shop's pop-up
// says why it came, even after its close control cleared the text the last time.
#include <string>

#include "platform/core/component.hpp"
#include "platform/ui/text_label.hpp"

namespace glassfall {

class MessageOnShow : public gf::Behaviour {
    GF_COMPONENT(MessageOnShow)
  public:
    std::string message;
    void onEnable() override {
        if (auto* own = object().find<gf::TextLabel>()) own->text = message;
    }
    bool wantsUpdate() const override { return false; }
    void visitFields(gf::FieldVisitor& v) override { v.field("message", message); }
};

}  // namespace glassfall
