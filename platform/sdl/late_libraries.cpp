// SDL_mixer, SDL_image and SDL_ttf are loaded at their first call, not at start-up. Between them
// they bring some seventy shared libraries (the mixer's decoders and synthesiser, the image
// formats, the font shaping), and loading and relocating those was most of what a headless run
// spent before its first frame, although a headless run plays no sound, draws no text and saves
// no picture unless a scenario asks for a screenshot. The functions the game calls are defined
// here under their own names (late_library.hpp); a library that cannot be loaded answers as the
// library does when it fails (an error code, a null pointer) and leaves the reason in
// SDL_GetError, where the callers read the libraries' errors already.
//
// The browser page links these libraries statically and does not build this file.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

#include "platform/sdl/late_libraries.hpp"
#include "platform/sdl/late_library.hpp"

namespace {

using gf::sdl::LateLibrary;

void toSdlError(const std::string& why) {
    SDL_SetError("%s", why.c_str());
}

// Made at the first call, whenever that comes.
LateLibrary& mixer() {
    static LateLibrary lib("libSDL2_mixer-2.0.so.0", toSdlError);
    return lib;
}
LateLibrary& image() {
    static LateLibrary lib("libSDL2_image-2.0.so.0", toSdlError);
    return lib;
}
LateLibrary& ttf() {
    static LateLibrary lib("libSDL2_ttf-2.0.so.0", toSdlError);
    return lib;
}

}  // namespace

GF_LATE(mixer, int, Mix_OpenAudio, (int frequency, Uint16 format, int channels, int chunksize),
        (frequency, format, channels, chunksize), -1)
GF_LATE(mixer, void, Mix_CloseAudio, (void), (), )
GF_LATE(mixer, int, Mix_AllocateChannels, (int numchans), (numchans), 0)
GF_LATE(mixer, int, Mix_QuerySpec, (int* frequency, Uint16* format, int* channels),
        (frequency, format, channels), 0)
GF_LATE(mixer, void, Mix_SetPostMix,
        (void(SDLCALL * mix_func)(void* udata, Uint8* stream, int len), void* arg),
        (mix_func, arg), )
GF_LATE(mixer, Mix_Chunk*, Mix_QuickLoad_RAW, (Uint8 * mem, Uint32 len), (mem, len), nullptr)
GF_LATE(mixer, void, Mix_FreeChunk, (Mix_Chunk * chunk), (chunk), )
GF_LATE(mixer, int, Mix_PlayChannel, (int channel, Mix_Chunk* chunk, int loops),
        (channel, chunk, loops), -1)
GF_LATE(mixer, int, Mix_HaltChannel, (int channel), (channel), 0)
GF_LATE(mixer, void, Mix_Pause, (int channel), (channel), )
GF_LATE(mixer, void, Mix_Resume, (int channel), (channel), )
GF_LATE(mixer, int, Mix_Paused, (int channel), (channel), 0)
GF_LATE(mixer, int, Mix_Playing, (int channel), (channel), 0)
GF_LATE(mixer, int, Mix_Volume, (int channel, int volume), (channel, volume), 0)

GF_LATE(image, int, IMG_Init, (int flags), (flags), 0)
// The one that takes a stream to close has it closed when the library is not there, too.
extern "C" int SDLCALL IMG_SaveJPG_RW(SDL_Surface* surface, SDL_RWops* dst, int freedst,
                                      int quality) {
    static auto* const f = gf::sdl::late<decltype(IMG_SaveJPG_RW)>(image(), "IMG_SaveJPG_RW");
    if (f) return f(surface, dst, freedst, quality);
    if (freedst && dst) SDL_RWclose(dst);
    image().missing("IMG_SaveJPG_RW");
    return -1;
}

GF_LATE(ttf, int, TTF_Init, (void), (), -1)
GF_LATE(ttf, void, TTF_Quit, (void), (), )
GF_LATE(ttf, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize), nullptr)
GF_LATE(ttf, void, TTF_CloseFont, (TTF_Font * font), (font), )
GF_LATE(ttf, SDL_Surface*, TTF_RenderUTF8_Blended_Wrapped,
        (TTF_Font * font, const char* text, SDL_Color fg, Uint32 wrapLength),
        (font, text, fg, wrapLength), nullptr)

void gf::sdl::loadLateLibraries() {
    mixer().symbol("Mix_OpenAudio");
    ttf().symbol("TTF_Init");
}
