#pragma once
// SDL's names for the rasteriser's pixel words (platform/raster/pixel_order.hpp): the format of
// the surfaces it draws into, of the pictures it hands to SDL, and of text it takes from SDL_ttf.
#include <SDL.h>

#include "platform/raster/pixel_order.hpp"

namespace gf::sdl {

// With alpha (ARGB8888, or ABGR8888: red, green, blue, alpha bytes in memory).
inline constexpr Uint32 kRasterFormat =
    raster::kPixelsRgba ? SDL_PIXELFORMAT_ABGR8888 : SDL_PIXELFORMAT_ARGB8888;
// The same words with the alpha byte unused (a window's own surface).
inline constexpr Uint32 kRasterOpaqueFormat =
    raster::kPixelsRgba ? SDL_PIXELFORMAT_BGR888 : SDL_PIXELFORMAT_RGB888;

}  // namespace gf::sdl
