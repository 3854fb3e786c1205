// SDL itself and fontconfig are loaded at their first call, not at start-up. SDL brings some
// forty shared libraries (X11, Wayland, PulseAudio, ALSA, D-Bus, systemd and the codecs under
// them) and fontconfig six more; loading and relocating them was half of what a headless run
// spent before its first frame, although a headless run opens no window and draws no text. The
// functions the game calls are defined here under their own names (late_library.hpp). When SDL
// cannot be loaded, every call answers as SDL does when it fails, and SDL_GetError says why; the
// callers already turn that into one sentence ("no display (...)").
//
// A function of SDL's that the game starts to call gets its line here: the link says which is
// missing. The browser page links SDL statically and does not build this file.
#include <SDL.h>
#if GF_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/sdl/late_library.hpp"

namespace {

using gf::sdl::LateLibrary;

// Why SDL could not be loaded, for SDL_GetError.
std::string& whyNoSdl() {
    // A static inside the function is made at the first call, so the string exists even if SDL is
    // first called while other globals are still being set up. It starts empty and is handed out
    // by reference: keepWhy() writes the same string that SDL_GetError reads.
    static std::string why;
    return why;
}

// LateLibrary::missing() calls this with the finished sentence. SDL_SetError cannot take its
// place, as it does for the mixer, image and text libraries: without SDL it calls missing()
// itself, and the two would call each other without end. For example, SDL_Init without the library
// gets a null function, missing() brings the loader's message here, SDL_Init returns -1, and the
// caller's SDL_GetError then reads that message.
void keepWhy(const std::string& why) {
    whyNoSdl() = why;
}

// GF_LATE is given this function's name and calls it inside each definition, so all the SDL
// functions share one handle and one attempt to load. Making the object only stores the name and
// the callback; the library is opened by the first symbol() call. The handle is not closed again,
// which keeps the function pointers held in the static variables valid for the rest of the run.
LateLibrary& sdl() {
    static LateLibrary lib("libSDL2-2.0.so.0", keepWhy);
    return lib;
}

}  // namespace

// Written out instead of made with GF_LATE because asking for the error should not report a
// failure of its own. Without SDL it returns the text the last failed call left, or an empty
// string if none has failed yet, but not null. That pointer leads into the kept string, so a later
// failed call can change or move the text under it; a caller that needs it longer has to copy it.
extern "C" const char* SDLCALL SDL_GetError(void) {
    // The lookup runs once and its result is kept even when it is null, so a library installed
    // while the program runs is not picked up until the next start.
    static auto* const f = gf::sdl::late<decltype(SDL_GetError)>(sdl(), "SDL_GetError");
    return f ? f() : whyNoSdl().c_str();
}

// GF_LATE passes on a fixed list of arguments and cannot forward the open one here, so the message
// is formatted first and handed over as a single string. Text beyond 1023 characters is cut off,
// and the result still ends in a zero. The reasons why the mixer, image or text library could not
// be loaded also come through here, from toSdlError().
extern "C" int SDLCALL SDL_SetError(SDL_PRINTF_FORMAT_STRING const char* fmt, ...) {
    // As SDL does: the message is formatted into a buffer of 1 KB.
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // decltype keeps the open argument list in the pointer's type. It has to: calling such a
    // function through a pointer with a fixed list is undefined behaviour.
    static auto* const f = gf::sdl::late<decltype(SDL_SetError)>(sdl(), "SDL_SetError");
    // The text goes in as an argument, not as the format, because it may contain percent signs of
    // its own. Passed as the format, a finished message "50% done" would have its "% d" read as a
    // conversion for an argument that is not there.
    if (f) return f("%s", text);
    // The caller's message is dropped here: what SDL_GetError will show is why SDL could not be
    // loaded. The -1 is what SDL_SetError itself returns, so callers that pass its result on as
    // their own error code still report a failure.
    sdl().missing("SDL_SetError");
    return -1;
}

// A frequency of 0 would divide by zero.
GF_LATE(sdl, Uint64, SDL_GetPerformanceFrequency, (void), (), 1)
GF_LATE(sdl, SDL_RWops*, SDL_AllocRW, (void), (), nullptr)
GF_LATE(sdl, int, SDL_BuildAudioCVT,
        (SDL_AudioCVT * cvt, SDL_AudioFormat src_format, Uint8 src_channels, int src_rate,
         SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate),
        (cvt, src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate), -1)
GF_LATE(sdl, int, SDL_ConvertAudio, (SDL_AudioCVT * cvt), (cvt), -1)
GF_LATE(sdl, int, SDL_ConvertPixels,
        (int width, int height, Uint32 src_format, const void* src, int src_pitch,
         Uint32 dst_format, void* dst, int dst_pitch),
        (width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch), -1)
