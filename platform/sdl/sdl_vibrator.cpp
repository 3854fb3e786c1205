/*
 * Keeps the first haptic device that can rumble open for the object's life; vibrate() logs every
 * request and plays it only when there is such a device.
 */
#include "platform/sdl/sdl_vibrator.hpp"

#include <string>

namespace gf::sdl {

namespace {
constexpr float kStrength = 0.6f;  // a short tick, not a shake
}

SdlVibrator::SdlVibrator(Log& log) : log_(log) {
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // A rejected device is closed at once, as the destructor closes only the kept one.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            haptic_ = h;
        else
            SDL_HapticClose(h);
    }
}

SdlVibrator::~SdlVibrator() {
    if (haptic_) SDL_HapticClose(haptic_);
    SDL_QuitSubSystem(SDL_INIT_HAPTIC);
}

void SdlVibrator::vibrate(int milliseconds) {
    log_.debug("vibrate " + std::to_string(milliseconds) + " ms");
    if (haptic_ && milliseconds > 0) SDL_HapticRumblePlay(haptic_, kStrength, Uint32(milliseconds));
}

}  // namespace gf::sdl
