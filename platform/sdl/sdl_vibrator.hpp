#pragma once
// The device's vibrator through SDL's haptics: the first rumble-capable device, if there is one.
// With none the buzz is only written to the debug log, as on the headless runtime.
#include <SDL.h>

#include <memory>

#include "platform/core/log.hpp"
#include "platform/services/device.hpp"

namespace gf::sdl {

class SdlVibrator final : public Vibrator {
  public:
    explicit SdlVibrator(Log& log);
    ~SdlVibrator() override;
    SdlVibrator(const SdlVibrator&) = delete;
    SdlVibrator& operator=(const SdlVibrator&) = delete;

    void vibrate(int milliseconds) override;
    bool hasDevice() const { return haptic_ != nullptr; }

  private:
    Log& log_;
    SDL_Haptic* haptic_ = nullptr;
};

}  // namespace gf::sdl
