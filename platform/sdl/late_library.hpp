#pragma once
// A shared library loaded at the first call of one of its functions (late_libraries.cpp,
// late_sdl.cpp say why). The functions the game calls are defined under their own names with
// GF_LATE, each looking its library's function up once; a library that cannot be loaded answers
// as the library does when it fails (an error code, a null pointer), and the reason is kept.
#include <dlfcn.h>

#include <mutex>
#include <string>

namespace gf::sdl {

class LateLibrary {
  public:
    // `says` is told why a function cannot be called (SDL_SetError for SDL's satellites).
    using Says = void (*)(const std::string& why);
    LateLibrary(const char* soname, Says says) : soname_(soname), says_(says) {}

    // The named function, or null when it is not there.
    void* symbol(const char* name) {
        std::call_once(opened_, [this] {
            handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
            if (!handle_) why_ = dlerror();  // kept: the next dl call may reuse its buffer
        });
        return handle_ ? dlsym(handle_, name) : nullptr;
    }
    // Says why the named function cannot be called.
    void missing(const char* name) const {
        if (handle_)
            says_(std::string(soname_) + " has no " + name + "; install a newer version");
        else
            says_(why_ + "; install the package that has it");
    }

  private:
    const char* soname_;
    Says says_;
    std::once_flag opened_;
    void* handle_ = nullptr;
    std::string why_;
};

// The library's function of this one's name and type, looked up at the first call.
template <class F>
F* late(LateLibrary& lib, const char* name) {
    return reinterpret_cast<F*>(lib.symbol(name));
}

}  // namespace gf::sdl

// One definition per function: look it up once, answer `failed` when it is not there.
#define GF_LATE(lib, type, name, params, args, failed)                      \
    extern "C" type SDLCALL name params {                                   \
        static auto* const f = gf::sdl::late<decltype(name)>(lib(), #name); \
        if (!f) {                                                           \
            lib().missing(#name);                                           \
            return failed;                                                  \
        }                                                                   \
        return f args;                                                      \
    }
