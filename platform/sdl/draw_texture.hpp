#pragma once
// A texture the frame drawer can draw: a sprite at some size, or a piece of text. The software
// renderer tints by making tinted copies (its own colour modulation costs eight times a plain
// blend), so each texture keeps its pixels on the side.
#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace gf::sdl {

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// ARGB8888 pixels, straight alpha, rows from the top.
struct Pixels {
    int w = 0, h = 0;
    std::vector<uint32_t> argb;
    bool opaque() const;  // every pixel has alpha 255
    // The smallest rectangle that holds every pixel that is not fully clear.
    IntRect inked() const;
};

struct DrawTexture {
    SDL_Texture* texture = nullptr;  // null: nothing to draw
    int w = 0, h = 0;
    uint32_t id = 0;  // equal ids are the same texture (draws are grouped by it)
    bool opaque = false;
    std::shared_ptr<const Pixels> pixels;
    // Where the picture has ink: a ring piece fills a small part of its square, and turning
    // only that part is what makes a turned sprite affordable in software.
    IntRect inked;
};

// A static texture of those pixels with linear scaling. It blends; with `copyWhenOpaque` an
// opaque one is copied instead (the software renderer's fastest draw).
SDL_Texture* makeTexture(SDL_Renderer* renderer, const Pixels& pixels, bool copyWhenOpaque);

}  // namespace gf::sdl
