#pragma once
// The OpenGL libraries, loaded on a thread of their own while the main thread starts SDL's
// video. Making a window for OpenGL loads libGL, Mesa's GLX library and its driver (which brings
// LLVM and some thirty more libraries): about 27 ms of reading and relocating on a machine
// without a GPU. Loaded ahead, SDL and Mesa find them in place and only take another reference.
// Nothing here is required: a library that is not there is left to SDL to report as it does
// today (the game then draws in software).
#include <thread>

namespace gf::sdl {

class OpenGlPreload {
  public:
    OpenGlPreload();   // starts loading
    ~OpenGlPreload();  // waits for the loading to end
    OpenGlPreload(const OpenGlPreload&) = delete;
    OpenGlPreload& operator=(const OpenGlPreload&) = delete;
    // Waits for the loading to end (again: returns at once).
    void wait();

  private:
    std::thread thread_;
};

}  // namespace gf::sdl
