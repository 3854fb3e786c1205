#pragma once
// The power-ups' values of the scene "main": where they appear, how big they are, the timer
// bar's layout and skins, the "fixpoint" zone. World units unless a line says pixels.
#include <array>
#include <string_view>

#include "platform/core/math.hpp"

namespace glassfall::scene {

// The templates in PowerList order; each one's tag names its icon ("icon_<tag>") and its bar
// skin ("timer_back_<tag>", "timer_top_<tag>").
inline constexpr std::array<std::string_view, 11> kPowerupTags{
    "smallBricks", "BricksBig",    "SmallBall",  "Bigball",  "speedInc",  "speeddic",
    "double",      "Bullatepower", "DoubleBall", "GlassBig", "GlassSmall"};
// The bar skin number of each power-up's pickup (DoubleBall shows no bar: none).
struct BarSkin {
    std::string_view tag;
    int number;
};
inline constexpr std::array<BarSkin, 10> kBarSkins{{{"GlassSmall", 0},
                                                    {"Bullatepower", 4},
                                                    {"speeddic", 5},
                                                    {"speedInc", 6},
                                                    {"smallBricks", 9},
                                                    {"BricksBig", 10},
                                                    {"Bigball", 11},
                                                    {"SmallBall", 12},
                                                    {"double", 13},
                                                    {"GlassBig", 14}}};
inline constexpr int kBarSkinCount = 15;  // the numbers 1, 2, 3, 7 and 8 wear the plain bar

// A power-up at full size is a badge a little under twice the ball's width, easy to read and to
// hit; its trigger is the badge's disc.
inline constexpr gf::Vec2 kPowerupSize{0.5f, 0.5f};
inline constexpr float kPowerupRadius = 0.25f;
inline constexpr int kPowerupOrder = 3;  // under the ball and the paddle
// The spawn area in world units (the anchors stand at the world origin's frame): across the
// field inside the walls, from above the paddle's reach to the ring's upper half, so that every
// power-up is on a path the ball can take.
inline constexpr float kSpawnLeftX = -2.3f;
inline constexpr float kSpawnRightX = 2.3f;
inline constexpr float kSpawnTopY = 2.4f;
inline constexpr float kSpawnBottomY = -3.0f;
// Seconds between power-ups: often enough that most lives see one, rarely enough that the bar
// (15 s at one fill call) is usually over before the next comes.
inline constexpr float kPowerupSpawnSeconds = 8;

// The pick-up pop-up: the badge a little larger than the power-up, the name under it, drawn over
// the field's balls; it stays inside the field.
inline constexpr gf::Vec2 kPickupBadgeSize{0.6f, 0.6f};
inline constexpr gf::Vec3 kPickupCaptionOffset{0, -0.5f, 0};
inline constexpr float kPickupCaptionSize = 0.32f;
inline constexpr gf::Vec3 kPickupShadowOffset{0.025f, -0.03f, 0};
inline constexpr int kPickupPopupOrder = 20;

// The timer bar, pixels of the reference canvas: the icon of the power-up taken last sits on
// the middle of the bar, larger than the bar is high.
inline constexpr gf::Vec2 kTimerIconSize{76, 76};

// The "fixpoint" zone: a patch under the ceiling, right of the ring's top opening, where a ball
// that got over the wave stack is sent straight down again. Below it stand only the ring's
// curved pieces, which turn a falling ball aside, so it never falls back and forth in one line;
// it stays clear of the middle, where the ball meets the ceiling most.
inline constexpr gf::Vec3 kFixpointPos{1.2f, 4.7f, 0};  // world
inline constexpr gf::Vec2 kFixpointSize{0.6f, 0.4f};

}  // namespace glassfall::scene
