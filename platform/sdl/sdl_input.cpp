/*
 * Turns SDL mouse, finger and key events into entries of the input queue and answers whether each
 * was taken. Positions become drawable pixels with y up, go through the shown view to the canvas,
 * and from there to the reference screen. That path reads the sizes and the view last set, so both
 * must be current before a frame's events reach handle().
 */
#include "platform/sdl/sdl_input.hpp"

#include <SDL.h>

#include <cmath>

namespace gf::sdl {

std::optional<Key> keyOf(int sym) {
    switch (sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_c:
            return Key::C;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F11:
            return Key::F11;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        default:
            return std::nullopt;
    }
}

const char* keyName(Key key) {
    switch (key) {
        case Key::Escape:
            return "Escape";
        case Key::C:
            return "C";
        case Key::F3:
            return "F3";
        case Key::F11:
            return "F11";
        case Key::Space:
            return "Space";
        case Key::Left:
            return "Left";
        case Key::Right:
            return "Right";
        case Key::Return:
            return "Return";
        case Key::Count:
            break;
    }
    return "?";
}

void SdlInput::setWindowSize(Vec2 window, Vec2 drawable) {
    // A size with a zero or negative side is ignored and the last good one stays, because
    // toReference() divides by window_.
    if (window.x > 0 && window.y > 0) window_ = window;
    if (drawable.x > 0 && drawable.y > 0) drawable_ = drawable;
}

// On a grid of eighths of a reference pixel: far finer than a finger, and exact in binary, so
// a recording (InputRecorder) holds the very positions and moves the game was given.
Vec2 SdlInput::drawableToReference(Vec2 p) const {
    const Vec2 r = reference_.canvasToScreen(view_.screenToCanvas(p));
    // For example 100.3 * 8 = 802.4 rounds to 802, which gives 100.25.
    return {std::round(r.x * 8.0f) / 8.0f, std::round(r.y * 8.0f) / 8.0f};
}

Vec2 SdlInput::toReference(float x, float y) const {
    // With a 540 x 960 window and a 1080 x 1920 drawable both scales are 2, so a click at (100,
    // 200) becomes (200, 1920 - 400 = 1520).
    float sx = drawable_.x / window_.x, sy = drawable_.y / window_.y;
    return drawableToReference({x * sx, drawable_.y - y * sy});
}

bool SdlInput::handle(const SDL_Event& e) {
    using K = RawInput::Kind;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches come as finger events; SDL's copies of them as mouse clicks are dropped.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return false;
            push({e.type == SDL_MOUSEBUTTONDOWN ? K::Down : K::Up, kMousePointer,
                  toReference(float(e.button.x), float(e.button.y))});
            return true;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            push({K::Move, kMousePointer, toReference(float(e.motion.x), float(e.motion.y))});
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            // The touch that SDL makes from a mouse is dropped, or one click would be queued
            // twice.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return false;
            K kind = e.type == SDL_FINGERDOWN ? K::Down : e.type == SDL_FINGERUP ? K::Up : K::Move;
            // Finger positions are fractions of the window.
            Vec2 p =
                drawableToReference({e.tfinger.x * drawable_.x, (1 - e.tfinger.y) * drawable_.y});
            // The mask clears the sign bit and the other high bits, so a finger's pointer is never
            // negative.
            int64_t pointer = int64_t(e.tfinger.fingerId & 0x3fffffffffffLL);
            push({kind, pointer, p});
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key queues one KeyDown; its repeats count as handled but add nothing, even
            // for keys without a mapping.
            if (e.key.repeat) return true;
            auto key = keyOf(e.key.keysym.sym);
            if (!key) return false;
            push({e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp, kMousePointer, {}, *key});
            return true;
        }
        default:
            return false;
    }
}

}  // namespace gf::sdl
