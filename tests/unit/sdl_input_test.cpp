// The window's mouse and fingers become pixels of the 1080 x 1920 reference screen, so a drag
// moves the paddle as far across the picture in any window.
#include "platform/sdl/sdl_input.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

using gf::InputState;
using gf::Vec2;
using gf::ViewMapping;
using gf::sdl::SdlInput;

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x, e.button.y = y;
    }
    return e;
}

// A window of `units` (SDL's window units) drawn at `drawable` pixels.
struct Window {
    SdlInput input;
    InputState state;
    Window(Vec2 units, Vec2 drawable) {
        input.setWindowSize(units, drawable);
        input.setView(ViewMapping(drawable, {}));
    }
    const InputState& frame(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) input.handle(e);
        input.sample(state);
        return state;
    }
};

TEST(SdlInput, ADragCoversTheSameReferencePixelsAtAnyWindowSize) {
    struct Case {
        const char* what;
        Vec2 units, drawable;
        int x0, y0, dx;  // window units, y down
        Vec2 down, delta;
    };
    const Case cases[] = {
        {"half-size window", {540, 960}, {540, 960}, 270, 480, 100, {540, 960}, {200, 0}},
        {"reference-size window", {1080, 1920}, {1080, 1920}, 540, 960, 200, {540, 960}, {200, 0}},
        {"high-DPI window", {540, 960}, {1080, 1920}, 270, 480, 100, {540, 960}, {200, 0}},
        {"top-left corner", {540, 960}, {540, 960}, 0, 0, 27, {0, 1920}, {54, 0}},
        // A 1000 x 960 window shows the 540 x 960 picture from x 230: the bars are left out.
        {"wide window", {1000, 960}, {1000, 960}, 230 + 135, 720, 54, {270, 480}, {108, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Window w(c.units, c.drawable);
        const InputState& down = w.frame({mouse(SDL_MOUSEBUTTONDOWN, c.x0, c.y0)});
        ASSERT_EQ(down.touchCount(), 1);
        EXPECT_FLOAT_EQ(down.touches[0].position.x, c.down.x);
        EXPECT_FLOAT_EQ(down.touches[0].position.y, c.down.y);
        const InputState& moved = w.frame({mouse(SDL_MOUSEMOTION, c.x0 + c.dx, c.y0)});
        ASSERT_EQ(moved.touchCount(), 1);
        EXPECT_FLOAT_EQ(moved.touches[0].deltaPosition.x, c.delta.x);
        EXPECT_FLOAT_EQ(moved.touches[0].deltaPosition.y, c.delta.y);
    }
}

TEST(SdlInput, AFingerIsPlacedByItsFractionOfTheWindow) {
    Window w({540, 960}, {540, 960});
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.25f, e.tfinger.y = 0.75f;  // y down
    const InputState& s = w.frame({e});
    ASSERT_EQ(s.touchCount(), 1);
    EXPECT_FLOAT_EQ(s.touches[0].position.x, 270);
    EXPECT_FLOAT_EQ(s.touches[0].position.y, 480);
}

}  // namespace
