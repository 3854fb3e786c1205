#pragma once
// Turned sprites for the software renderer, drawn straight into the target's pixels: each turn
// is made once in our own code (see pixel_turn.hpp) and kept while it is drawn frame after
// frame. The ring stands still between the player's drags, so its turned pieces cost one blend
// a frame; a turn that changes every frame is made afresh and let go two frames later.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

#include "platform/raster/pixel_blend.hpp"
#include "platform/raster/pixel_turn.hpp"

namespace gf::raster {

class TurnedCopies {
  public:
    // Copies not drawn for `keepFrames` frames are let go; past `maxPixels` kept, more are
    // drawn unkept. A copy drawn again in a later frame than it was made (a ring standing still,
    // drawn again wherever a ball crosses it) is kept `settledFrames` frames (when more than
    // `keepFrames`); a turn that changes every frame is let go as before.
    explicit TurnedCopies(long maxPixels = 4L << 20, uint64_t keepFrames = 2,
                          uint64_t settledFrames = 0)
        : maxPixels_(maxPixels),
          keepFrames_(keepFrames),
          settledFrames_(std::max(keepFrames, settledFrames)) {}
    // Blends the `src` part of the image's pixels, turned as `place` says, onto the target
    // inside `clip`. False, having drawn nothing, when the image has no pixels or
    // the turned part would be too large to make. A part kept with the same place half a turn
    // on, about a pivot on the half-pixel grid (the ring's pieces across from each other), is
    // drawn point-mirrored instead of turned again: the very same pixels.
    bool draw(const PixelTarget& target, IntRect clip, const DrawImage& tex, IntRect src,
              const TurnPlace& place);
    void endFrame();
    size_t size() const { return copies_.size(); }
    long made() const { return made_; }          // turned parts made so far, kept or not
    long mirrored() const { return mirrored_; }  // parts drawn from a kept one half a turn on

  private:
    struct Key {
        const Pixels* pixels;
        int sx, sy, sw, sh;
        float fx, fy, w, h, pivotX, pivotY;  // fx, fy: the place within its pixel
        bool flip;
        TurnAngle turn;
        bool operator<(const Key& o) const {
            return std::tie(pixels, sx, sy, sw, sh, fx, fy, w, h, pivotX, pivotY, flip,
                            turn.degrees, turn.halfTurned) <
                   std::tie(o.pixels, o.sx, o.sy, o.sw, o.sh, o.fx, o.fy, o.w, o.h, o.pivotX,
                            o.pivotY, o.flip, o.turn.degrees, o.turn.halfTurned);
        }
    };
    struct Copy {
        std::shared_ptr<const Pixels> source;  // keeps the key's pixels from being reused
        TurnedRows part;
        uint64_t lastUsed = 0;
        uint64_t made = 0;  // the frame it was made in
    };
    struct SourceKey {
        const Pixels* pixels;
        int sx, sy, sw, sh;
        auto operator<=>(const SourceKey&) const = default;
    };
    struct Source {
        std::shared_ptr<const Pixels> pixels;
        PreparedPart part;
        uint64_t lastUsed = 0;
    };
    const PreparedPart& prepared(const DrawImage& tex, IntRect src);
    long maxPixels_;
    uint64_t keepFrames_;
    uint64_t settledFrames_;
    uint64_t frame_ = 1;
    long pixels_ = 0;
    long made_ = 0;
    long mirrored_ = 0;
    std::map<Key, Copy> copies_;
    std::map<SourceKey, Source> sources_;  // parts prepared for turning, kept as the copies are
};

}  // namespace gf::raster
