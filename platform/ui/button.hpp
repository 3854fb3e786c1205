#pragma once
// A control: pressing it runs one or more operations by name, each on the behaviours of a target
// object, with an optional integer argument. A hidden or inactive control cannot be pressed.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/field_visitor.hpp"

namespace gf {

class Button : public Component {
    GF_COMPONENT(Button)
  public:
    struct Binding {
        Obj target;
        std::string method;
        std::optional<int> arg;
    };
    std::vector<Binding> onClick;
    bool interactable = true;
    void visitFields(FieldVisitor& v) override { v.field("interactable", interactable); }

    Button& bind(Obj target, std::string method, std::optional<int> arg = std::nullopt) {
        onClick.push_back({target, std::move(method), arg});
        return *this;
    }
    bool bindsTo(std::string_view method) const;
    // Active in the hierarchy, enabled and interactable.
    bool pressable() const;
    // Runs every binding; answers false (and does nothing) when the control cannot be pressed.
    bool press();
};

// Runs each binding's operation on the first behaviour of its target that has it. A missing
// target or operation writes one error line naming the control `owner` and the binding.
void runBindings(World& world, const std::string& owner, const std::vector<Button::Binding>& list);

}  // namespace gf
