#include "platform/sdl/draw_texture.hpp"

#include <SDL.h>

#include <algorithm>

namespace gf::sdl {

bool Pixels::opaque() const {
    return std::all_of(argb.begin(), argb.end(), [](uint32_t p) { return (p >> 24) == 0xff; });
}

SDL_Texture* makeTexture(SDL_Renderer* renderer, const Pixels& px, bool copyWhenOpaque) {
    if (px.w <= 0 || px.h <= 0) return nullptr;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, px.w, px.h);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, px.argb.data(), px.w * 4);
    SDL_SetTextureBlendMode(
        t, copyWhenOpaque && px.opaque() ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    return t;
}

}  // namespace gf::sdl
