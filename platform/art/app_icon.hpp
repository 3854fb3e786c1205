#pragma once
// The game's own icon: the dusk tile with the ring, a line of wave balls, the ball and the
// paddle, drawn with the game's sprites at any size (the desktop's icon files, the window's icon).
#include "platform/art/image.hpp"

namespace gf::art {

Image drawAppIcon(int size);

}  // namespace gf::art
