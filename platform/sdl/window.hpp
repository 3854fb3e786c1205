#pragma once
// The game's window and its renderer. Portrait, resizable, high-DPI aware; F11 switches to full
// screen and back. The software renderer draws into the window's own pixels (SDL's framebuffer
// acceleration off: measured fastest); the OpenGL one batches tinted quads and asks for vsync.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/math.hpp"
#include "platform/sdl/screen_drawer.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace gf::sdl {

struct WindowOptions {
    int width = 540;
    int height = 960;
    RendererKind renderer = RendererKind::Software;
    std::string title = "Glassfall";
    bool fullscreen = false;  // the desktop's size, switched back with F11
    // Called once the window is made (or could not be), before its renderer is: from here on
    // SDL no longer loads libraries or looks their functions up for a while, so another thread
    // can load some without waiting for the loader.
    std::function<void()> windowMade = nullptr;
};

class Window {
  public:
    // Null, after one line on standard error that says what to do, when there is no display.
    static std::unique_ptr<Window> open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Renderer* renderer() const { return renderer_; }
    RendererKind kind() const { return kind_; }
    Vec2 windowSize() const;    // the window's own units (points on a high-DPI screen)
    Vec2 drawableSize() const;  // pixels
    // The pixels the software renderer draws into (null for OpenGL); valid until the next
    // change of the window's size.
    SDL_Surface* surface() const;
    void toggleFullscreen();
    // Gives the window a new size in its own units (a scripted resize or rotation).
    void resize(Vec2 size);
    bool fullscreen() const;
    // True once after the window's size or its drawable size changed (a resize, full screen and
    // back, a move to a screen of another density), whatever event brought it: the caller
    // follows the new sizes. The first call answers true.
    bool takeSizeChange();
    void present();
    // Window id of SDL events that belong to this window.
    unsigned id() const;

  private:
    Window() = default;
    // Says in one line that OpenGL cannot be used, and draws in software from here on.
    static void softwareInstead(Window& w);
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    RendererKind kind_ = RendererKind::Software;
    Vec2 seenWindow_{-1, -1}, seenDrawable_{-1, -1};
    // The window's place and size before it went full screen, given back on the way out.
    int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;
};

// The game takes no typed text, so the input method SDL opens at its video start needs no table
// of compose sequences; reading the locale's own (thousands of lines for a UTF-8 locale) took
// 15-17 ms before the first frame. While this lives, Xlib and xkbcommon are pointed at an empty
// table; the environment's own XCOMPOSEFILE, if any, comes back after. It changes the
// environment: make it before other threads start and let it go once they are joined.
class EmptyComposeTable {
  public:
    EmptyComposeTable();
    ~EmptyComposeTable();
    EmptyComposeTable(const EmptyComposeTable&) = delete;
    EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

  private:
    std::optional<std::string> saved_;
};

// The name SDL gives the renderer in use ("software", "opengl").
std::string rendererName(SDL_Renderer* renderer);

}  // namespace gf::sdl
