#pragma once
// The shop's wares: 15 ball colours and 10 paddle skins, each a sprite with its own colours, and
// the pieces of the shop's cards (selection frame, lock and check). The colours differ in
// lightness as well as hue, so that players who confuse red and green, or blue and yellow, still
// tell every pair apart; the skins differ in pattern first, colour second.
#include <string>
#include <string_view>
#include <vector>

#include "platform/art/sprites.hpp"

namespace gf::art {

inline constexpr int kShopBallColours = 15;
inline constexpr int kShopPaddleSkins = 10;

// Ball colour k, 1..15 (white for any other k).
Color shopBallColour(int k);
// "ball_colour_K" and "paddle_skin_K": the sprite names of ball colour k and paddle skin k.
std::string shopBallSprite(int k);
std::string paddleSkinSprite(int k);

Image drawShopBall(int size, Color colour);  // shaded ball in its own colour
Image drawPaddleSkin(int w, int h, int k);   // patterned paddle bar of skin k
Image drawFrame(int w, int h);               // rounded outline, to mark the selected card
Image drawLockGlyph(int size);               // padlock, white on clear
Image drawCheckGlyph(int size);              // tick on a round badge, white on clear

// Appends the shop's sprites to the catalogue.
void addShopSprites(std::vector<SpriteSpec>& catalog);

}  // namespace gf::art
