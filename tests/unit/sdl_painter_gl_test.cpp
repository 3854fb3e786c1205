// The OpenGL painter on SDL's invisible "offscreen" video: pictures drawn in one frame and made
// in the next all come out textured, with SDL's shaders (asked for through the environment) and
// without them (the window's own choice). Without shaders SDL turns texturing off when it makes
// a texture while believing it is still on after a textured draw: every picture then came out
// as a flat white quad from the second frame on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "platform/raster/draw_image.hpp"
#include "platform/sdl/sdl_painter.hpp"
#include "platform/sdl/window.hpp"

namespace {

using gf::Color;
using gf::raster::DrawImage;
using gf::raster::Pixels;

// A plain square of one colour, as the rasteriser's pixel words.
DrawImage square(uint8_t r, uint8_t g, uint8_t b, uint32_t id) {
    auto px = std::make_shared<Pixels>();
    px->w = px->h = 8;
    const uint8_t rgba[4] = {r, g, b, 255};
    uint32_t word = 0;
    gf::raster::rgbaToArgb(rgba, &word, 1);
    px->argb.assign(64, word);
    return gf::raster::imageOf(std::move(px), id);
}

// The pixel at (x, y) as red, green and blue bytes.
uint32_t rgbAt(SDL_Renderer* renderer, int x, int y) {
    SDL_Rect r{x, y, 1, 1};
    uint32_t px = 0;
    if (SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGBA8888, &px, 4) != 0) return 1;
    return px >> 8;
}

void clear(SDL_Renderer* renderer) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
}

struct Case {
    const char* name;
    const char* shaders;  // SDL_RENDER_OPENGL_SHADERS in the environment; null: the window's
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SdlPainterGl : public ::testing::TestWithParam<Case> {};

TEST_P(SdlPainterGl, PicturesMadeInAnyFrameComeOutTextured) {
    const Case& c = GetParam();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (c.shaders) setenv("SDL_RENDER_OPENGL_SHADERS", c.shaders, 1);
    auto window = gf::sdl::Window::open(
        {.width = 180, .height = 320, .renderer = gf::sdl::RendererKind::OpenGL});
    unsetenv("SDL_VIDEODRIVER");
    if (!window || window->kind() != gf::sdl::RendererKind::OpenGL) {
        unsetenv("SDL_RENDER_OPENGL_SHADERS");
        GTEST_SKIP() << "no OpenGL on SDL's offscreen video here";
    }
    SDL_Renderer* renderer = window->renderer();
    const DrawImage red = square(255, 0, 0, 1), green = square(0, 255, 0, 2),
                    blue = square(0, 0, 255, 3);
    const Color white{1, 1, 1, 1};
    {
        gf::sdl::SdlPainter painter(renderer, true);
        painter.beginFrame(180, 320);
        clear(renderer);
        painter.image(red, {40, 40}, {32, 32}, 0, false, white);
        painter.finish();
        EXPECT_EQ(rgbAt(renderer, 40, 40), 0xff0000u) << "first frame";
        painter.endFrame();

        // A picture made after a frame that ended on a textured draw, another made between
        // draws of this frame.
        painter.beginFrame(180, 320);
        clear(renderer);
        painter.image(green, {120, 40}, {32, 32}, 0, false, white);
        painter.image(red, {40, 40}, {32, 32}, 0, false, white);
        painter.image(blue, {40, 120}, {32, 32}, 0, false, white);
        painter.finish();
        EXPECT_EQ(rgbAt(renderer, 120, 40), 0x00ff00u) << "second frame, made at its start";
        EXPECT_EQ(rgbAt(renderer, 40, 40), 0xff0000u) << "second frame, made before";
        EXPECT_EQ(rgbAt(renderer, 40, 120), 0x0000ffu) << "second frame, made between draws";
        EXPECT_EQ(rgbAt(renderer, 120, 120), 0x000000u) << "nothing drawn there";
        painter.endFrame();
    }
    unsetenv("SDL_RENDER_OPENGL_SHADERS");
}

INSTANTIATE_TEST_SUITE_P(Shaders, SdlPainterGl,
                         ::testing::Values(Case{"WithoutShaders", nullptr},
                                           Case{"WithShaders", "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
