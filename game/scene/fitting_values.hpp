#pragma once
// Scene values of the screen fitting, one reason a line.
#include "platform/core/math.hpp"

namespace glassfall::scene {

// The interface is laid out on the 1080 x 1920 canvas of a 9:16 phone.
inline constexpr gf::Vec2 kEditorScreenSize{1080, 1920};
// Canvases of this order and below are drawn behind the field, into the bars around it.
inline constexpr int kBackdropOrder = -100;
// The bars a 9:W screen leaves above and below the picture are each (W - 16) / 2 ninths of
// the width tall; the bands are drawn a little taller so that a screen that only rounds to the
// ratio shows no seam at the window's edge.
inline constexpr float kBandOverdraw = 1.15f;
// Behind every other shape (landscape windows, square ones): wide and tall enough for a 21:9
// monitor and a 9:21 phone.
inline constexpr gf::Vec2 kDefaultBackdropSize{4480, 2560};
// How far the top bar's colour reaches up past the bar, into the band of a taller screen (the
// bar moves up less than the band grows).
inline constexpr float kTopBarReach = 400;
// The dimmers behind the pop-ups reach over the bands of screens up to 9:21 as well.
inline constexpr float kDimmerHeight = 2560;
// The top row of a screen moves up into the band a taller screen has above the picture, and
// the lower row of the menu down into the band below it, by the whole ratio change.
inline constexpr float kEdgeRowMultiplier = 1.0f;

}  // namespace glassfall::scene
