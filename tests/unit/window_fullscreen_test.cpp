// Full screen and back on SDL's invisible "offscreen" video driver: the window reports its new
// drawable size after each switch and a frame drawn then fills it with the whole 9:16 picture.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/sdl/window.hpp"

namespace {

using gf::Vec2;

// Draws one frame at the window's current drawable size and checks the picture rectangle the
// drawer mapped it to. The mapping is read after draw, and the drawer is made anew for each call,
// so no mapping carries over from before a switch.
void expectWholePicture(gf::sdl::Window& window, gf::World& world) {
    gf::sdl::ScreenDrawer drawer(window.renderer(), window.kind(), {});
    const Vec2 size = window.drawableSize();
    drawer.draw(world, size);
    const gf::PixelRect& pic = drawer.mapping().picture();
    // Whole: inside the window; 9:16; touching two opposite edges.
    EXPECT_GE(pic.x, -0.5f);
    EXPECT_GE(pic.y, -0.5f);
    EXPECT_LE(pic.x + pic.w, size.x + 0.5f);
    EXPECT_LE(pic.y + pic.h, size.y + 0.5f);
    EXPECT_NEAR(pic.w / pic.h, 9.0f / 16.0f, 0.01f);
    // One matching side is enough: at 540x960 both match, while a 1920x1080 screen would give a
    // picture about 607.5x1080, where only the height does.
    EXPECT_TRUE(std::abs(pic.w - size.x) < 1 || std::abs(pic.h - size.y) < 1);
}

TEST(WindowFullscreen, SwitchesBothWaysAndTheFrameFollowsTheDrawableSize) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto window = gf::sdl::Window::open({.width = 540, .height = 960});
    // Unset before the skip below, so neither way out leaves the variable set for later tests in
    // this process.
    unsetenv("SDL_VIDEODRIVER");
    if (!window) GTEST_SKIP() << "SDL has no offscreen video driver here";
    gf::World world;
    world.log().setCapturing(true);
    world.add<gf::Camera>(world.create("Camera"));

    EXPECT_TRUE(window->takeSizeChange());
    // Taking the change clears it, so a true after a later toggle must come from that toggle.
    EXPECT_FALSE(window->takeSizeChange());
    EXPECT_EQ(window->drawableSize(), (Vec2{540, 960}));
    expectWholePicture(*window, world);

    window->toggleFullscreen();
    EXPECT_TRUE(window->fullscreen());
    const Vec2 full = window->drawableSize();
    EXPECT_TRUE(window->takeSizeChange());
    EXPECT_NE(full, (Vec2{540, 960}));
    expectWholePicture(*window, world);

    window->toggleFullscreen();
    EXPECT_FALSE(window->fullscreen());
    EXPECT_TRUE(window->takeSizeChange());
    EXPECT_EQ(window->drawableSize(), (Vec2{540, 960}));
    expectWholePicture(*window, world);
}

TEST(WindowFullscreen, StartedFullScreenSwitchesBackToItsOwnSize) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto window = gf::sdl::Window::open({.width = 360, .height = 640, .fullscreen = true});
    unsetenv("SDL_VIDEODRIVER");
    if (!window) GTEST_SKIP() << "SDL has no offscreen video driver here";
    EXPECT_TRUE(window->fullscreen());
    EXPECT_NE(window->drawableSize(), (Vec2{360, 640}));
    window->toggleFullscreen();
    EXPECT_FALSE(window->fullscreen());
    // The window never had this size on screen before, so it has to come from the options given to
    // open.
    EXPECT_EQ(window->drawableSize(), (Vec2{360, 640}));
}

}  // namespace
