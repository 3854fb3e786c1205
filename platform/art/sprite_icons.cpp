// Icons of the power-ups and the buttons. Glyphs are built in the unit square (y up) from a few
// shapes; power-ups sit on a coloured badge, buttons are white on a clear ground.
#include <array>
#include <cmath>
#include <functional>

#include "platform/art/sdf.hpp"
#include "platform/art/sprites.hpp"

namespace gf::art {

namespace {

using Glyph = std::function<float(Vec2)>;

// Callers subtract a small amount from the result, which grows the triangle by that much and
// rounds its corners.
float sdTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const std::array<Vec2, 3> pts{a, b, c};
    return sdPolygon(p, pts);
}

// An arrow head with its tip at `tip`, pointing along the unit vector `dir`.
float sdHead(Vec2 p, Vec2 tip, Vec2 dir, float len, float halfWidth) {
    // The tip direction turned a quarter turn to the left. dir must have length 1, because len and
    // halfWidth are measured along dir and n.
    const Vec2 n{-dir.y, dir.x};
    const Vec2 base = tip - dir * len;
    // Taking off 0.02 rounds the corners, so the painted head reaches slightly past tip.
    return sdTriangle(p, tip, base + n * halfWidth, base - n * halfWidth) - 0.02f;
}

// A horizontal arrow along y from x0 to the tip at x1.
float sdArrowH(Vec2 p, float y, float x0, float x1) {
    // The order of x0 and x1 alone sets the direction: 0.12 to 0.6 points right, 0.6 to 0.14
    // points left.
    const float dir = x1 > x0 ? 1.0f : -1.0f;
    // The shaft stops 0.14 short of the tip while the head is 0.2 long, so they overlap by 0.06. A
    // longer shaft would show its blunt end beside the point, and one ending before the head's
    // base would leave a gap.
    const float shaft = sdSegment(p, {x0, y}, {x1 - dir * 0.14f, y}, 0.055f);
    return unite(shaft, sdHead(p, {x1, y}, {dir, 0.0f}, 0.2f, 0.16f));
}

// The corner radius equals the half height, so the bar ends in half circles.
float sdBarGlyph(Vec2 p, float y, float halfWidth) {
    return sdBox(p - Vec2{0.0f, y}, {halfWidth, 0.1f}, 0.1f);
}

// A cup outline from foot to rim, half width hw.
float sdCupGlyph(Vec2 p, float hw, float foot, float rim) {
    // The box is built 0.3 taller than the cup, so its top edge and upper corners lie above the
    // rim. With foot -0.5 and rim 0.1 it runs from -0.5 to 0.4.
    const float hh = (rim - foot) * 0.5f;
    const float box = sdBox(p - Vec2{0.0f, foot + hh + 0.15f}, {hw, hh + 0.15f}, 0.15f);
    // Cutting the outline at the rim removes the box's top edge and leaves the cup open, with
    // straight walls.
    return std::max(outline(box, 0.11f), p.y - rim);
}

// Four arrow heads on the diagonals; inward when `in`.
float sdDiagonalHeads(Vec2 p, float near, float far, bool in) {
    // Fold into the first quadrant and turn the diagonal onto +x.
    const Vec2 q = rotate({std::abs(p.x), std::abs(p.y)}, -45.0f);
    // The head covers near to far in both cases, with just the tip changing ends. For 0.36, 0.58
    // and inward, the tip is at 0.36 and the base at 0.58.
    const float tip = in ? near : far;
    return sdHead(q, {tip, 0.0f}, {in ? -1.0f : 1.0f, 0.0f}, far - near, 0.15f);
}

// Two stacked chevrons. Both ends of the strokes are multiplied by s, so the downward sign is the
// upward one mirrored: upward the tips are at -0.06 and 0.34, downward at 0.06 and -0.34.
float sdChevrons(Vec2 p, bool up) {
    const float s = up ? 1.0f : -1.0f;
    // A huge distance stands for an empty shape, so the first unite simply takes the first stroke.
    float d = 1e9f;
    for (float y : {-0.2f, 0.2f}) {
        const Vec2 tip{0.0f, (y + 0.14f) * s};
        d = unite(d, sdSegment(p, {-0.36f, (y - 0.16f) * s}, tip, 0.085f));
        d = unite(d, sdSegment(p, {0.36f, (y - 0.16f) * s}, tip, 0.085f));
    }
    return d;
}

// half is measured along x and y, not along the strokes: 0.4 puts the stroke ends at 0.4 on both
// axes, about 0.57 from the centre.
float sdTimes(Vec2 p, Vec2 c, float half, float w) {
    const Vec2 q = p - c;
    return unite(sdSegment(q, {-half, -half}, {half, half}, w),
                 sdSegment(q, {-half, half}, {half, -half}, w));
}

float sdTwo(Vec2 p) {
    const Vec2 c{0.24f, 0.13f};
    const float r = 0.19f, w = 0.075f;
    const float a = radians(-35.0f);
    // The point where the arc begins, about (0.40, 0.02); the diagonal down to the foot starts
    // here. The -35 degrees in a and in the sdArc call must change together, or the digit comes
    // apart.
    const Vec2 arcEnd = c + Vec2{std::cos(a) * r, std::sin(a) * r};
    const Vec2 foot{0.03f, -0.33f};
    float d = sdArc(p - c, r, w, -35.0f, 215.0f);
    d = unite(d, sdSegment(p, arcEnd, foot, w));
    return unite(d, sdSegment(p, foot, {0.47f, -0.33f}, w));
}

float sdSpeaker(Vec2 p) {
    // The box ends at x = -0.31 and the cone begins at -0.34 with the same half height, so the two
    // merge without a seam.
    const float body = sdBox(p - Vec2{-0.44f, 0.0f}, {0.13f, 0.17f}, 0.04f);
    const std::array<Vec2, 4> cone{Vec2{-0.34f, 0.17f}, Vec2{-0.04f, 0.44f}, Vec2{-0.04f, -0.44f},
                                   Vec2{-0.34f, -0.17f}};
    return unite(body, sdPolygon(p, cone) - 0.03f);
}

// Picks the distance function that drawIcon paints where it is negative. Symmetric glyphs take the
// absolute value of x, so one arrow, barrel or bar appears on both sides.
Glyph glyphFor(Icon icon) {
    switch (icon) {
        case Icon::smallBricks:
            return [](Vec2 p) {
                const Vec2 q{std::abs(p.x), p.y};
                // The mirrored arrow runs inward and stops at 0.14, which keeps the two heads
                // apart in the middle.
                return unite(sdBarGlyph(p, -0.26f, 0.22f), sdArrowH(q, 0.2f, 0.6f, 0.14f));
            };
        case Icon::BricksBig:
            return [](Vec2 p) {
                const Vec2 q{std::abs(p.x), p.y};
                return unite(sdBarGlyph(p, -0.26f, 0.52f), sdArrowH(q, 0.2f, 0.12f, 0.6f));
            };
        case Icon::SmallBall:
            return [](Vec2 p) {
                // The heads start at 0.36, clear of the disc's radius of 0.2, so ball and arrows
                // stay separate in a single colour.
                return unite(sdCircle(p, 0.2f), sdDiagonalHeads(p, 0.36f, 0.58f, true));
            };
        case Icon::Bigball:
            return [](Vec2 p) {
                return unite(sdCircle(p, 0.34f), sdDiagonalHeads(p, 0.46f, 0.66f, false));
            };
        case Icon::speedInc:
            return [](Vec2 p) { return sdChevrons(p, true); };
        case Icon::speeddic:
            return [](Vec2 p) { return sdChevrons(p, false); };
        case Icon::doubleScore:
            return [](Vec2 p) {
                return unite(sdTimes(p, {-0.28f, -0.1f}, 0.15f, 0.075f), sdTwo(p));
            };
        case Icon::Bullatepower:
            return [](Vec2 p) {
                // The paddle with a barrel at each end, each firing a bolt upwards.
                const Vec2 q{std::abs(p.x) - 0.3f, p.y};
                float d = sdBarGlyph(p, -0.4f, 0.52f);
                // The barrel spans y from -0.32 to -0.08 and the paddle's top is at -0.3, so they
                // join.
                d = unite(d, sdBox(q - Vec2{0.0f, -0.2f}, {0.08f, 0.12f}, 0.03f));
                d = unite(d, sdSegment(q, {0.0f, 0.06f}, {0.0f, 0.2f}, 0.065f));
                return unite(d, sdSegment(q, {0.0f, 0.38f}, {0.0f, 0.5f}, 0.065f));
            };
        case Icon::DoubleBall:
            return [](Vec2 p) {
                const Vec2 a{-0.2f, -0.13f}, b{0.2f, 0.15f};
                // The back ball is cut by a circle 0.07 wider than the front one. Without that gap
                // two balls of the same white would melt into one blob.
                const float back = subtract(sdCircle(p - a, 0.3f), sdCircle(p - b, 0.37f));
                return unite(back, sdCircle(p - b, 0.3f));
            };
        case Icon::GlassBig:
            return [](Vec2 p) {
                const Vec2 q{std::abs(p.x), p.y};
                // The arrows lie at y = 0.36, above the rim at 0.1, so their heads do not touch
                // the cup.
                return unite(sdCupGlyph(p, 0.48f, -0.5f, 0.1f), sdArrowH(q, 0.36f, 0.12f, 0.6f));
            };
        case Icon::GlassSmall:
            return [](Vec2 p) {
                const Vec2 q{std::abs(p.x), p.y};
                return unite(sdCupGlyph(p, 0.24f, -0.5f, 0.1f), sdArrowH(q, 0.36f, 0.62f, 0.16f));
            };
        case Icon::play:
            return [](Vec2 p) {
                return sdTriangle(p, {-0.32f, 0.52f}, {-0.32f, -0.52f}, {0.56f, 0.0f}) - 0.07f;
            };
        case Icon::settings:
            return [](Vec2 p) {
                // Eight teeth: fold the angle into one tooth's sector.
                const float step = 2.0f * kPi / 8.0f;
                const float a = std::atan2(p.y, p.x);
                // The nearest tooth's number. A point at 100 degrees gives round(2.2) = 2 and is
                // turned back by 90 to 10 degrees, next to the tooth on +x. The 8 in step and the
                // 45 below must agree.
                const float k = std::round(a / step);
                const Vec2 q = rotate(p, -k * 45.0f);
                const float tooth = sdBox(q - Vec2{0.6f, 0.0f}, {0.14f, 0.12f}, 0.04f);
                return subtract(unite(sdCircle(p, 0.52f), tooth), sdCircle(p, 0.2f));
            };
        case Icon::shop:
            return [](Vec2 p) {
                const std::array<Vec2, 4> bag{Vec2{-0.5f, 0.22f}, Vec2{0.5f, 0.22f},
                                              Vec2{0.56f, -0.6f}, Vec2{-0.56f, -0.6f}};
                const float body = sdPolygon(p, bag) - 0.06f;
                const float handle = sdArc(p - Vec2{0.0f, 0.22f}, 0.24f, 0.065f, 0.0f, 180.0f);
                // The holes sit straight below the handle's ends, which are also 0.24 from the
                // middle.
                const float holes = sdCircle({std::abs(p.x) - 0.24f, p.y - 0.06f}, 0.06f);
                return unite(subtract(body, holes), handle);
            };
        case Icon::leaderboard:
            return [](Vec2 p) {
                const float top = 0.62f;
                float bowl = sdBox(p - Vec2{0.0f, 0.41f}, {0.4f, 0.21f}, 0.02f);
                // The lower half of a disc closes the bowl. It begins at 0.22 while the box above
                // reaches down to 0.20, so no line shows between them.
                bowl = unite(bowl, intersect(sdCircle(p - Vec2{0.0f, 0.22f}, 0.4f), p.y - 0.22f));
                const Vec2 side{std::abs(p.x) - 0.4f, p.y - 0.36f};
                const float handle = sdArc(side, 0.17f, 0.055f, -90.0f, 180.0f);
                const float stem = sdBox(p - Vec2{0.0f, -0.3f}, {0.07f, 0.16f}, 0.0f);
                const float base = sdBox(p - Vec2{0.0f, -0.52f}, {0.3f, 0.08f}, 0.04f);
                return std::max(unite(unite(bowl, handle), unite(stem, base)), p.y - top);
            };
        case Icon::soundOn:
            return [](Vec2 p) {
                const Vec2 q = p - Vec2{-0.06f, 0.0f};
                float d = sdSpeaker(q);
                // Both waves share one centre, so they stay concentric and move with the speaker
                // when q's offset changes.
                d = unite(d, sdArc(q - Vec2{-0.04f, 0.0f}, 0.28f, 0.06f, -45.0f, 90.0f));
                return unite(d, sdArc(q - Vec2{-0.04f, 0.0f}, 0.5f, 0.06f, -50.0f, 100.0f));
            };
        case Icon::soundOff:
            return [](Vec2 p) {
                const Vec2 q = p - Vec2{-0.08f, 0.0f};
                return unite(sdSpeaker(q), sdTimes(p, {0.42f, 0.0f}, 0.2f, 0.075f));
            };
        case Icon::pause:
            return [](Vec2 p) { return sdBox({std::abs(p.x) - 0.24f, p.y}, {0.11f, 0.5f}, 0.06f); };
        case Icon::home:
            return [](Vec2 p) {
                const float roof =
                    sdTriangle(p, {-0.66f, 0.02f}, {0.0f, 0.62f}, {0.66f, 0.02f}) - 0.04f;
                const float body = sdBox(p - Vec2{0.0f, -0.28f}, {0.44f, 0.34f}, 0.04f);
                // The door reaches to -0.64, just below the wall's foot at -0.62, so the cut opens
                // at the ground instead of leaving a thin sill.
                const float door = sdBox(p - Vec2{0.0f, -0.42f}, {0.12f, 0.22f}, 0.04f);
                return subtract(unite(roof, body), door);
            };
        case Icon::restart:
            return [](Vec2 p) {
                const float r = 0.46f;
                // The arc runs from 70 to 355 degrees, leaving a gap of 75 for the arrow head. The
                // start angle is repeated in a below and must match it.
                const float arc = sdArc(p, r, 0.085f, 70.0f, 285.0f);
                const float a = radians(70.0f);
                const Vec2 radial{std::cos(a), std::sin(a)};
                const Vec2 tangent{radial.y, -radial.x};  // clockwise travel at the arc's start
                const Vec2 at = radial * r;
                const Vec2 tip = at + tangent * 0.24f;
                // The head's base lies a little back along the arc, so the two overlap while the
                // tip points into the gap.
                const Vec2 b0 = at - tangent * 0.04f;
                return unite(arc,
                             sdTriangle(p, tip, b0 + radial * 0.21f, b0 - radial * 0.21f) - 0.02f);
            };
        case Icon::video:
            return [](Vec2 p) {
                const float body = sdBox(p - Vec2{-0.16f, 0.0f}, {0.4f, 0.32f}, 0.1f);
                const float lens =
                    sdTriangle(p, {0.14f, 0.0f}, {0.64f, 0.3f}, {0.64f, -0.3f}) - 0.04f;
                const float mark =
                    sdTriangle(p, {-0.28f, 0.14f}, {-0.28f, -0.14f}, {-0.02f, 0.0f}) - 0.01f;
                return subtract(unite(body, lens), mark);
            };
        case Icon::close:
            return [](Vec2 p) { return sdTimes(p, {0.0f, 0.0f}, 0.4f, 0.1f); };
    }
    // Reached by a value with no case above: the distance is huge everywhere, so no glyph is
    // painted.
    return [](Vec2) { return 1e9f; };
}

struct BadgeColour {
    Icon icon;
    Color colour;
};
// Each power-up has its own colour so that it reads at a glance while it flies.
const std::array<BadgeColour, 11> kBadgeColours{{
    {Icon::smallBricks, rgb8(255, 107, 107)},
    {Icon::BricksBig, rgb8(64, 192, 87)},
    {Icon::SmallBall, rgb8(255, 146, 43)},
    {Icon::Bigball, rgb8(51, 154, 240)},
    {Icon::speedInc, rgb8(240, 101, 149)},
    {Icon::speeddic, rgb8(32, 201, 151)},
    {Icon::doubleScore, rgb8(250, 176, 5)},
    {Icon::Bullatepower, rgb8(132, 94, 247)},
    {Icon::DoubleBall, rgb8(92, 124, 250)},
    {Icon::GlassBig, rgb8(21, 170, 191)},
    {Icon::GlassSmall, rgb8(150, 96, 62)},  // brown: apart from the orange "SmallBall"
}};

// An icon without a row in the table gets mid grey, so a new power-up still draws before its
// colour is chosen.
Color badgeColour(Icon icon) {
    for (const auto& b : kBadgeColours)
        if (b.icon == icon) return b.colour;
    return grey(0.5f);
}

struct IconName {
    Icon icon;
    std::string_view name;
};
// These names become parts of the catalog's sprite names, such as "icon_double" or
// "timer_top_double", so renaming one changes what findSprite must be asked for. A row too few
// still compiles, and iconName then fails to find that icon.
constexpr std::array<IconName, kIconCount> kIconNames{{
    {Icon::smallBricks, "smallBricks"},
    {Icon::BricksBig, "BricksBig"},
    {Icon::SmallBall, "SmallBall"},
    {Icon::Bigball, "Bigball"},
    {Icon::speedInc, "speedInc"},
    {Icon::speeddic, "speeddic"},
    {Icon::doubleScore, "double"},
    {Icon::Bullatepower, "Bullatepower"},
    {Icon::DoubleBall, "DoubleBall"},
    {Icon::GlassBig, "GlassBig"},
    {Icon::GlassSmall, "GlassSmall"},
    {Icon::play, "play"},
    {Icon::settings, "settings"},
    {Icon::shop, "shop"},
    {Icon::leaderboard, "leaderboard"},
    {Icon::soundOn, "sound_on"},
    {Icon::soundOff, "sound_off"},
    {Icon::pause, "pause"},
    {Icon::home, "home"},
    {Icon::restart, "restart"},
    {Icon::video, "video"},
    {Icon::close, "close"},
}};

}  // namespace

