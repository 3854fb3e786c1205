#pragma once
// While one of these lives, standard error goes nowhere. The libraries under SDL (ALSA, the
// Wayland client) write their own complaints there while SDL probes for a device; the player
// gets our one line instead.
namespace gf::sdl {

class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};

}  // namespace gf::sdl