GF_LATE(sdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormat,
        (Uint32 flags, int width, int height, int depth, Uint32 format),
        (flags, width, height, depth, format), nullptr)
GF_LATE(sdl, SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
        (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
        (pixels, width, height, depth, pitch, format), nullptr)
GF_LATE(sdl, SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags),
        (window, index, flags), nullptr)
GF_LATE(sdl, SDL_Renderer*, SDL_CreateSoftwareRenderer, (SDL_Surface * surface), (surface), nullptr)
GF_LATE(sdl, SDL_Texture*, SDL_CreateTexture,
        (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
        (renderer, format, access, w, h), nullptr)
GF_LATE(sdl, SDL_Window*, SDL_CreateWindow,
        (const char* title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags),
        nullptr)
GF_LATE(sdl, void, SDL_Delay, (Uint32 ms), (ms), )
GF_LATE(sdl, void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer), )
GF_LATE(sdl, void, SDL_DestroyTexture, (SDL_Texture * texture), (texture), )
GF_LATE(sdl, void, SDL_DestroyWindow, (SDL_Window * window), (window), )
GF_LATE(sdl, void, SDL_FreeRW, (SDL_RWops * area), (area), )
GF_LATE(sdl, void, SDL_FreeSurface, (SDL_Surface * surface), (surface), )
GF_LATE(sdl, SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
GF_LATE(sdl, void, SDL_GL_DeleteContext, (SDL_GLContext context), (context), )
GF_LATE(sdl, int, SDL_GL_GetAttribute, (SDL_GLattr attr, int* value), (attr, value), -1)
GF_LATE(sdl, void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h), )
GF_LATE(sdl, void*, SDL_GL_GetProcAddress, (const char* proc), (proc), nullptr)
GF_LATE(sdl, int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context),
        (window, context), -1)
GF_LATE(sdl, int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
GF_LATE(sdl, int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
GF_LATE(sdl, void, SDL_GL_SwapWindow, (SDL_Window * window), (window), )
GF_LATE(sdl, const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)
GF_LATE(sdl, const char*, SDL_GetHint, (const char* name), (name), nullptr)
GF_LATE(sdl, SDL_bool, SDL_GetHintBoolean, (const char* name, SDL_bool default_value),
        (name, default_value), default_value)
GF_LATE(sdl, int, SDL_GetNumRenderDrivers, (void), (), 0)
GF_LATE(sdl, Uint64, SDL_GetPerformanceCounter, (void), (), 0)
GF_LATE(sdl, void, SDL_GetRGBA,
        (Uint32 pixel, const SDL_PixelFormat* format, Uint8* r, Uint8* g, Uint8* b, Uint8* a),
        (pixel, format, r, g, b, a), )
GF_LATE(sdl, int, SDL_GetRenderDriverInfo, (int index, SDL_RendererInfo* info), (index, info), -1)
GF_LATE(sdl, int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo* info),
        (renderer, info), -1)
GF_LATE(sdl, int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h),
        (renderer, w, h), -1)
GF_LATE(sdl, Uint64, SDL_GetTicks64, (void), (), 0)
GF_LATE(sdl, Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window), 0)
GF_LATE(sdl, Uint32, SDL_GetWindowID, (SDL_Window * window), (window), 0)
GF_LATE(sdl, void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y), )
GF_LATE(sdl, void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), )
GF_LATE(sdl, SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window), nullptr)
GF_LATE(sdl, void, SDL_HapticClose, (SDL_Haptic * haptic), (haptic), )
GF_LATE(sdl, SDL_Haptic*, SDL_HapticOpen, (int device_index), (device_index), nullptr)
GF_LATE(sdl, int, SDL_HapticRumbleInit, (SDL_Haptic * haptic), (haptic), -1)
GF_LATE(sdl, int, SDL_HapticRumblePlay, (SDL_Haptic * haptic, float strength, Uint32 length),
        (haptic, strength, length), -1)
GF_LATE(sdl, int, SDL_HapticRumbleSupported, (SDL_Haptic * haptic), (haptic), 0)
GF_LATE(sdl, int, SDL_Init, (Uint32 flags), (flags), -1)
GF_LATE(sdl, int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
GF_LATE(sdl, int, SDL_NumHaptics, (void), (), 0)
GF_LATE(sdl, int, SDL_PollEvent, (SDL_Event * event), (event), 0)
GF_LATE(sdl, int, SDL_PushEvent, (SDL_Event * event), (event), -1)
GF_LATE(sdl, void, SDL_Quit, (void), (), )
GF_LATE(sdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags), )
GF_LATE(sdl, int, SDL_RWclose, (SDL_RWops * context), (context), -1)
GF_LATE(sdl, int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer), -1)
GF_LATE(sdl, int, SDL_RenderCopyExF,
        (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
         const SDL_FRect* dstrect, const double angle, const SDL_FPoint* center,
         const SDL_RendererFlip flip),
        (renderer, texture, srcrect, dstrect, angle, center, flip), -1)
