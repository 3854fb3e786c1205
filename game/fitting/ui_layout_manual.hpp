#pragma once
// The ratio-driven layout: the scene is laid out for one reference screen; on a screen of
// another width-to-height ratio, a list of chosen objects is moved or rescaled once, when the
// scene starts, in proportion to how far the ratio differs from the reference.
#include <cstdint>
#include <vector>

#include "platform/core/component.hpp"

namespace Torvane::Gaming::Engine {

enum class SettingOption : int32_t {
    None = 0,
    Position = 1,
    Rotation = 2,
    Scale = 3,
    CameraFoV = 4
};

enum class SettingMode : int32_t { Addition = 0, Subtraction = 1 };

enum class AxisToSet : int32_t { X = 0, Y = 1, Z = 2, XY = 3, XZ = 4, YZ = 5, XYZ = 6 };

// One object of the list and how it follows the ratio.
struct UIObject {
    gf::Obj ObjectToSet;  // an entry without one is skipped
    SettingOption Option = SettingOption::None;
    SettingMode Mode = SettingMode::Addition;
    AxisToSet Axis = AxisToSet::X;
    float SetMultiplier = 1;  // 1 applies the whole ratio change, 0 none, 0.5 half of it
};

class _UILayoutManual : public gf::Behaviour {
    GF_COMPONENT(_UILayoutManual)
  public:
    gf::Vec2 EditiorScreenSize{1080, 1920};  // pixels the scene was laid out for
    std::vector<UIObject> SetObjects;        // processed in this order

    void awake() override;
    void start() override;
    bool wantsUpdate() const override { return false; }
    const gf::MethodTable& methods() const override;
    void visitFields(gf::FieldVisitor& v) override;

    // Moves or rescales every listed object once.
    void AutoUISetting();

  private:
    gf::Vec2 currentScreenSize;
    float editorScreenRatio = 0;   // 3 decimal places
    float currentScreenRatio = 0;  // 3 decimal places
    float prsFactorX = 0, prsFactorY = 0, prsFactorZ = 0;
    AxisToSet currLoc = AxisToSet::X;
};

}  // namespace Torvane::Gaming::Engine

// The class the scene uses.
class UILayoutManual : public Torvane::Gaming::Engine::_UILayoutManual {
    GF_COMPONENT(UILayoutManual)
};