// The views point at string literals and stay valid for the whole run.
std::string_view iconName(Icon icon) {
    for (const auto& n : kIconNames)
        if (n.icon == icon) return n.name;
    return "";
}

// Gives the timer bar sprites the same colour as the power-up's badge.
Color powerupColour(Icon icon) {
    return badgeColour(icon);
}

// Relies on the enum's order: a power-up declared after GlassSmall would be drawn as a button,
// without a badge, and get no timer sprites.
bool isPowerupIcon(Icon icon) {
    return static_cast<int>(icon) <= static_cast<int>(Icon::GlassSmall);
}

Image drawIcon(Icon icon, int size) {
    Image img = makeImage(size, size);
    Frame f = unitFrame(img);
    const Glyph glyph = glyphFor(icon);
    if (!isPowerupIcon(icon)) {
        // The glyph's unit square fills the picture less one pixel of edge.
        f.scale = std::max(1.0f, size * 0.5f - 1.0f) / 0.72f;
        // At 96 px the scale is 47 / 0.72, about 65 px a unit, so parts of a glyph well beyond
        // 0.72 are cut off by the picture's edge.
        paintFlat(img, f, glyph, grey(1.0f));
        return img;
    }
    // The badge radius in glyph units, one pixel short of the edge to leave room for
    // anti-aliasing: 63 px in a 128 px picture.
    const float r = (size * 0.5f - 1.0f) / f.scale;
    const Color base = badgeColour(icon);
    const Color dark = mix(base, rgb8(0, 0, 0), 0.22f);
    const Color light = mix(base, rgb8(255, 255, 255), 0.18f);
    // Badge: lighter at the top, a darker ring at the edge.
    paint(
        img, f, [r](Vec2 p) { return sdCircle(p, r); },
        [=](Vec2 p, float d) {
            // Maps the height from -r..r to 0..1, so the foot has the base colour and the top the
            // light one.
            const Color face = mix(base, light, std::clamp(p.y / r * 0.5f + 0.5f, 0.0f, 1.0f));
            // d is negative inside the badge: the face shows deeper than a tenth of r, and the
            // outer 7 percent is fully dark.
            return mix(face, dark, smoothstep(-0.1f * r, -0.07f * r, d));
        });
    // A copy of the frame shrinks the glyph about the same centre, away from the dark ring. It is
    // painted after the badge, which would otherwise cover it.
    Frame g = f;
    g.scale = f.scale * 0.92f;
    paintFlat(img, g, glyph, grey(1.0f));
    return img;
}

}  // namespace gf::art
