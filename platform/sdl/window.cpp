#include "platform/sdl/window.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/art/app_icon.hpp"
#include "platform/sdl/quiet_stderr.hpp"

namespace gf::sdl {

namespace {

// SDL falls back to its invisible "offscreen" or "dummy" video when there is no display; a
// window there shows nothing, so it counts as no display unless asked for by name.
bool initVideo() {
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool invisible = driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
    if (invisible && !(asked && !std::strcmp(asked, driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_SetError("no X11 or Wayland display found");
        return false;
    }
    return true;
}

// The task bar's and the window switcher's picture: the desktop icon, drawn at 64 pixels.
void setIcon(SDL_Window* window) {
    const art::Image icon = art::drawAppIcon(64);
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(icon.rgba.data()), icon.w, icon.h,
                                           32, icon.w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return;
    SDL_SetWindowIcon(window, s);  // SDL keeps its own copy
    SDL_FreeSurface(s);
}

// What to run where there is no display.
constexpr const char* kWithoutDisplay =
    "; the game needs a desktop to open its window on. With no display, "
    "'glassfall --headless --autoplay' lets the bot play and sums its game up, and "
    "'glassfall --headless --scenario FILE' checks a scenario (see --help).\n";

}  // namespace

void Window::softwareInstead(Window& w) {
    std::fprintf(stderr, "glassfall: OpenGL is not available (%s); drawing in software.\n",
                 SDL_GetError());
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    w.kind_ = RendererKind::Software;
}

std::unique_ptr<Window> Window::open(const WindowOptions& o) {
    // Touches arrive as finger events and the mouse as the mouse: no copies of one as the other.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (o.renderer == RendererKind::Software) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    } else {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
        // Every draw of ours is a tinted texture, a flat colour or coloured triangles, blended
        // or copied, which the fixed-function pipeline draws with the same pixels; without
        // shaders SDL does not compile its 14 programs while the renderer is made (12-14 ms
        // less before the first frame with Mesa's software OpenGL). SdlPainter::finish keeps
        // SDL's texturing state right on this path.
        SDL_SetHint(SDL_HINT_RENDER_OPENGL_SHADERS, "0");
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // On X11 the OpenGL context is asked through EGL first (SDL takes this at its video start).
    // Through GLX, SDL makes a context of its own only to read the driver's extensions, and
    // Mesa asks the X server for every visual and configuration; through EGL neither happens
    // (with Mesa's software OpenGL, 20-30 ms less before the first frame, and the same picture).
    // Where EGL cannot be loaded, or cannot give desktop OpenGL, the video starts over with GLX.
    // A player's own SDL_VIDEO_X11_FORCE_EGL in the environment has the last word.
    if (o.renderer == RendererKind::OpenGL) SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");

    if (!initVideo()) {
        std::fprintf(stderr, "glassfall: no display to open a window on (%s)%s", SDL_GetError(),
                     kWithoutDisplay);
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    w->kind_ = o.renderer;
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto create = [&o](Uint32 f) {
        return SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                o.width, o.height, f);
    };
    bool throughEgl = o.renderer == RendererKind::OpenGL &&
                      SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE);
    auto overGlx = [&] {
        throughEgl = false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "0");
        return initVideo() ? create(flags | SDL_WINDOW_OPENGL) : nullptr;
    };
    if (o.renderer == RendererKind::OpenGL) {
        w->window_ = create(flags | SDL_WINDOW_OPENGL);
        if (!w->window_ && throughEgl) w->window_ = overGlx();
        // No OpenGL library, or a video driver without it: the window is made for software.
        if (!w->window_) softwareInstead(*w);
    }
    if (!w->window_) w->window_ = create(flags);
    if (!w->window_) {
        if (o.windowMade) o.windowMade();
        std::fprintf(stderr, "glassfall: cannot open a window (%s)%s", SDL_GetError(),
                     kWithoutDisplay);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    auto dressWindow = [](SDL_Window* window) {
        SDL_SetWindowMinimumSize(window, 180, 320);
        setIcon(window);
    };
    dressWindow(w->window_);
    // From here SDL hardly loads a library for a while (the renderer takes long enough for
    // another thread's loading).
    if (o.windowMade) o.windowMade();
    w->windowedX_ = w->windowedY_ = int(SDL_WINDOWPOS_CENTERED);
    w->windowedW_ = o.width;
    w->windowedH_ = o.height;
    auto makeRenderer = [&w] {
        w->renderer_ = SDL_CreateRenderer(w->window_, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    };
    if (w->kind_ == RendererKind::OpenGL) {
        makeRenderer();
        if (!w->renderer_ && throughEgl) {
            SDL_DestroyWindow(w->window_);
            w->window_ = overGlx();
            if (w->window_) {
                dressWindow(w->window_);
                makeRenderer();
            } else if (SDL_WasInit(SDL_INIT_VIDEO) && (w->window_ = create(flags))) {
                dressWindow(w->window_);
            }
        }
        if (!w->renderer_) softwareInstead(*w);
    }
    if (!w->window_) {
        std::fprintf(stderr, "glassfall: cannot open a window (%s)%s", SDL_GetError(),
                     kWithoutDisplay);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
    if (!w->renderer_) {
        std::fprintf(stderr, "glassfall: cannot draw into the window (%s).\n", SDL_GetError());
        return nullptr;
    }
    return w;
}

Window::~Window() {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
}

SDL_Surface* Window::surface() const {
    return kind_ == RendererKind::Software ? SDL_GetWindowSurface(window_) : nullptr;
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::toggleFullscreen() {
    if (!fullscreen()) {
        SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
        SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(window_, 0);
    // Without a window manager to restore it (a bare X server, the offscreen driver) the window
    // keeps the desktop's size: it is given its own back.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (windowedW_ > 0 && windowedH_ > 0 && (w != windowedW_ || h != windowedH_)) {
        SDL_SetWindowSize(window_, windowedW_, windowedH_);
        SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
}

void Window::resize(Vec2 size) {
    SDL_SetWindowSize(window_, int(size.x), int(size.y));
}

bool Window::takeSizeChange() {
    const Vec2 w = windowSize(), d = drawableSize();
    if (w.x == seenWindow_.x && w.y == seenWindow_.y && d.x == seenDrawable_.x &&
        d.y == seenDrawable_.y)
        return false;
    seenWindow_ = w;
    seenDrawable_ = d;
    return true;
}

void Window::present() {
    SDL_RenderPresent(renderer_);
}

unsigned Window::id() const {
    return SDL_GetWindowID(window_);
}

namespace {
constexpr const char* kComposeFile = "XCOMPOSEFILE";
}  // namespace

EmptyComposeTable::EmptyComposeTable() {
    if (const char* own = std::getenv(kComposeFile)) saved_ = own;
    setenv(kComposeFile, "/dev/null", 1);
}

EmptyComposeTable::~EmptyComposeTable() {
    if (saved_)
        setenv(kComposeFile, saved_->c_str(), 1);
    else
        unsetenv(kComposeFile);
}

std::string rendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 ? info.name : "none";
}

}  // namespace gf::sdl
