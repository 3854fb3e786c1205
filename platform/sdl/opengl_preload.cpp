#include "platform/sdl/opengl_preload.hpp"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <string>
#endif
#include <system_error>

namespace gf::sdl {

namespace {

#ifndef __EMSCRIPTEN__
// Opened with the flags their own users open them with, so that the later dlopen only counts
// a reference (a lazily bound copy would be bound again on the main thread). The handles are
// never closed: SDL and Mesa keep the libraries for the whole run anyway.
void* open(const char* name, int flags) {
    void* h = dlopen(name, flags);
    if (!h) dlerror();  // cleared: the reason is SDL's to find and tell
    return h;
}

// The folder a loaded library was found in, or empty.
std::string folderOf(void* handle) {
    link_map* map = nullptr;
    if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
    std::string path = map->l_name;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

void load() {
    // What SDL's X11 video opens for an OpenGL window (SDL_OPENGL_LIBRARY names another).
    const char* gl = std::getenv("SDL_OPENGL_LIBRARY");
    if (!open(gl && *gl ? gl : "libGL.so.1", RTLD_NOW | RTLD_LOCAL)) return;
    // The GLX vendor library Mesa's X servers name, and its driver. Debian's Mesa drivers are
    // one file under many names (swrast, iris, radeonsi ...): loading it under one name loads
    // the file every other name opens; where they are separate files, the libraries they share
    // (LLVM above all) are still in place. A driver folder of the person's own is left alone.
    void* mesa = open("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!mesa || std::getenv("LIBGL_DRIVERS_PATH")) return;
    const std::string folder = folderOf(mesa);
    if (!folder.empty()) open((folder + "/dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
}
#endif

}  // namespace

OpenGlPreload::OpenGlPreload() {
#ifndef __EMSCRIPTEN__  // a page links everything it has, and loads nothing
    try {
        thread_ = std::thread(load);
    } catch (const std::system_error&) {
        // no thread to spare: SDL loads the libraries itself, as it would have
    }
#endif
}

OpenGlPreload::~OpenGlPreload() {
    wait();
}

void OpenGlPreload::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace gf::sdl
