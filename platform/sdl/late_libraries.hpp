#pragma once
// SDL_mixer, SDL_image and SDL_ttf are loaded at their first call (late_libraries.cpp).

namespace gf::sdl {

// Loads the sound and text libraries now rather than at their first call: a start-up thread
// calls it while the window is being made. Safe from any thread, at any time; a library that
// cannot be loaded is told at its first call, as before.
void loadLateLibraries();

}  // namespace gf::sdl
