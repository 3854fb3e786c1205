#pragma once
// Frames drawn again only where they changed. The frame's draw list is kept, not drawn at once;
// when the frame is finished it is compared with the list of the frame the target holds, and
// only the region under what changed is drawn again: the old and the new place of every draw
// that moved, changed, came or went, the backdrop first and then everything over it, each draw
// inside that region only. The target then holds exactly what drawing the whole list would
// give. The whole frame is drawn when there is nothing to compare with (the first frame, a new
// target or size, invalidate()) or when most of the screen changed anyway.
//
// Two lists match draw for draw in order: a draw counts as unchanged when a draw equal in
// every value (the picture itself, place, tint, clip, every corner of a ribbon) stands after the
// last one matched. Every pixel outside the region is then covered by the same draws in the same
// order as before, so it already holds its value.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/raster/dirty_region.hpp"
#include "platform/raster/painter.hpp"
#include "platform/raster/pixel_painter.hpp"

namespace gf::raster {

class DirtyRectPainter final : public Painter {
  public:
    explicit DirtyRectPainter(PixelPainter& pixels) : pixels_(&pixels) {}

    // The buffer of the next frames (passed on to the pixel painter). A different buffer, size
    // or row pitch from the last frame's is drawn whole.
    void setTarget(const PixelTarget& target);
    // The target's pixels no longer hold the last frame (something else drew into them): the
    // next frame is drawn whole.
    void invalidate() { shown_.valid = false; }
    // Off: every frame is drawn whole (the draw list is still kept and compared).
    void setIncremental(bool on) { incremental_ = on; }
    // Frames drawn whole go through `whole` (a painter over the same pixel painter) instead of
    // straight into the pixels; `drawnInParts` is called after each frame drawn in parts.
    void setWholeFrames(Painter* whole, std::function<void()> drawnInParts) {
        whole_ = whole;
        drawnInParts_ = std::move(drawnInParts);
    }
    // Above this share of the target's pixels changed, the whole frame is drawn instead.
    void setWholeFrameShare(float share) { wholeShare_ = share; }

    void beginFrame(int w, int h) override;
    void setClip(IntRect clip) override;
    void fill(FRect rect, Color color) override;
    void image(const DrawImage& img, Vec2 center, Vec2 size, float degrees, bool flip,
               Color tint) override;
    void imagePart(const DrawImage& img, IntRect src, FRect dst, Color tint) override;
    void radial(const DrawImage& img, FRect dst, float fraction, Color tint) override;
    void triangles(const ColorVertex* vertices, int vertexCount, const int* indices,
                   int indexCount) override;
    // Compares with the frame the target holds and draws what changed.
    void finish() override;
    void endFrame() override { whole_ ? whole_->endFrame() : pixels_->endFrame(); }
    int submissions() const override { return int(next_.ops.size()); }

    // What the last finished frame drew again: the whole frame, or the rectangles of the
    // region (none when nothing changed). A presenter may send only these rows to the screen.
    struct Redrawn {
        bool whole = true;
        std::vector<IntRect> rects;
        IntRect bounds;  // of the rects, or the whole target
        long pixels = 0;
        long draws = 0;  // draws made, a draw into several rectangles counted for each
    };
    const Redrawn& redrawn() const { return redrawn_; }

  private:
    enum class Kind : uint8_t { Fill, Image, Part, Radial, Triangles };
    struct Op {
        Kind kind = Kind::Fill;
        bool flip = false;
        IntRect clip;    // the clip it was drawn in, inside the target
        IntRect bounds;  // every pixel it may write, inside the clip
        IntRect src;
        FRect rect;  // fill's rectangle, a part's or a radial's destination
        Vec2 center, size;
        float degrees = 0, fraction = 0;
        Color color;
        DrawImage img;
        uint32_t vertexAt = 0, vertexCount = 0, indexAt = 0, indexCount = 0;
        uint64_t hash = 0;
    };
    struct List {
        std::vector<Op> ops;
        std::vector<ColorVertex> vertices;
        std::vector<int> indices;
        PixelTarget target;
        int w = 0, h = 0;
        bool valid = false;  // the target holds this list's drawing
    };
    void add(Op op, IntRect bounds);
    bool same(const Op& a, const List& la, const Op& b, const List& lb) const;
    void findChanges();
    // The pixels a draw that came, went or changed may have written are to be drawn again.
    void markChanged(const Op& op, const List& list);
    void replay(const Op& op, const List& list);
    void replayInto(Painter& p, const Op& op, const List& list);

    PixelPainter* pixels_;
    Painter* whole_ = nullptr;
    std::function<void()> drawnInParts_;
    PixelTarget target_;
    IntRect clip_;
    bool inFrame_ = false;
    bool incremental_ = true;
    float wholeShare_ = 0.6f;
    List shown_;  // what the target holds
    List next_;   // the frame being drawn
    DirtyRegion region_;
    std::vector<std::pair<uint64_t, uint32_t>> byHash_;  // the shown list's draws, by value
    std::vector<bool> matched_;
    Redrawn redrawn_;
};

}  // namespace gf::raster
