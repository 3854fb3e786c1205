#pragma once
// The software rasteriser: a frame's drawing laid straight into a pixel buffer (32-bit, opaque,
// ARGB8888 or XRGB8888 words). Tints are made once per image and colour, turns once per
// placement; exact sizes are copied pixel for pixel, plain panels are filled, and only a size
// between two settled ones is sampled, once per placement while it is shown.
#include "platform/raster/painter.hpp"
#include "platform/raster/pixel_blend.hpp"
#include "platform/raster/tint_cache.hpp"
#include "platform/raster/turned_copies.hpp"

namespace gf::raster {

class PixelPainter final : public Painter {
  public:
    // The buffer of the next frames; valid until it is set again.
    void setTarget(const PixelTarget& target) { target_ = target; }
    const PixelTarget& target() const { return target_; }

    void beginFrame(int w, int h) override;
    void setClip(IntRect clip) override;
    // Pixels are written only inside this rectangle as well as the clip, while what is laid
    // out, sampled or turned still follows the clip alone: a part of the frame drawn again
    // inside a limit gets exactly the pixels the whole frame has there. The whole target until
    // set; beginFrame lifts it.
    void setLimit(IntRect limit);
    void fill(FRect rect, Color color) override;
    void image(const DrawImage& img, Vec2 center, Vec2 size, float degrees, bool flip,
               Color tint) override;
    void imagePart(const DrawImage& img, IntRect src, FRect dst, Color tint) override;
    void radial(const DrawImage& img, FRect dst, float fraction, Color tint) override;
    void triangles(const ColorVertex* vertices, int vertexCount, const int* indices,
                   int indexCount) override;
    void endFrame() override;
    int submissions() const override { return submissions_; }

    size_t tintCount() const { return tints_.size(); }
    size_t turnCount() const { return turns_.size(); }
    size_t scaledCount() const { return scaled_.size(); }
    long scaledMade() const { return scaled_.made(); }

  private:
    DrawImage tinted(const DrawImage& img, Color tint);
    // The `src` part stretched over `dst` (no turn).
    void copy(const DrawImage& img, IntRect src, FRect dst);

    PixelTarget target_;
    IntRect clip_;    // where the drawing is laid out
    IntRect limit_;   // where it may write besides
    IntRect within_;  // clip_ and limit_ together: what is written
    bool limited_ = false;
    TintCache tints_;
    // Turns drawn frame after frame (the ring at rest) are kept two seconds after their last
    // draw; one drawn in one frame only (a turning ring) goes two frames later.
    TurnedCopies turns_{4L << 20, 2, 120};
    // Sizes between two kept ones (a scale tween) and sprites larger than are kept exactly: the
    // part on screen sampled once per placement and kept while it is drawn, 32 MB at most.
    TurnedCopies scaled_{8L << 20, 30};
    int submissions_ = 0;
};

}  // namespace gf::raster
