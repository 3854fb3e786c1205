#pragma once
// A pop-up over a game that stands still. The frame's drawing up to the pop-up's backdrop (the
// game, and the panel over the whole screen that dims it or hides it) is kept as pixels; while
// that drawing is the same, command for command, as the frame the pixels were kept from, only
// the part of the screen the pop-up drew last frame is put back from them and the pop-up is
// drawn again over it. The paused game under the pause pop-up costs one copy of the pop-up's
// box instead of the whole field, the dimmer over millions of pixels and the backdrop's copy.
//
// Nothing is trusted: each frame's draw list is compared with the last one's (same images, by
// their pixels, the same places, tints, clips and target), so an animation, a score, a setting,
// a new window size or the pop-up's own slide under the backdrop draws the frame whole again.
// The backdrop is kept only once two frames in a row drew it the same way. Before the kept pixels
// are used, a grid of samples of the target outside what the pop-up drew must still hold them: a
// surface made anew at the same address (a framebuffer after a resize) is drawn whole. So every
// frame's pixels are the ones a whole redraw gives: what is put back is exactly what the same
// commands drew into the same target.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/raster/painter.hpp"
#include "platform/raster/pixel_painter.hpp"

namespace gf::raster {

class BackdropCache final : public Painter {
  public:
    struct Stats {
        long framesReused = 0;   // drawn over the kept backdrop
        long backdropsKept = 0;  // times the backdrop's pixels were kept
        long invalidated = 0;    // a frame's drawing under the pop-up was not the kept one
    };

    explicit BackdropCache(PixelPainter& inner);
    ~BackdropCache() override;
    BackdropCache(const BackdropCache&) = delete;
    BackdropCache& operator=(const BackdropCache&) = delete;

    void beginFrame(int w, int h) override;
    void setClip(IntRect clip) override;
    void fill(FRect rect, Color color) override;
    void image(const DrawImage& img, Vec2 center, Vec2 size, float degrees, bool flip,
               Color tint) override;
    void imagePart(const DrawImage& img, IntRect src, FRect dst, Color tint) override;
    void radial(const DrawImage& img, FRect dst, float fraction, Color tint) override;
    void triangles(const ColorVertex* vertices, int vertexCount, const int* indices,
                   int indexCount) override;
    void finish() override;
    void endFrame() override;
    int submissions() const override { return inner_->submissions(); }

    // Off, every frame is drawn whole (and nothing is kept).
    void setEnabled(bool on);
    // The target's pixels were written by someone else (a frame drawn another way): what is
    // kept no longer matches them.
    void forget();
    const Stats& stats() const { return stats_; }
    // The tests' fault check: the kept backdrop is reused without comparing what is drawn
    // under it (the broken invalidation the comparison exists to prevent).
    void trustWithoutComparingForTests(bool on) { trustBlindly_ = on; }

  private:
    struct Command;
    struct Frame;
    enum class Mode { Through, Watching, Matching, After };

    void add(Command c, const ColorVertex* vertices = nullptr, int vertexCount = 0,
             const int* indices = nullptr, int indexCount = 0);
    void play(const Frame& f, size_t i);
    bool sameAsLast(size_t i) const;
    IntRect reach(const Frame& f, size_t i) const;
    void closeFrame();
    void keep();
    bool targetUntouched() const;
    void restore();
    void markDrawn(IntRect r);

    PixelPainter* inner_;
    std::unique_ptr<Frame> last_, now_;
    Mode mode_ = Mode::Through;
    bool open_ = false;
    bool enabled_ = true;
    bool trustBlindly_ = false;
    // The kept backdrop: the target's pixels after the first `keptCount_` commands.
    std::vector<uint32_t> kept_;
    size_t keptCount_ = 0;
    bool keptValid_ = false;
    PixelTarget keptTarget_;
    // Where the commands after the backdrop drew since it was put back, in tiles of the target
    // (put back first in the next frame).
    static constexpr int kTileW = 64, kTileH = 32;
    std::vector<IntRect> layerClips_;  // the clips of the layers of the frame being closed
    std::vector<uint8_t> drawn_;
    int tilesX_ = 0, tilesY_ = 0;
    Stats stats_;
};

}  // namespace gf::raster
