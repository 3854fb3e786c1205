// The OpenGL libraries loaded ahead of the window are the ones SDL and Mesa open later, so that
// their own dlopen finds them in place: libGL, Mesa's GLX library and the driver file beside it.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/opengl_preload.hpp"

namespace {

bool loaded(const std::string& name) {
    void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// True when the library can be loaded at all on this machine (it is then left loaded).
bool installed(const char* name) {
    return dlopen(name, RTLD_NOW | RTLD_LOCAL) != nullptr;
}

std::string folderOf(const char* name) {
    void* h = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    link_map* map = nullptr;
    if (!h || dlinfo(h, RTLD_DI_LINKMAP, &map) != 0 || !map) return {};
    std::string path = map->l_name;
    dlclose(h);
    return path.substr(0, path.rfind('/'));
}

// SDL opens the library SDL_OPENGL_LIBRARY names instead of libGL: the system's is not loaded
// beside it (nor Mesa's, when the named one cannot be opened).
TEST(OpenGlPreload, TheLibraryThePersonNamesIsTheOneLoaded) {
    if (loaded("libGL.so.1")) GTEST_SKIP() << "libGL was loaded before this test";
    setenv("SDL_OPENGL_LIBRARY", "/nonexistent/libGL.so.1", 1);
    { gf::sdl::OpenGlPreload preload; }  // ends having loaded nothing, and says nothing
    unsetenv("SDL_OPENGL_LIBRARY");
    EXPECT_FALSE(loaded("libGL.so.1"));
    EXPECT_FALSE(loaded("libGLX_mesa.so.0"));
}

TEST(OpenGlPreload, LoadsTheLibrariesTheWindowOpensLater) {
    unsetenv("SDL_OPENGL_LIBRARY");
    unsetenv("LIBGL_DRIVERS_PATH");
    {
        gf::sdl::OpenGlPreload preload;
        preload.wait();
        preload.wait();  // a second wait returns at once
    }
    if (!loaded("libGL.so.1")) {
        ASSERT_FALSE(installed("libGL.so.1")) << "libGL is installed but was not loaded ahead";
        GTEST_SKIP() << "no libGL on this machine";
    }
    if (!loaded("libGLX_mesa.so.0")) {
        ASSERT_FALSE(installed("libGLX_mesa.so.0")) << "Mesa's GLX is installed but not loaded";
        GTEST_SKIP() << "no Mesa GLX library on this machine";
    }
    const std::string driver = folderOf("libGLX_mesa.so.0") + "/dri/swrast_dri.so";
    if (!loaded(driver)) {
        ASSERT_FALSE(installed(driver.c_str())) << driver << " is installed but not loaded";
        GTEST_SKIP() << "no Mesa driver at " << driver;
    }
}

}  // namespace
