#pragma once
// The art catalogue as pixel images. Every sprite is drawn once, at its own pixel size times the
// window's scale, when a frame first needs it (the rest follow a few a frame); a sprite shown for a
// while at another size (a panel, the balls at their scene size) also gets an image drawn at
// exactly that size, so that it is copied pixel for pixel (sharp, and many times faster than a
// scaled copy in software). Sizes that keep changing (a scale tween) are drawn from the catalogue
// image, scaled, until they settle.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/raster/draw_image.hpp"

namespace gf::raster {

class SpriteImages {
  public:
    struct Options {
        int settleFrames = 2;        // frames a size must be asked for before it is drawn exactly
        long pixelBudget = 600'000;  // pixels drawn exactly per frame at most (the rest wait)
        bool drawAhead = true;       // draw sprites not asked for yet at the end of frames
    };
    explicit SpriteImages(Options options);
    ~SpriteImages();
    SpriteImages(const SpriteImages&) = delete;
    SpriteImages& operator=(const SpriteImages&) = delete;
    SpriteImages(SpriteImages&&) noexcept = default;
    SpriteImages& operator=(SpriteImages&&) noexcept = default;

    // Draws the whole catalogue at `scale` times each sprite's own size; does nothing when the
    // scale is what it was.
    void load(float scale);
    // Draws every catalogue sprite not drawn yet, at once (ahead of the first frame, on a thread
    // of its own, for a picture of a known scale).
    void drawAll();
    void unload();
    float scale() const { return scale_; }

    // The image to fill a w x h pixel box with the named sprite (none: unknown name). A size
    // that is not keepable gets the catalogue image, to be scaled where it is drawn.
    DrawImage get(std::string_view name, int w, int h);
    // A sprite is drawn exactly at sizes up to these: larger ones (a backdrop made for a 21:9
    // monitor, on a tall full screen) would hold tens of megabytes for what mostly lies off
    // screen.
    static constexpr int kMaxSide = 4096;
    static constexpr long kMaxPixels = 1L << 22;  // 16 MB
    static bool keepable(int w, int h);
    // Ends a frame: images of sizes not used for a while are let go.
    void endFrame();
    size_t exactCount() const { return exact_.size(); }

  private:
    struct Base {
        DrawImage tex;
        size_t catalogIndex = 0;
        bool made = false;  // drawn (tex stays empty if that failed)
    };
    struct Exact {
        DrawImage tex;
        uint64_t lastUsed = 0;
    };
    struct Asked {
        uint64_t lastFrame = 0;
        int frames = 0;
    };
    using SizeKey = std::tuple<std::string, int, int>;

    DrawImage make(size_t catalogIndex, int w, int h);
    bool ensure(Base& b);  // draws the sprite at the catalogue scale if not yet; false: none

    Options options_;
    float scale_ = 0;
    uint64_t frame_ = 1;
    long spentPixels_ = 0;
    size_t unmade_ = 0;  // catalogue sprites not drawn yet
    uint32_t nextId_ = 1;
    std::map<std::string, Base, std::less<>> base_;
    std::map<SizeKey, Exact> exact_;
    std::map<SizeKey, Asked> asked_;
};

}  // namespace gf::raster
