/*
 * Inspects ARGB pixel buffers for opacity and ink, and uploads them as static SDL textures that
 * the caller owns and has to destroy.
 */
#include "platform/sdl/draw_texture.hpp"

#include <SDL.h>

#include <algorithm>

namespace gf::sdl {

bool Pixels::opaque() const {
    return std::all_of(argb.begin(), argb.end(), [](uint32_t p) { return (p >> 24) == 0xff; });
}

IntRect Pixels::inked() const {
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (argb[size_t(y) * w + x] >> 24) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    // No ink leaves x1 at -1 and gives the empty rectangle. The bounds are inclusive, hence the +
    // 1: ink in columns 3 to 5 is 3 wide.
    return x1 < 0 ? IntRect{} : IntRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

SDL_Texture* makeTexture(SDL_Renderer* renderer, const Pixels& px, bool copyWhenOpaque) {
    if (px.w <= 0 || px.h <= 0) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, px.w, px.h);
    if (!t) return nullptr;
    // The row length is in bytes, four to a pixel, with no padding between rows.
    SDL_UpdateTexture(t, nullptr, px.argb.data(), px.w * 4);
    SDL_SetTextureBlendMode(
        t, copyWhenOpaque && px.opaque() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

}  // namespace gf::sdl
