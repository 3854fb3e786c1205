/*
 * Renders strings through SDL_ttf into white pictures and keeps them for reuse. text() answers
 * from the cache or renders with a face from font(), stamping the entry with the current frame.
 * endFrame() drops entries by that stamp and moves the frame on, so ages count its calls. Opened
 * fonts stay open until the destructor.
 */
#include "platform/sdl/text_cache.hpp"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/sdl/raster_format.hpp"

namespace gf::sdl {

namespace {
// An entry last used in frame 1 survives the end of frame 121 and goes at the end of 122.
constexpr uint64_t kKeepFrames = 120;
constexpr size_t kMaxEntries = 512;
constexpr int kMaxPixelSize = 512;
}  // namespace

TextCache::TextCache() {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_)
        std::fprintf(stderr, "text: SDL_ttf did not start (%s); labels stay blank.\n",
                     TTF_GetError());
}

TextCache::~TextCache() {
    // Fonts are closed before TTF_Quit, which ends the library they belong to.
    for (auto& [key, f] : fonts_)
        if (f) TTF_CloseFont(f);
    if (ttfReady_) TTF_Quit();
}

// Sizes already opened keep their old font, since font() looks in fonts_ first.
void TextCache::useFontFiles(FontFiles files) {
    fontFiles_ = std::move(files);
    fontsFound_ = true;
}

TTF_Font* TextCache::font(int pixelSize, bool bold) {
    auto key = std::make_pair(pixelSize, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    if (!fontsFound_) {
        fontFiles_ = findFontFiles();
        fontsFound_ = true;
    }
    const char* path = bold ? fontFiles_.bold.c_str() : fontFiles_.regular.c_str();
    TTF_Font* f = TTF_OpenFont(path, pixelSize);
    if (!f && !reportedFont_) {
        reportedFont_ = true;
        std::fprintf(stderr,
                     "text: cannot open the font %s (%s); install fonts-dejavu-core to see the "
                     "labels.\n",
                     path, TTF_GetError());
    }
    // A failed open is stored as null too, so later labels of that size and weight do not try the
    // file again.
    fonts_[key] = f;
    return f;
}

raster::DrawImage TextCache::text(const std::string& text, int pixelSize, bool bold) {
    if (text.empty() || !ttfReady_ || pixelSize <= 0) return {};
    // Clamped before the key is made, so sizes 600 and 800 share the 512 entry.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    auto key = std::make_tuple(text, pixelSize, bold);
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    TTF_Font* f = font(pixelSize, bold);
    if (!f) return {};
    SDL_Surface* s =
        TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!s) return {};
    auto px = std::make_shared<raster::Pixels>();
    px->w = s->w;
    px->h = s->h;
    px->argb.resize(size_t(s->w) * size_t(s->h));
    // The target rows are packed at 4 bytes a pixel, while the surface's own pitch may hold
    // padding.
    SDL_ConvertPixels(s->w, s->h, s->format->format, s->pixels, s->pitch, kRasterFormat,
                      px->argb.data(), s->w * 4);
    SDL_FreeSurface(s);
    // Read out first, because px is empty after the move in the next statement.
    const int w = px->w, h = px->h;
    raster::DrawImage tex{w, h, nextId_++, false, std::move(px), {0, 0, w, h}};
    entries_[key] = {tex, frame_};
    return tex;
}

void TextCache::endFrame() {
    // Strings that change every frame (a timer, the frame time) would pile up: keep the cache
    // small by also dropping the oldest entries when it grows past its cap.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    if (entries_.size() > kMaxEntries) {
        std::vector<decltype(entries_)::iterator> byAge;
        for (auto it = entries_.begin(); it != entries_.end(); ++it) byAge.push_back(it);
        std::sort(byAge.begin(), byAge.end(),
                  [](auto a, auto b) { return a->second.lastUsed < b->second.lastUsed; });
        // With 600 entries the 88 oldest are up for removal. Erasing from a map leaves the other
        // iterators in byAge valid.
        for (size_t i = 0; i < byAge.size() - kMaxEntries; ++i) {
            // From here on all entries were used in this frame, so the cache may stay above its
            // cap.
            if (byAge[i]->second.lastUsed == frame_) break;
            entries_.erase(byAge[i]);
        }
    }
    ++frame_;
}

}  // namespace gf::sdl