GF_LATE(sdl, int, SDL_RenderCopyF,
        (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Rect* srcrect,
         const SDL_FRect* dstrect),
        (renderer, texture, srcrect, dstrect), -1)
GF_LATE(sdl, int, SDL_RenderFillRectF, (SDL_Renderer * renderer, const SDL_FRect* rect),
        (renderer, rect), -1)
GF_LATE(sdl, int, SDL_RenderFlush, (SDL_Renderer * renderer), (renderer), -1)
GF_LATE(sdl, int, SDL_RenderGeometry,
        (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Vertex* vertices,
         int num_vertices, const int* indices, int num_indices),
        (renderer, texture, vertices, num_vertices, indices, num_indices), -1)
GF_LATE(sdl, void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer), )
GF_LATE(sdl, int, SDL_RenderReadPixels,
        (SDL_Renderer * renderer, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch),
        (renderer, rect, format, pixels, pitch), -1)
GF_LATE(sdl, int, SDL_RenderSetClipRect, (SDL_Renderer * renderer, const SDL_Rect* rect),
        (renderer, rect), -1)
GF_LATE(sdl, SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
GF_LATE(sdl, int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * renderer, SDL_BlendMode blendMode),
        (renderer, blendMode), -1)
GF_LATE(sdl, int, SDL_SetRenderDrawColor,
        (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a), -1)
GF_LATE(sdl, int, SDL_SetTextureAlphaMod, (SDL_Texture * texture, Uint8 alpha), (texture, alpha),
        -1)
GF_LATE(sdl, int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode blendMode),
        (texture, blendMode), -1)
GF_LATE(sdl, int, SDL_SetTextureColorMod, (SDL_Texture * texture, Uint8 r, Uint8 g, Uint8 b),
        (texture, r, g, b), -1)
GF_LATE(sdl, int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode scaleMode),
        (texture, scaleMode), -1)
GF_LATE(sdl, int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)
GF_LATE(sdl, void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon), (window, icon), )
GF_LATE(sdl, void, SDL_SetWindowMinimumSize, (SDL_Window * window, int min_w, int min_h),
        (window, min_w, min_h), )
GF_LATE(sdl, void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y), )
GF_LATE(sdl, void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h), )
GF_LATE(sdl, int, SDL_ShowSimpleMessageBox,
        (Uint32 flags, const char* title, const char* message, SDL_Window* window),
        (flags, title, message, window), -1)
GF_LATE(sdl, int, SDL_UpdateTexture,
        (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
        (texture, rect, pixels, pitch), -1)
GF_LATE(sdl, Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)

#if GF_HAVE_FONTCONFIG
namespace {

// missing() calls its callback without testing for null, and GF_LATE calls missing() on every
// failed call, so a function has to be given even though nobody reads the reason for fontconfig.
void saysNothing(const std::string&) {}

// Without fontconfig the labels take the fonts at their fixed paths (font_files.cpp).
LateLibrary& fontconfig() {
    // Has its own handle and its own single attempt to load, apart from SDL's: either library can
    // be absent while the other works.
    static LateLibrary lib("libfontconfig.so.1", saysNothing);
    return lib;
}

}  // namespace

// The failed answers read as "nothing found": null pointers, FcFalse and FcResultNoMatch.
// FcPatternGetString then returns without writing to s, so a caller has to check the result before
// it uses the string. The void functions leave the last argument empty, which turns the macro's
// failure branch into a plain return.
GF_LATE(fontconfig, FcConfig*, FcInitLoadConfigAndFonts, (void), (), nullptr)
GF_LATE(fontconfig, void, FcConfigDestroy, (FcConfig * config), (config), )
GF_LATE(fontconfig, FcBool, FcConfigSubstitute, (FcConfig * config, FcPattern* p, FcMatchKind kind),
        (config, p, kind), FcFalse)
GF_LATE(fontconfig, void, FcDefaultSubstitute, (FcPattern * pattern), (pattern), )
GF_LATE(fontconfig, FcPattern*, FcFontMatch, (FcConfig * config, FcPattern* p, FcResult* result),
        (config, p, result), nullptr)
GF_LATE(fontconfig, FcPattern*, FcNameParse, (const FcChar8* name), (name), nullptr)
GF_LATE(fontconfig, void, FcPatternDestroy, (FcPattern * p), (p), )
GF_LATE(fontconfig, FcResult, FcPatternGetString,
        (const FcPattern* p, const char* object, int n, FcChar8** s), (p, object, n, s),
        FcResultNoMatch)
#endif
