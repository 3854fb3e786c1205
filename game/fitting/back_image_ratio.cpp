/*
 * Compares ratios rounded to two places, so a 1080 x 1920 screen (0.5625) matches a (9, 16) entry
 * as 0.56. The default goes off first and comes back after the loop if nothing matched.
 */
#include "game/fitting/back_image_ratio.hpp"

#include "game/fitting/ratio_rounding.hpp"
#include "platform/core/world.hpp"

namespace Torvane::Gaming::Engine {

void _BackImageRatio::start() {
    DefaultBG.setActive(false);
    const gf::Vec2 screen = world().screenSize();
    const float w = static_cast<float>(static_cast<int>(screen.x));
    const float h = static_cast<float>(static_cast<int>(screen.y));
    // Every entry is looked at: two made for ratios that round alike both show.
    for (ScreeRatioSetting& e : Background) {
        e.DisplayObject.setActive(false);
        // A screen of 0 x 0 gives NaN here, which equals no entry, so the default is shown.
        const double s = roundHalfEven(static_cast<double>(w / h), 2);
        const double t = roundHalfEven(static_cast<double>(e.ScreenRatio.x / e.ScreenRatio.y), 2);
        if (s == t) {
            e.DisplayObject.setActive(true);
            isActive = true;
        }
    }
    // Decided after the whole list, so a late match still keeps the default off.
    if (!isActive) DefaultBG.setActive(true);
}

void _BackImageRatio::visitFields(gf::FieldVisitor& v) {
    gf::RecordsOf entries(Background, [](ScreeRatioSetting& e, gf::FieldVisitor& ev) {
        ev.field("DisplayObject", e.DisplayObject);
        ev.field("ScreenRatio", e.ScreenRatio);
    });
    v.field("Background", entries);
    v.field("DefaultBG", DefaultBG);
    v.field("isActive", isActive);
}

}  // namespace Torvane::Gaming::Engine
