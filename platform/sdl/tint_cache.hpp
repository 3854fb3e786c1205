#pragma once
// Tinted copies of textures for the software renderer: a sprite in a colour is made once (the
// colour multiplied into its pixels) and then copied with a plain blend, which costs an eighth
// of SDL's colour-modulated blend. Copies not used for a while are let go.
#include <cstdint>
#include <map>
#include <utility>

#include "platform/sdl/draw_texture.hpp"

namespace gf::sdl {

class TintCache {
  public:
    explicit TintCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TintCache();
    TintCache(const TintCache&) = delete;
    TintCache& operator=(const TintCache&) = delete;

    // The texture multiplied by the colour (RGBA8 in the bytes from high to low): the texture
    // itself for opaque white.
    DrawTexture tinted(const DrawTexture& tex, uint32_t rgba);
    void endFrame();
    size_t size() const { return copies_.size(); }

  private:
    struct Copy {
        DrawTexture tex;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    uint64_t frame_ = 1;
    long pixels_ = 0;
    uint32_t nextId_ = 1u << 28;
    std::map<std::pair<uint32_t, uint32_t>, Copy> copies_;
};

}  // namespace gf::sdl
