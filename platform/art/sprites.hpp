#pragma once
// The game's sprites, drawn by code at any pixel size. Sprites marked tintable are white and
// grey only, so that the front end can multiply them by a ball colour, paddle skin or glass
// colour; the rest carry their own colours. Every shape is anti-aliased along its edge.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/art/image.hpp"

namespace gf::art {

// Balls and effects.
Image drawCircle(int size);      // shaded ball: top-left highlight, soft rim
Image drawCircleFlat(int size);  // plain disc
Image drawGlow(int size);        // soft radial glow, opaque at the centre
Image drawParticle(int size);    // small soft dot
Image drawBullet(int w, int h);  // upright bolt with a glowing edge

// Play field.
Image drawBar(int w, int h);  // paddle piece: a rounded bar
// A piece of the ring: radii in pixels, angles in degrees counter-clockwise from +x (screen
// right). The ring's centre is the picture's centre, so the sprite turns about it.
Image drawRingSegment(int size, float innerRadius, float outerRadius, float startDeg,
                      float spanDeg);
Image drawStar(int size);         // gold five-point star
Image drawGlass(int w, int h);    // U-shaped cup that collects the balls
Image drawBarFill(int w, int h);  // fill of the power-up timer bar
Image drawGradient(int w, int h, Color top, Color bottom);

// Backgrounds around the picture. A band above or below it fades from the picture's edge colour
// to `outer`; a side band is a darker copy of the field's gradient; the dusk is a smooth radial
// fade for screens of any other shape, fine at any scale.
Image drawBackdropBand(int w, int h, Color edge, Color outer, bool edgeAtTop);
Image drawBackdropSide(int w, int h, Color top, Color bottom);
Image drawBackdropDusk(int w, int h, Color centre, Color rim);

// Interface.
Image drawPanel(int w, int h, float cornerRadius);  // radius in pixels
Image drawButton(int w, int h);

enum class Icon {
    // Power-ups, named by their tags.
    smallBricks,
    BricksBig,
    SmallBall,
    Bigball,
    speedInc,
    speeddic,
    doubleScore,  // tag "double"
    Bullatepower,
    DoubleBall,
    GlassBig,
    GlassSmall,
    // Buttons.
    play,
    settings,
    shop,
    leaderboard,
    soundOn,
    soundOff,
    pause,
    home,
    restart,
    video,
    close,
};
inline constexpr int kIconCount = static_cast<int>(Icon::close) + 1;

// The sprite name's suffix after "icon_": the power-up tag ("double", "GlassBig") or the
// button's name ("play", "sound_on").
std::string_view iconName(Icon icon);
bool isPowerupIcon(Icon icon);
// The colour of a power-up's badge; grey for a button icon.
Color powerupColour(Icon icon);
// The power-up timer bar in a power-up's colour: its track, and the fill laid over it.
Image drawTimerBack(int w, int h, Color colour);
Image drawTimerTop(int w, int h, Color colour);
// Power-up icons are coloured round badges with a white glyph; button icons are a white glyph
// on a clear ground, laid over a button.
Image drawIcon(Icon icon, int size);

struct SpriteSpec {
    std::string name;
    int w = 0, h = 0;       // default pixel size, crisp at a 1080 x 1920 window
    bool tintable = false;  // white and grey only
    std::function<Image(int w, int h)> draw;
};

// Every named sprite, in a fixed order, for the front end to draw once at start.
const std::vector<SpriteSpec>& spriteCatalog();
// The entry of that name, or null.
const SpriteSpec* findSprite(std::string_view name);
// The sprite drawn at its default size; an unknown name gives an empty picture.
Image renderSprite(std::string_view name);

}  // namespace gf::art
