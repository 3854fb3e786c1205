#pragma once
// Text drawn with DejaVu Sans into white pictures (tinted when drawn), kept by string, pixel
// size and weight; entries unused for a while are let go at the end of a frame.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include "platform/raster/painter.hpp"
#include "platform/sdl/font_files.hpp"

typedef struct _TTF_Font TTF_Font;

namespace gf::sdl {

class TextCache final : public raster::TextSource {
  public:
    TextCache();
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The text at `pixelSize` (em height in pixels); no image for empty text or when the font
    // cannot be opened (reported once). Lines break at '\n'.
    raster::DrawImage text(const std::string& text, int pixelSize, bool bold) override;
    void endFrame() override;
    size_t size() const override { return entries_.size(); }
    // The fonts to use, found ahead (findFontFiles) rather than at the first label.
    void useFontFiles(FontFiles files);

  private:
    struct Entry {
        raster::DrawImage tex;
        uint64_t lastUsed = 0;
    };
    TTF_Font* font(int pixelSize, bool bold);

    bool ttfReady_ = false;
    bool reportedFont_ = false;
    bool fontsFound_ = false;
    FontFiles fontFiles_;  // looked up at the first label
    uint64_t frame_ = 1;
    uint32_t nextId_ = 1u << 24;  // apart from the sprite ids
    std::map<std::pair<int, bool>, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, bool>, Entry> entries_;
};

}  // namespace gf::sdl
