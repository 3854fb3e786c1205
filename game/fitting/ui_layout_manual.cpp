/*
 * Adapts listed objects from the reference screen's ratio to the real one. awake() works out both
 * ratios, and start() checks them and calls AutoUISetting() when they differ. That method takes
 * each object's present position or scale, works out the proportional change and writes back the
 * chosen axes. It starts from present values, so a second run would scale what the first had
 * already changed.
 */
#include "game/fitting/ui_layout_manual.hpp"

#include <cmath>

#include "game/fitting/ratio_rounding.hpp"
#include "platform/core/world.hpp"

namespace Torvane::Gaming::Engine {

namespace {

bool hasX(AxisToSet a) {
    return a == AxisToSet::X || a == AxisToSet::XY || a == AxisToSet::XZ || a == AxisToSet::XYZ;
}
bool hasY(AxisToSet a) {
    return a == AxisToSet::Y || a == AxisToSet::XY || a == AxisToSet::YZ || a == AxisToSet::XYZ;
}
bool hasZ(AxisToSet a) {
    return a == AxisToSet::Z || a == AxisToSet::XZ || a == AxisToSet::YZ || a == AxisToSet::XYZ;
}

// Zero, negative, infinite and NaN ratios all fail, so the division by the reference ratio in
// AutoUISetting() has a positive divisor when start() makes the call.
bool usableRatio(float r) {
    return std::isfinite(r) && r > 0;
}

// These names stand in the order of the enum values, counted from 0; a new enumerator needs its
// name at the same place.
constexpr const char* kOptionNames[] = {"None", "Position", "Rotation", "Scale", "CameraFoV"};
constexpr const char* kModeNames[] = {"Addition", "Subtraction"};
constexpr const char* kAxisNames[] = {"X", "Y", "Z", "XY", "XZ", "YZ", "XYZ"};

void visitEntry(UIObject& e, gf::FieldVisitor& v) {
    v.field("ObjectToSet", e.ObjectToSet);
    v.enumField("Option", e.Option, kOptionNames);
    v.enumField("Mode", e.Mode, kModeNames);
    v.enumField("Axis", e.Axis, kAxisNames);
    v.field("SetMultiplier", e.SetMultiplier);
}

}  // namespace

void _UILayoutManual::awake() {
    const gf::Vec2 screen = world().screenSize();
    currentScreenSize = {static_cast<float>(static_cast<int>(screen.x)),
                         static_cast<float>(static_cast<int>(screen.y))};
    // Both ratios are rounded alike, so that start() can compare them with !=. 1080 x 1920 and 720
    // x 1280 both give 0.562, and nothing is moved.
    editorScreenRatio = roundHalfEvenF(EditiorScreenSize.x / EditiorScreenSize.y, 3);
    currentScreenRatio = roundHalfEvenF(currentScreenSize.x / currentScreenSize.y, 3);
}

void _UILayoutManual::start() {
    // A reference or a screen without an area has no ratio to scale by (0, infinite or NaN):
    // the layout stays as it was laid out rather than moving objects to nowhere.
    if (!usableRatio(editorScreenRatio) || !usableRatio(currentScreenRatio)) {
        world().log().error("layout: no usable screen ratio (reference " +
                            std::to_string(EditiorScreenSize.x) + " x " +
                            std::to_string(EditiorScreenSize.y) + ", screen " +
                            std::to_string(currentScreenSize.x) + " x " +
                            std::to_string(currentScreenSize.y) + "); nothing moved");
        return;
    }
    if (currentScreenRatio != editorScreenRatio) AutoUISetting();
}

void _UILayoutManual::AutoUISetting() {
    for (const UIObject& e : SetObjects) {
        gf::Obj o = e.ObjectToSet;
        if (!o.alive()) continue;
        const bool position = e.Option == SettingOption::Position;
        // Only Position and Scale are carried out; entries set to None, Rotation or CameraFoV are
        // passed over.
        if (!position && e.Option != SettingOption::Scale) continue;
        auto read = [&] { return position ? o.position() : o.localScale(); };
        auto write = [&](gf::Vec3 v) {
            if (position)
                o.setPosition(v);
            else
                o.setLocalScale(v);
        };

        const gf::Vec3 p = read();
        // The change a full proportional adjustment would make, per component.
        auto change = [&](float c) {
            // With reference 0.562 and screen 0.5, a component of 100 becomes 88.967972, a change
            // of about -11.032.
            return roundHalfEvenF(currentScreenRatio * c / editorScreenRatio, 6) - c;
        };
        prsFactorX = change(p.x);
        prsFactorY = change(p.y);
        prsFactorZ = change(p.z);
        const float m = e.SetMultiplier;
        if (e.Mode == SettingMode::Addition) {
            // The fields held the change until here and hold the final value from here on. For 100
            // with a change of -11.032 and a multiplier of 0.5, Addition gives 94.484 and
            // Subtraction 105.516.
            prsFactorX = p.x + prsFactorX * m;
            prsFactorY = p.y + prsFactorY * m;
            prsFactorZ = p.z + prsFactorZ * m;
        } else {
            prsFactorX = p.x - prsFactorX * m;
            prsFactorY = p.y - prsFactorY * m;
            prsFactorZ = p.z - prsFactorZ * m;
        }

        // All three results exist by now, worked out from the value before any write; the axis
        // only picks which are written.
        currLoc = e.Axis;
        // One component at a time, each written back at once, the others as they are now.
        if (hasX(currLoc)) {
            gf::Vec3 v = read();
            v.x = prsFactorX;
            write(v);
        }
        if (hasY(currLoc)) {
            gf::Vec3 v = read();
            v.y = prsFactorY;
            write(v);
        }
        if (hasZ(currLoc)) {
            gf::Vec3 v = read();
            v.z = prsFactorZ;
            write(v);
        }
    }
}

const gf::MethodTable& _UILayoutManual::methods() const {
    static const gf::MethodTable table{{"AutoUISetting", &_UILayoutManual::AutoUISetting}};
    return table;
}

void _UILayoutManual::visitFields(gf::FieldVisitor& v) {
    v.field("EditiorScreenSize", EditiorScreenSize);
    gf::RecordsOf entries(SetObjects, visitEntry);
    v.field("SetObjects", entries);
    v.field("currentScreenSize", currentScreenSize);
    v.field("editorScreenRatio", editorScreenRatio);
    v.field("currentScreenRatio", currentScreenRatio);
    v.field("prsFactorX", prsFactorX);
    v.field("prsFactorY", prsFactorY);
    v.field("prsFactorZ", prsFactorZ);
    v.enumField("currLoc", currLoc, kAxisNames);
}

}  // namespace Torvane::Gaming::Engine
